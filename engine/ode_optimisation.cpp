// Nozzle sizing for a target: a chamber pressure, a combustion time, or the highest
// thrust, total impulse or specific impulse within pressure and geometry limits; and the
// verdict of the motor on the nozzle each sizing writes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/curves.h"
#include "core/flags.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "engine/burn_judgement.h"
#include "engine/ode.h"

bool shrinkPerformanceRange(int b, int s, int K, double& lo, double& hi)
{
    auto at = [&](int k) { return lo + static_cast<double>(k) / (K - 1) * (hi - lo); };
    double newLo = lo, newHi = hi;
    if (b > 0 && s > 0) {
        newLo = at(std::min(b, s));
        newHi = at(std::max(b, s));
    } else if (b > 0) {
        if (b == K - 1)
            return false;
        newHi = at(b);
    } else {
        if (s == 0 || s == K - 1)
            return false;
        newHi = at(s);
    }
    lo = newLo;
    hi = newHi;
    return true;
}

// ---- The Part's members: the sizings' verdicts, met or not ----

bool ODE::optimizeForPressure()
{
    return sizeForPressure().met();
}

bool ODE::optimizeForBurnTime()
{
    return sizeForBurnTime().met();
}

bool ODE::optimizeForPerformance()
{
    return sizeForPerformance().met();
}

SizingVerdict ODE::sizingStopped(SizingFailure failure)
{
    SizingVerdict verdict;
    if (failure == SizingFailure::ExitUnbounded)
        verdict.outcome = SizingVerdict::Outcome::ExitUnbounded;
    else if (failure == SizingFailure::BurnLaw)
        verdict.outcome = SizingVerdict::Outcome::TargetInLawGap;
    return verdict;
}

// ---- The sizings ----

SizingVerdict ODE::sizeForPressure()
{
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    readBurnLaw();
    if (!usableNozzle())
        return {};
    // A law that produces no gas would size a throat of no area, and one without a stable
    // balance has no motor to judge it.
    if (!burnLawUsable()) {
        raiseFlag(flagsV, code::V02);
        return {};
    }
    SizingVerdict unsolved;
    unsolved.unsolvedPressure = rv.targetPressure;
    m.reset();
    if (!m.solveEquilibrium(rv.chamberT, rv.targetPressure, true))
        return unsolved;
    if (sizeThroat(rv.adaptExit ? SizedExit::Adapted : SizedExit::Contour))
        return judgeSizedMotor(SizingTarget::Pressure);
    if (sizingFailure == SizingFailure::BurnLaw)
        return sizeInLawGap();
    SizingVerdict stopped = sizingStopped(sizingFailure);
    stopped.unsolvedPressure = rv.targetPressure;
    return stopped;
}

SizingVerdict ODE::sizeInLawGap()
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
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
        o.throat = rv.combustionArea * rv.propellantDensity * pieces[k].a * std::pow(P, pieces[k].n)
                / (rv.rho[t] * rv.u[t]);
        if (rv.adaptExit) {
            const SizingFailure exit = adaptExit(o.throat);
            if (exit != SizingFailure::None)
                return sizingStopped(exit);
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
        double miss = std::numeric_limits<double>::max();
        if (!v.crossings.empty()) {
            miss = 0.0;
            for (const SizingVerdict::Crossing& c : v.crossings)
                miss = std::max(miss,
                                c.pressure > 0.0 ? std::fabs(std::log(c.pressure / P))
                                                 : std::numeric_limits<double>::max());
        }
        if (miss < nearestMiss || refusal.outcome == SizingVerdict::Outcome::NotSized) {
            nearestMiss = miss;
            refusal = v;
        }
    }
    return refusal;
}

SizingVerdict ODE::sizeForBurnTime()
{
    readBurnLaw();
    return burnTimeSearch();
}

