// The motor's verdict on a nozzle a sizing wrote: the grain run of the calculation tab on
// that nozzle, from ignition, on a solver of its own (or, without a burn-back curve, the
// grain's reference area burning alone). A pressure target is met where the motor's
// burning area passes the reference area at the target pressure; every target needs a
// motor inside the law whose burn is a result.
#include "engine/flow/sizing_verdict.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/curves.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/motor/burn_judgement.h"

// The judgement of the motor whose record `motor` holds (the sized nozzle in its contour).
class ODE::MotorJudge {
public:
    MotorJudge(ODE& motor, SizingTarget target, BurnOutputs outputs, SizingVerdict& verdict)
        : motor(motor), rv(*motor.rocket), target(target), outputs(outputs), verdict(verdict)
    { }
    SizingVerdict::Outcome judge();

private:
    using Outcome = SizingVerdict::Outcome;
    // The motor's burn, into the verdict; an outcome when the burn already decides it.
    // Over the burn-back curve:
    std::optional<Outcome> burnGrain();
    // Without one, the reference area burning alone, the chamber filling from the
    // ambient pressure:
    std::optional<Outcome> burnReferenceArea();
    // Where the motor's burning area passes the reference area, with its chamber there,
    // into the verdict; an outcome when the motor cannot say (aborted, or a failed
    // chamber).
    std::optional<Outcome> crossingsOfReferenceArea();
    // Every crossing at the target pressure (missedCrossing: the first that is not).
    bool crossingsAtTarget();
    // The motor's thrust, specific impulse and total impulse over its burn, into the verdict.
    void burnFigures();

    ODE& motor;
    const RocketVariables& rv;
    const SizingTarget target;
    const BurnOutputs outputs;
    SizingVerdict& verdict;
    std::optional<Mixture::EquilibriumStart> chamber;
    std::optional<BurnCount> burn;
};

