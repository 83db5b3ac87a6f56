// The chamber-pressure target: the throat that passes the gas the grain's reference area
// makes at the target pressure (and the exit adapted to the ambient pressure on request),
// judged by the motor on that nozzle. A target between two intervals of the law is sized
// for the law of either side.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ode.h"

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
    if (sizeThroat(rv.adaptExit ? SizedExit::Adapted : SizedExit::Contour))
        return judgeSizedMotor(SizingTarget::Pressure);
    if (sizingFailure == SizingFailure::BurnLaw)
        return sizeInLawGap();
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