SizingVerdict ODE::sizeForPerformance()
{
    RocketVariables& rv = *rocket;
    readBurnLaw();
    SizingVerdict search;
    if (!performanceSearch(search)) {
        if (abortRequested())
            search.outcome = SizingVerdict::Outcome::Aborted;
        else if (search.searchFault != SizingVerdict::SearchFault::None)
            search.outcome = SizingVerdict::Outcome::PerformanceNotFound;
        return search;
    }
    SizingVerdict verdict = judgeSizedMotor(SizingTarget::Performance);
    verdict.bestPressure = search.bestPressure;
    if (verdict.outcome != SizingVerdict::Outcome::AboveLaw || !(verdict.bestPressure > 0.0))
        return verdict;
    // The optimum's motor rises above the law: the highest "Max Pc" whose optimum keeps it
    // inside, searched as the user would, with the search run again on lower ranges. The
    // motor's chamber scales about as the sized pressure, so the first guess lies below the
    // best pressure by the share the motor rose above the top; from a "Max Pc" that keeps
    // it inside, halvings in ln Max Pc towards the given one, a few searches in all.
    const double givenMax = rv.optMaxPressure;
    const double top = verdict.lawTop;
    double above = givenMax, inside = 0.0;
    double maxPressure = std::min(0.995 * verdict.bestPressure * top / verdict.highestPressure, 0.9 * givenMax);
    for (int attempt = 0; attempt < 8 && !abortRequested(); ++attempt) {
        if (!(maxPressure > rv.optMinPressure) || (inside > 0.0 && above / inside < 1.02))
            break;
        rv.optMaxPressure = maxPressure;
        SizingVerdict again;
        const bool found = performanceSearch(again);
        const SizingVerdict judged = found ? judgeSizedMotor(SizingTarget::Performance) : SizingVerdict{};
        if (judged.met()) {
            inside = maxPressure;
            verdict.insideMaxPressure = maxPressure;
            verdict.insideBest = rv.optBestValue;
        } else {
            above = maxPressure;
        }
        if (inside > 0.0)
            maxPressure = std::sqrt(inside * above);
        else if (judged.outcome == SizingVerdict::Outcome::AboveLaw && judged.highestPressure > 0.0)
            maxPressure = std::min(0.995 * again.bestPressure * top / judged.highestPressure, 0.9 * maxPressure);
        else
            maxPressure *= 0.8;
    }
    rv.optMaxPressure = givenMax;
    return verdict;
}