void ODE::describeBurnFault(const BurnCount& burn, SizingVerdict& verdict) const
{
    const RocketVariables& rv = *rocket;
    using Fault = SizingVerdict::MotorFault;
    const std::size_t n = std::min(burn.status.size(), usableBurnPoints());
    const double web = n > 0 ? rv.burnDistance[n - 1] : 0.0;
    auto share = [&](std::size_t i) { return web > 0.0 ? rv.burnDistance[std::min(i, n - 1)] / web : 0.0; };
    verdict.faultFrom = 0.0;
    verdict.faultTo = 1.0;
    if (!burn.completed) {
        const int point = rv.flowFault.burnPoint;
        if (rv.flowFault.any() && point >= 0) {
            verdict.fault = Fault::NotOneFlow;
            verdict.faultFrom = share(static_cast<std::size_t>(point));
            return;
        }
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
    // The restrictions a maximisation was judged under: its texts never advise a "Max Pc"
    // the user's "Min Pc" rules out.
    if (target == SizingTarget::Performance) {
        verdict.rangeFrom = sized.optMinPressure;
        verdict.rangeTo = sized.optMaxPressure;
    }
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
    // The thrust of an exit no wider than the throat means nothing: such a nozzle (the
    // form's exit, not adapted) is judged by its chamber alone.
    const BurnOutputs outputs = exit > throat ? BurnOutputs::Nozzle : BurnOutputs::Balance;
    verdict.outcome = MotorJudge(motor, target, outputs, verdict).judge();
    return verdict;
}

SizingVerdict::Outcome ODE::MotorJudge::judge()
{
    verdict.lawFloor = motor.law.bottom();
    verdict.ambientPressure = rv.ambientPressure;
    verdict.entranceArea = rv.area[0];
    // A pressure target below the law's first limit is met, if at all, below the law.
    verdict.onlyOutsideLaw = target == SizingTarget::Pressure && rv.targetPressure < verdict.lawFloor;
    if (const std::optional<Outcome> decided = motor.usableBurnPoints() >= 2 ? burnGrain() : burnReferenceArea())
        return *decided;
    // No target is met by a motor whose chamber leaves the law above its last limit: the
    // law says nothing of the burn rate there.
    const double top = motor.law.top();
    if (std::isfinite(top) && verdict.highestPressure >= top) {
        verdict.lawTop = top;
        return Outcome::AboveLaw;
    }
    if (target == SizingTarget::Pressure && !crossingsAtTarget())
        return Outcome::PressureMissed;
    // The figures of the motor's burn, judged by the rule of the calculation tab's runs.
    if (burn) {
        const bool whole
                = burn->unbalanced == 0 && judgeBurnSeries(rv, outputs == BurnOutputs::Nozzle) == BurnFault::None;
        if (!whole) {
            motor.describeBurnFault(*burn, verdict);
            return Outcome::NoResult;
        }
        if (outputs == BurnOutputs::Nozzle)
            burnFigures();
    }
    if (target == SizingTarget::BurnTime
        && !(std::fabs(verdict.burnTime - rv.targetBurnTime) / rv.targetBurnTime < OPT_TOL))
        return Outcome::BurnTimeMissed;
    return Outcome::Met;
}

std::optional<SizingVerdict::Outcome> ODE::MotorJudge::burnGrain()
{
    const std::size_t n = motor.usableBurnPoints();
    // The grain run of the calculation tab on the sized nozzle.
    burn = motor.grainBurn(chamber, outputs);
    if (burn->aborted || motor.abortRequested())
        return Outcome::Aborted;
    verdict.motorRan = true;
    if (!burn->completed) {
        motor.describeBurnFault(*burn, verdict);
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
    // The share of the burn time outside the law, each stretch between two points shared
    // by the state of its two ends.
    const double floor = motor.law.bottom(), top = motor.law.top();
    double below = 0.0, above = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dt = rv.burnTimes[i + 1] - rv.burnTimes[i];
        for (const std::size_t k : {i, i + 1}) {
            if (!burn->held[k])
                continue;
            below += burn->held[k]->pressure < floor ? dt / 2.0 : 0.0;
            above += burn->held[k]->pressure >= top ? dt / 2.0 : 0.0;
        }
    }
    if (verdict.burnTime > 0.0) {
        verdict.belowLawShare = std::min(1.0, below / verdict.burnTime);
        verdict.aboveLawShare = std::min(1.0, above / verdict.burnTime);
    }
    if (target == SizingTarget::Pressure)
        return crossingsOfReferenceArea();
    return std::nullopt;
}

std::optional<SizingVerdict::Outcome> ODE::MotorJudge::burnReferenceArea()
{
    const Balance b = motor.motorBalance(verdict.referenceArea, std::nullopt, chamber);
    if (b.point == BurnPoint::Aborted || motor.abortRequested())
        return Outcome::Aborted;
    verdict.motorRan = true;
    if (b.point == BurnPoint::Failed) {
        verdict.fault = SizingVerdict::MotorFault::ChamberFailed;
        return Outcome::NoResult;
    }
    const double p = b.point == BurnPoint::Burning ? b.pressure : 0.0;
    verdict.ignitionPressure = verdict.lowestPressure = verdict.highestPressure = p;
    verdict.belowLawShare = p > 0.0 && p < motor.law.bottom() ? 1.0 : 0.0;
    verdict.crossings.push_back({0.0, p});
    if (b.point == BurnPoint::Unbalanced && target != SizingTarget::Pressure) {
        verdict.fault = SizingVerdict::MotorFault::Unbalanced;
        return Outcome::NoResult;
    }
    return std::nullopt;
}

std::optional<SizingVerdict::Outcome> ODE::MotorJudge::crossingsOfReferenceArea()
{
    const std::size_t n = motor.usableBurnPoints();
    const double Aref = verdict.referenceArea;
    // Every place where the burning area passes the reference area: at a point (equal to
    // rounding), or between two, where the chamber arrives from the balance of the point
    // before.
    const double same = 1e-9 * Aref;
    const double web = rv.burnDistance[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const double d = rv.burnArea[i] - Aref;
        if (std::fabs(d) <= same) {
            verdict.crossings.push_back({rv.burnDistance[i] / web, burn->held[i] ? burn->held[i]->pressure : 0.0});
            continue;
        }
        if (i + 1 == n)
            break;
        const double d1 = rv.burnArea[i + 1] - Aref;
        if (std::fabs(d1) <= same || (d < 0.0) == (d1 < 0.0))
            continue;
        const Balance b = motor.motorBalance(Aref, burn->held[i], chamber);
        if (b.point == BurnPoint::Aborted)
            return Outcome::Aborted;
        if (b.point == BurnPoint::Failed) {
            verdict.fault = SizingVerdict::MotorFault::ChamberFailed;
            return Outcome::NoResult;
        }
        const double y = rv.burnDistance[i] + (rv.burnDistance[i + 1] - rv.burnDistance[i]) * d / (d - d1);
        verdict.crossings.push_back({y / web, b.point == BurnPoint::Burning ? b.pressure : 0.0});
    }
    return std::nullopt;
}

void ODE::MotorJudge::burnFigures()
{
    const std::size_t n = motor.usableBurnPoints();
    const double tb = rv.burnTimes[n - 1];
    if (!(tb > 0.0))
        return;
    // The burn series up to the last point, as the summary of a grain run averages them.
    verdict.totalImpulse = integrate(rv.burnThrust, rv.burnTimes, 0.0, tb);
    verdict.meanThrust = verdict.totalImpulse / tb;
    verdict.meanSpecificImpulse = integrate(rv.burnIsp, rv.burnTimes, 0.0, tb) / tb;
}

double ODE::targetPressureTolerance(double P) const
{
    double exponent = 0.0;
    for (const BurnLaw::Piece& piece : law.pieces())
        if (piece.lower <= P && P < piece.upper)
            exponent = piece.n;
    return 2.0 * PRES_TOL / (exponent < 1.0 ? 1.0 - exponent : 1.0);
}

bool ODE::MotorJudge::crossingsAtTarget()
{
    const double goal = rv.targetPressure;
    const double tolerance = motor.targetPressureTolerance(goal);
    bool atTarget = !verdict.crossings.empty();
    for (std::size_t i = 0; i < verdict.crossings.size() && atTarget; ++i) {
        const double p = verdict.crossings[i].pressure;
        atTarget = p > 0.0 && std::fabs(p - goal) <= tolerance * goal;
        verdict.missedCrossing = i;
    }
    return atTarget;
}
