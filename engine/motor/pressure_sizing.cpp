// The chamber-pressure target: the throat that passes the gas the grain's reference area
// makes at the target pressure (and the exit adapted to the ambient pressure on request),
// judged by the motor on that nozzle. A target between two intervals of the law is sized
// for the law of either side.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/flow/ode.h"

namespace {

// How far the motor of a verdict misses the target P [Pa] where its burning area passes
// the reference area: the largest |ln(p/P)| over the crossings, the largest double where it
// does not burn there or never crosses.
double furthestMiss(const SizingVerdict& v, double P)
{
    constexpr double never = std::numeric_limits<double>::max();
    if (v.crossings.empty())
        return never;
    double miss = 0.0;
    for (const SizingVerdict::Crossing& c : v.crossings)
        miss = std::max(miss, c.pressure > 0.0 ? std::fabs(std::log(c.pressure / P)) : never);
    return miss;
}

} // namespace

SizingVerdict ODE::sizeForPressure()
{
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    readBurnLaw();
    if (!sizingInputsUsable(SizingTarget::Pressure))
        return {};
    SizingVerdict unsolved;
    unsolved.unsolvedPressure = rv.targetPressure;
    m.reset();
    if (!m.solveEquilibrium(rv.chamberT, rv.targetPressure, true))
        return unsolved;
    if (sizeThroat(rv.adaptExit ? SizedExit::Adapted : SizedExit::Contour)) {
        SizingVerdict direct = judgeSizedMotor(SizingTarget::Pressure);
        if (direct.met() || direct.outcome == SizingVerdict::Outcome::Aborted)
            return direct;
        return sizeNearLimits(std::move(direct));
    }
    if (sizingFailure == SizingFailure::BurnLaw) {
        SizingVerdict gap = sizeInLawGap();
        if (gap.met() || gap.outcome == SizingVerdict::Outcome::Aborted || !gap.sized)
            return gap;
        return sizeNearLimits(std::move(gap));
    }
    SizingVerdict stopped = exitStopped(sizingFailure);
    stopped.unsolvedPressure = rv.targetPressure;
    return stopped;
}

SizingVerdict ODE::sizeInLawGap()
{
    RocketVariables& rv = *rocket;
    const double P = rv.targetPressure;
    const std::vector<BurnLaw::Piece>& pieces = law.pieces();
    const std::size_t below = law.pieceFrom(P);
    SizingVerdict refusal;
    refusal.unsolvedPressure = P;
    if (below + 1 >= pieces.size() || !(pieces[below].upper <= P))
        return refusal;
    // A chamber that reaches the target from below keeps the law of the interval below the
    // gap, one from above the law above it: a throat for each, as sizeThroat sizes one in
    // an interval, from the throat it has solved at the target.
    struct Option {
        double throat = 0.0, exit = 0.0;
    };
    std::vector<Option> options;
    for (const std::size_t k : {below, below + 1}) {
        Option o;
        o.throat = throatPassing(pieces[k].a, pieces[k].n, P);
        if (rv.adaptExit) {
            const SizingFailure exit = adaptExit(o.throat);
            if (exit != SizingFailure::None)
                return exitStopped(exit);
        }
        o.exit = rv.area[rv.stationCount - 1];
        options.push_back(o);
    }
    // The first motor at the target at every crossing is met; otherwise the one that
    // comes nearest says what the motor does.
    double nearestMiss = std::numeric_limits<double>::infinity();
    for (const Option& o : options) {
        rv.throatArea = o.throat;
        rv.exitArea = o.exit;
        SizingVerdict v = judgeSizedMotor(SizingTarget::Pressure);
        v.gapLower = pieces[below].upper;
        v.gapUpper = pieces[below + 1].lower;
        if (v.met() || v.outcome == SizingVerdict::Outcome::Aborted)
            return v;
        const double miss = furthestMiss(v, P);
        if (miss < nearestMiss || refusal.outcome == SizingVerdict::Outcome::NotSized) {
            nearestMiss = miss;
            refusal = v;
        }
    }
    return refusal;
}

SizingVerdict ODE::sizeNearLimits(SizingVerdict missed)
{
    RocketVariables& rv = *rocket;
    const double P = rv.targetPressure;
    const double tolerance = targetPressureTolerance(P);
    const std::vector<BurnLaw::Piece>& pieces = law.pieces();
    // A chamber balanced at the target by the law of its interval can still be held
    // elsewhere (a limit below where the rate steps down stops its rise, or the rate
    // steps up under it), while one at a limit of the law within the tolerance meets the
    // target as well. For each such limit: the throat of each piece that ends or starts
    // there, sized at the pressure of that piece nearest the target (drawn into the piece
    // by half the tolerance left, so that its balance lies inside it), and, where the
    // rate steps down across the limit, the middle of the throats that pass either
    // side's gas at it: every throat between those two holds the chamber on the limit.
    struct Candidate {
        double pressure; // where its throat is sized [Pa]
        double a, n; // the law it is sized by
        double distance; // |ln(pressure/P)|
        bool middle = false;
    };
    std::vector<Candidate> candidates;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const BurnLaw::Piece& piece = pieces[k];
        if (piece.lower <= P && P < piece.upper)
            continue; // the target's own piece: the first throat
        const double L = P >= piece.upper ? piece.upper : piece.lower;
        const double off = std::fabs(std::log(L / P));
        if (!(L > 0.0) || !std::isfinite(L) || off > tolerance)
            continue;
        const double inward = (tolerance - off) / 2.0;
        const double p = P >= piece.upper ? L * std::exp(-inward) : L * std::exp(inward);
        candidates.push_back({p, piece.a, piece.n, std::fabs(std::log(p / P))});
        if (k + 1 < pieces.size() && P >= piece.upper && pieces[k + 1].lower == L
            && piece.rate(L) > pieces[k + 1].rate(L))
            candidates.push_back({L, piece.a, piece.n, off, true});
        if (k > 0 && P < piece.lower && pieces[k - 1].upper == L && pieces[k - 1].rate(L) > piece.rate(L))
            candidates.push_back({L, pieces[k - 1].a, pieces[k - 1].n, off, true});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    Mixture& m = *mixture;
    for (const Candidate& c : candidates) {
        m.reset();
        if (!m.solveEquilibrium(rv.chamberT, c.pressure, true) || !solveSizingThroat(c.pressure))
            continue;
        double throat = throatPassing(c.a, c.n, c.pressure);
        if (c.middle) {
            // The piece above the limit.
            const BurnLaw::Piece& above = pieces[law.pieceFrom(c.pressure)];
            throat = std::sqrt(throat * throatPassing(above.a, above.n, c.pressure));
        }
        if (!(throat > 0.0) || !std::isfinite(throat))
            continue;
        if (rv.adaptExit && adaptExit(throat) != SizingFailure::None)
            continue;
        rv.throatArea = throat;
        rv.exitArea = rv.area[rv.stationCount - 1];
        SizingVerdict v = judgeSizedMotor(SizingTarget::Pressure);
        if (v.met() || v.outcome == SizingVerdict::Outcome::Aborted)
            return v;
    }
    // None meets it: the first motor's verdict says where it settles.
    return missed;
}