bool ODE::performanceSearch(SizingVerdict& verdict)
{
    RocketVariables& rv = *rocket;
    if (!usableNozzle()) {
        raiseFlag(flagsV, code::OPT01);
        return false;
    }
    if (!burnLawUsable()) {
        raiseFlag(flagsV, code::V02);
        return false;
    }
    using Fault = SizingVerdict::SearchFault;
    const unsigned t = rv.throatIndex;
    const unsigned e = rv.stationCount - 1;
    const int K = NUM_POINTS_OPT >= 2.0 && NUM_POINTS_OPT <= 255.0 ? static_cast<int>(NUM_POINTS_OPT) : 0;
    const double Amin = geometry::pi * rv.optMinThroatRadius * rv.optMinThroatRadius;
    const double fullRange = rv.optMaxPressure - rv.optMinPressure;
    verdict.samples = K;
    verdict.rangeFrom = rv.optMinPressure;
    verdict.rangeTo = rv.optMaxPressure;
    verdict.minThroat = Amin;
    verdict.entranceArea = rv.area[0];

    std::vector<double> figure(K > 0 ? K : 0, 0.0), sampleThroat(figure.size(), 0.0), sampleExit(figure.size(), 0.0);
    std::optional<Mixture::EquilibriumStart> lastChamber;
    double lo = rv.optMinPressure, hi = rv.optMaxPressure;
    double best = 0.0;
    int b = 0;
    bool done = false;
    for (uint32_t pass = 0; pass < OPT_MAX_ITER; ++pass) {
        if (abortRequested())
            return false;
        // Fewer than two samples, or no pressure range to sample, cannot shrink a range.
        if (K < 2 || !(fullRange > 0.0)) {
            verdict.searchFault = K < 2 ? Fault::NoSamples : Fault::NoRange;
            raiseFlag(flagsV, code::OPT01);
            return false;
        }
        // What the first pass's samples were rejected for, over the restrictions' range.
        const bool first = pass == 0;
        double B1 = 0.0, B2 = 0.0;
        int s = 0;
        b = 0;
        for (int j = 0; j < K; ++j) {
            figure[j] = 0.0;
            const double pcj = lo + static_cast<double>(j) / (K - 1) * (hi - lo);
            // A chamber at or below the ambient pressure blows nothing out of the nozzle (a
            // lower limit of 0 is allowed): that sample is rejected without a solve.
            if (!(pcj > 0.0) || !physical::chamberAboveAmbient(pcj, rv.ambientPressure)) {
                verdict.belowAmbient += first;
                continue;
            }
            rv.chamberPressure = pcj;
            rv.targetPressure = pcj;
            // A sample whose chamber, throat or exit could not be solved is rejected.
            // Each chamber starts from the last converged one (a sample's, or the last
            // chamber of a sample's grain run). Every sample sizes its throat for the
            // grain's reference area and adapts its exit itself, below.
            if (!solveChamber(pcj, lastChamber) || !sizeThroat(SizedExit::Contour)) {
                verdict.unsolved += first;
                continue;
            }
            const double At = rv.throatArea;
            if (first) {
                if (!(verdict.lowPressure > 0.0)) {
                    verdict.lowPressure = pcj;
                    verdict.lowThroat = At;
                }
                verdict.highPressure = pcj;
                verdict.highThroat = At;
            }
            if (At < Amin || At >= rv.area[0]) {
                (At < Amin ? verdict.throatTooNarrow : verdict.throatTooWide) += first;
                continue;
            }
            rv.area[t] = At;
            sampleThroat[j] = At;
            if (!adaptedExitStation()) {
                verdict.unsolved += first;
                continue;
            }
            const double Ae = rv.area[e];
            if (rv.optMinAreaRatio * rv.throatArea > Ae) {
                verdict.exitTooNarrow += first;
                continue;
            }
            sampleExit[j] = Ae;
            double value = 0.0;
            switch (rv.optTarget) {
            case 0: value = rv.rho[t] * rv.u[t] * rv.area[t] * rv.u[e]; break;
            case 2: {
                failed = false;
                grainBurn(lastChamber, writeOutputs ? BurnOutputs::Nozzle : BurnOutputs::Balance);
                if (abortRequested())
                    return false;
                if (failed) {
                    verdict.noBurn += first;
                    continue;
                }
                const std::size_t n = usableBurnPoints();
                value = integrate(rv.burnThrust, rv.burnTimes, 0.0, rv.burnTimes[n - 1]);
                break;
            }
            case 3: value = rv.u[e]; break;
            default: value = 0.0;
            }
            if (!std::isfinite(value)) {
                verdict.unsolved += first;
                continue;
            }
            figure[j] = value;
            if (value >= B1) {
                s = b;
                B2 = B1;
                b = j;
                B1 = value;
            } else if (value > B2) {
                s = j;
                B2 = value;
            }
        }
        best = B1;
        verdict.lastFrom = lo;
        verdict.lastTo = hi;
        verdict.bestPressure = lo + static_cast<double>(b) / (K - 1) * (hi - lo);
        if (!shrinkPerformanceRange(b, s, K, lo, hi)) {
            verdict.searchFault = !(B1 > 0.0) ? Fault::NoUsableSample
                    : b == K - 1              ? Fault::BestAtTheTop
                                              : Fault::BestAtTheBottom;
            raiseFlag(flagsV, code::OPT01);
            return false;
        }
        if (std::fabs(hi - lo) / fullRange < OPT_TOL) {
            done = true;
            break;
        }
    }
    if (!done) {
        verdict.searchFault = Fault::PassesUsedUp;
        verdict.lastFrom = lo;
        verdict.lastTo = hi;
        raiseFlag(flagsV, code::OPT00);
        return false;
    }
    if (abortRequested())
        return false;
    rv.throatArea = sampleThroat[b];
    rv.optBestValue = best;
    rv.exitArea = sampleExit[b];
    return true;
}

// ---- The motor's verdict ----

void ODE::describeBurnFault(const BurnCount& burn, SizingVerdict& verdict) const
{
    const RocketVariables& rv = *rocket;
    using Fault = SizingVerdict::RunFault;
    const std::size_t n = std::min(burn.status.size(), usableBurnPoints());
    const double web = n > 0 ? rv.burnDistance[n - 1] : 0.0;
    auto share = [&](std::size_t i) { return web > 0.0 ? rv.burnDistance[std::min(i, n - 1)] / web : 0.0; };
    verdict.faultFrom = 0.0;
    verdict.faultTo = 1.0;
    if (!burn.completed) {
        verdict.fault = Fault::ChamberFailed;
        return;
    }
    std::optional<std::size_t> first, last, firstUnbalanced, lastUnbalanced;
    for (std::size_t i = 0; i < n; ++i) {
        if (burn.status[i] == BurnPoint::Burning) {
            if (!first)
                first = i;
            last = i;
        } else if (burn.status[i] == BurnPoint::Unbalanced) {
            if (!firstUnbalanced)
                firstUnbalanced = i;
            lastUnbalanced = i;
        }
    }
    if (firstUnbalanced) {
        verdict.fault = Fault::Unbalanced;
        verdict.faultFrom = share(*firstUnbalanced);
        verdict.faultTo = share(*lastUnbalanced + 1);
        return;
    }
    if (!first) {
        verdict.fault = Fault::NoBurn;
        return;
    }
    if (*first > 0) {
        verdict.fault = Fault::LateIgnition;
        verdict.faultTo = share(*first);
        return;
    }
    for (std::size_t i = *first; i < *last; ++i) {
        if (burn.status[i] != BurnPoint::Burning) {
            std::size_t again = i;
            while (again < *last && burn.status[again] != BurnPoint::Burning)
                ++again;
            verdict.fault = Fault::BurnsOutAndAgain;
            verdict.faultFrom = share(i);
            verdict.faultTo = share(again);
            return;
        }
    }
    verdict.fault = Fault::Figures;
}

SizingVerdict ODE::judgeSizedMotor(SizingTarget target) const
{
    const RocketVariables& sized = *rocket;
    SizingVerdict verdict;
    verdict.sized = true;
    verdict.referenceArea = sized.combustionArea;
    const double throat = sized.throatArea, exit = sized.exitArea;
    // A nozzle beyond the lengths of any nozzle is no motor to run.
    if (!physical::lengthInRange(geometry::diameterOfArea(throat))
        || !physical::lengthInRange(geometry::diameterOfArea(exit))) {
        verdict.outcome = SizingVerdict::Outcome::OutsideNozzleLimits;
        return verdict;
    }
    // The motor: this solver on a copy of the sized record whose contour has the sized
    // throat and exit. The pressure target finishes whatever the abort byte says (the
    // window discards an aborted result), its motor run too.
    ODE motor(*this);
    motor.rocket = std::make_shared<RocketVariables>(sized);
    motor.fluxModel = nullptr;
    RocketVariables& rv = *motor.rocket;
    rv.area[rv.throatIndex] = throat;
    rv.area[rv.stationCount - 1] = exit;
    motor.listensToAbort = listensToAbort && target != SizingTarget::Pressure;
    motor.failed = false;
    // The thrust of an exit no wider than the throat means nothing: such a nozzle (the
    // form's exit, not adapted) is judged by its chamber alone.
    const BurnOutputs outputs = exit > throat ? BurnOutputs::Nozzle : BurnOutputs::Balance;
    verdict.outcome = motor.motorVerdict(target, outputs, verdict);
    return verdict;
}

std::optional<SizingVerdict::Outcome> ODE::crossingsOfReferenceArea(const BurnCount& burn,
                                                                    std::optional<Mixture::EquilibriumStart>& chamber,
                                                                    SizingVerdict& verdict)
{
    const RocketVariables& rv = *rocket;
    const std::size_t n = usableBurnPoints();
    const double Aref = verdict.referenceArea;
    // Every place where the burning area passes the reference area: at a point (equal to
    // rounding), or between two, where the chamber arrives from the balance of the point
    // before.
    const double same = 1e-9 * Aref;
    const double web = rv.burnDistance[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const double d = rv.burnArea[i] - Aref;
        if (std::fabs(d) <= same) {
            verdict.crossings.push_back({rv.burnDistance[i] / web, burn.held[i] ? burn.held[i]->pressure : 0.0});
            continue;
        }
        if (i + 1 == n)
            break;
        const double d1 = rv.burnArea[i + 1] - Aref;
        if (std::fabs(d1) <= same || (d < 0.0) == (d1 < 0.0))
            continue;
        const Balance b = motorBalance(Aref, burn.held[i], chamber);
        if (b.point == BurnPoint::Aborted)
            return SizingVerdict::Outcome::Aborted;
        if (b.point == BurnPoint::Failed) {
            verdict.fault = SizingVerdict::RunFault::ChamberFailed;
            return SizingVerdict::Outcome::NoResult;
        }
        const double y = rv.burnDistance[i] + (rv.burnDistance[i + 1] - rv.burnDistance[i]) * d / (d - d1);
        verdict.crossings.push_back({y / web, b.point == BurnPoint::Burning ? b.pressure : 0.0});
    }
    return std::nullopt;
}

SizingVerdict::Outcome ODE::motorVerdict(SizingTarget target, BurnOutputs outputs, SizingVerdict& verdict)
{
    const RocketVariables& rv = *rocket;
    using Outcome = SizingVerdict::Outcome;
    const std::vector<BurnLaw::Piece>& pieces = law.pieces();
    const double top = law.top();
    std::optional<Mixture::EquilibriumStart> chamber;
    std::optional<BurnCount> burn;
    const std::size_t n = usableBurnPoints();
    if (n >= 2) {
        // The grain run of the calculation tab on the sized nozzle.
        burn = grainBurn(chamber, outputs);
        if (burn->aborted || abortRequested())
            return Outcome::Aborted;
        verdict.motorRan = true;
        if (!burn->completed) {
            describeBurnFault(*burn, verdict);
            return Outcome::NoResult;
        }
        bool any = false;
        for (const std::optional<Held>& h : burn->held) {
            if (!h)
                continue;
            verdict.lowestPressure = any ? std::min(verdict.lowestPressure, h->pressure) : h->pressure;
            verdict.highestPressure = std::max(verdict.highestPressure, h->pressure);
            any = true;
        }
        verdict.ignitionPressure = burn->held[0] ? burn->held[0]->pressure : 0.0;
        verdict.burnTime = rv.burnTimes[n - 1];
        if (target == SizingTarget::Pressure) {
            if (const std::optional<Outcome> stopped = crossingsOfReferenceArea(*burn, chamber, verdict))
                return *stopped;
        }
    } else {
        // No burn-back curve: the grain is its reference area burning alone, the chamber
        // filling from the ambient pressure.
        const Balance b = motorBalance(verdict.referenceArea, std::nullopt, chamber);
        if (b.point == BurnPoint::Aborted || abortRequested())
            return Outcome::Aborted;
        verdict.motorRan = true;
        if (b.point == BurnPoint::Failed) {
            verdict.fault = SizingVerdict::RunFault::ChamberFailed;
            return Outcome::NoResult;
        }
        const double p = b.point == BurnPoint::Burning ? b.pressure : 0.0;
        verdict.ignitionPressure = verdict.lowestPressure = verdict.highestPressure = p;
        verdict.crossings.push_back({0.0, p});
        if (b.point == BurnPoint::Unbalanced && target != SizingTarget::Pressure) {
            verdict.fault = SizingVerdict::RunFault::Unbalanced;
            return Outcome::NoResult;
        }
    }

    // No target is met by a motor whose chamber leaves the law above its last limit: the
    // law says nothing of the burn rate there.
    if (std::isfinite(top) && verdict.highestPressure >= top) {
        verdict.lawTop = top;
        return Outcome::AboveLaw;
    }
    if (target == SizingTarget::Pressure) {
        // The balance is found to PRES_TOL in the gas surplus, about PRES_TOL/(1 - n) in
        // pressure, n the exponent of the law at the target.
        const double goal = rv.targetPressure;
        double exponent = 0.0;
        for (const BurnLaw::Piece& piece : pieces)
            if (piece.lower <= goal && goal < piece.upper)
                exponent = piece.n;
        const double tolerance = 2.0 * PRES_TOL / (exponent < 1.0 ? 1.0 - exponent : 1.0);
        bool atTarget = !verdict.crossings.empty();
        for (std::size_t i = 0; i < verdict.crossings.size() && atTarget; ++i) {
            const double p = verdict.crossings[i].pressure;
            atTarget = p > 0.0 && std::fabs(p - goal) <= tolerance * goal;
            verdict.missedCrossing = i;
        }
        if (!atTarget)
            return Outcome::PressureMissed;
    }
    if (burn) {
        const bool whole
                = burn->unbalanced == 0 && judgeBurnSeries(rv, outputs == BurnOutputs::Nozzle) == BurnFault::None;
        if (!whole) {
            describeBurnFault(*burn, verdict);
            return Outcome::NoResult;
        }
    }
    if (target == SizingTarget::BurnTime
        && !(std::fabs(verdict.burnTime - rv.targetBurnTime) / rv.targetBurnTime < OPT_TOL))
        return Outcome::BurnTimeMissed;
    return Outcome::Met;
}
