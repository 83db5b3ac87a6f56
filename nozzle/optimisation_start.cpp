// The panel's start: its form read once, then the checks in their order, each refusing
// with its own message or writing its part into the run's record.
#include "nozzle/optimisation.h"

#include <optional>
#include <utility>

#include "core/flags.h"
#include "core/message_texts.h"
#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/units.h"
#include "engine/flow/rocket_variables.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_limits.h"

namespace {

// The form as a start takes it, read once: the choices, and each number field read with
// the unit chosen beside it (a field that holds no number reads as none).
struct OptimisationRequest {
    int propellantIndex = -1;
    int grainIndex = -1;
    TypedNumber ambient;
    int target = optTarget::Thrust;
    TypedNumber targetValue; // targets 0 and 2
    bool adaptExit = true;
    // The restrictions of targets 1, 3 and 4; the area ratio has no unit.
    TypedNumber minPressure, maxPressure, minThroatRadius;
    std::optional<double> minAreaRatio;
};

OptimisationRequest readOptimisationRequest(const OptimisationForm& form)
{
    OptimisationRequest r;
    r.propellantIndex = form.propellantIndex;
    r.grainIndex = form.grainIndex;
    r.ambient = {readNumber(form.ambient), form.ambientUnit};
    r.target = form.target;
    r.targetValue = {readNumber(form.targetValue), form.targetUnit};
    r.adaptExit = form.adaptExit;
    r.minPressure = {readNumber(form.minPressure), form.minPressureUnit};
    r.maxPressure = {readNumber(form.maxPressure), form.maxPressureUnit};
    r.minThroatRadius = {readNumber(form.minThroatRadius), form.minThroatRadiusUnit};
    r.minAreaRatio = readNumber(form.minAreaRatio);
    return r;
}

// A refusal of the start: the box of the check that failed.
bool refuse(OptimisationStart& start, const QString& text, const QString& informative = QString())
{
    start.refusal = Refusal{text, informative};
    return false;
}

// A propellant chosen, and loaded without a critical code.
bool checkPropellant(const OptimisationRequest& request, OptimisationStart& start)
{
    if (request.propellantIndex < 0)
        return refuse(start, text::noPropellant);
    if (flagRaised(flagsL, code::propellantLoadCodes))
        return refuse(start, text::propellantCritical, text::checkFlags);
    return true;
}

// A grain chosen, and loaded without a critical code.
bool checkGrain(const OptimisationRequest& request, OptimisationStart& start)
{
    if (request.grainIndex < 0)
        return refuse(start, QStringLiteral("A grain must be selected"));
    if (flagRaised(flagsL, code::L09))
        return refuse(start, text::grainCritical, text::checkFlags);
    return true;
}

// The burn law of the chosen propellant into the run's record. A loader that refuses has
// said why in its boxes: the start ends without one of its own.
bool loadBurnLaw(const OptimisationSteps& steps, RocketVariables& run, OptimisationStart& start)
{
    if (steps.loadBurnLaw(run, &start.messages))
        return true;
    start.silent = true;
    return false;
}

bool rebuildNozzle(const OptimisationSteps& steps, OptimisationStart& start)
{
    return steps.rebuildNozzle()
            || refuse(start, QStringLiteral("A full nozzle definition is requiered for optimization"));
}

// The current nozzle into the run's record, in SI, frozen nowhere; the unit of its
// stations is kept for the write-back. Nothing here refuses: a unit the conversion does
// not know raises U, which the last check refuses.
bool takeNozzle(const CurrentNozzle& current, RocketVariables& run, OptimisationStart& start)
{
    nozzle::StationsSI si = nozzle::stationsInSI(current.x, current.A, current.throatDiameter,
                                                 current.throatCurvatureRadius, current.unitIndex);
    start.lengthUnit = current.unitIndex;
    run.stationCount = static_cast<uint32_t>(current.x.size());
    run.resizeStations();
    run.x = std::move(si.x);
    run.area = std::move(si.A);
    run.throatIndex = nozzle::throatStation(current.x);
    run.frozenIndex = run.stationCount;
    run.throatDiameter = si.throatDiameter;
    run.throatCurvatureRadius = si.throatCurvatureRadius;
    return true;
}

// The ambient pressure. Here and below each value is checked in SI against the range of
// what it stands for, the ranges of a run of the calculation tab: a number is not yet a
// pressure (1e6 MPa is 1e12 Pa).
bool takeAmbient(const OptimisationRequest& request, RocketVariables& run, OptimisationStart& start)
{
    const QString invalid = QStringLiteral("Invalid ambient pressure");
    const std::optional<double> ambient = readPressure(request.ambient.value, request.ambient.unit);
    if (!ambient || !physical::ambientPressureInRange(*ambient))
        return refuse(start, invalid);
    // Vacuum is a valid ambient pressure: a throat alone is sized for it. What no nozzle
    // does is expand the gas to 0, and the maximisations always adapt the exit, the other
    // targets when asked to.
    if (!(*ambient > 0.0) && (isMaximisation(request.target) || request.adaptExit))
        return refuse(start, QStringLiteral("No exit can be adapted to an ambient pressure of 0 (vacuum)"),
                      isMaximisation(request.target)
                              ? QStringLiteral("The thrust, total impulse and specific impulse searches adapt the "
                                               "exit to the ambient pressure, and no exit, however wide, expands "
                                               "the gas to 0. Give the ambient pressure the nozzle is for.")
                              : QStringLiteral("An adapted exit expands the gas to the ambient pressure, and no "
                                               "exit, however wide, expands it to 0. Give the ambient pressure the "
                                               "nozzle is for, or size the throat alone for vacuum (uncheck "
                                               "\"Adapt Nozzle to ambient pressure\")."));
    run.ambientPressure = *ambient;
    return true;
}

// A required chamber pressure or combustion time in SI a run can take: within the range
// of what it stands for, and a chamber above the ambient pressure, since a chamber at or
// below it blows no gas out of the nozzle.
bool targetInRange(int target, double value, double ambient)
{
    if (target == optTarget::ChamberPressure)
        return physical::chamberPressureInRange(value) && physical::chamberAboveAmbient(value, ambient);
    return physical::burnTimeInRange(value);
}

// Targets 0 and 2: the required value into the run's record, with the exit adapted or not.
bool takeTarget(const OptimisationRequest& request, RocketVariables& run, OptimisationStart& start)
{
    const QString invalid = QStringLiteral("Invalid optimization target");
    const std::optional<double> typed = request.targetValue.value;
    if (!typed || !(*typed > 0.0))
        return refuse(start, invalid);
    start.targetValue = convertToSI(targetUnitKind(request.target), *typed, storedUnitIndex(request.targetValue.unit));
    if (!targetInRange(request.target, start.targetValue, run.ambientPressure))
        return refuse(start, invalid);
    if (request.target == optTarget::ChamberPressure) {
        start.member = OptimisationMember::Pressure;
        run.targetPressure = start.targetValue;
    } else {
        start.member = OptimisationMember::BurnTime;
        run.targetBurnTime = start.targetValue;
    }
    run.adaptExit = request.adaptExit;
    return true;
}

// The chamber pressures a maximisation searches: a lower limit of 0 leaves the range open
// downwards, any other is a chamber; equal limits pass.
bool takePressureRange(const OptimisationRequest& request, OptimisationStart& start)
{
    const std::optional<double> pMin = readPressure(request.minPressure.value, request.minPressure.unit);
    if (!pMin || (*pMin != 0.0 && !physical::chamberPressureInRange(*pMin)))
        return refuse(start, QStringLiteral("Invalid optimization restriction for minimum chamber pressure"));
    start.minChamberPressure = *pMin;
    const std::optional<double> pMax = readPressure(request.maxPressure.value, request.maxPressure.unit);
    if (!pMax || !physical::chamberPressureInRange(*pMax))
        return refuse(start, QStringLiteral("Invalid optimization restriction for maximum chamber pressure"));
    start.maxChamberPressure = *pMax;
    if (start.minChamberPressure > start.maxChamberPressure)
        return refuse(start, QStringLiteral("Maximum allowable chamber pressure needs to be greater than minimum"));
    return true;
}

// The narrowest throat a maximisation may size, narrower than the nozzle's entrance, and
// the smallest exit-to-throat area ratio, at least 1.
bool takeThroatAndExitLimits(const OptimisationRequest& request, const RocketVariables& run, OptimisationStart& start)
{
    const std::optional<double> rMin = request.minThroatRadius.value;
    if (!rMin || !(*rMin >= 0.0))
        return refuse(start, QStringLiteral("Invalid optimization restriction for minimum throat radius"));
    start.minThroatRadius = convertToSI(unitKind::Length, *rMin, storedUnitIndex(request.minThroatRadius.unit));
    if (run.area.empty() || start.minThroatRadius * start.minThroatRadius * geometry::pi >= run.area[0])
        return refuse(start, QStringLiteral("Minimum throat radius must be smaller than nozzle's entrance radius"));
    const std::optional<double> ratio = request.minAreaRatio;
    if (!ratio || !(*ratio >= 1.0))
        return refuse(start, QStringLiteral("Invalid optimization restriction for exit and throat area relation"));
    start.minAreaRatio = *ratio;
    return true;
}

// Targets 1, 3 and 4: the restrictions into the run's record, with the figure maximised.
bool takeRestrictions(const OptimisationRequest& request, RocketVariables& run, OptimisationStart& start)
{
    if (!takePressureRange(request, start) || !takeThroatAndExitLimits(request, run, start))
        return false;
    start.member = OptimisationMember::Performance;
    run.optMinPressure = start.minChamberPressure;
    run.optMaxPressure = start.maxChamberPressure;
    run.optMinThroatRadius = start.minThroatRadius;
    run.optMinAreaRatio = start.minAreaRatio;
    run.optTarget = static_cast<uint8_t>(request.target - 1); // 0 thrust, 2 total impulse, 3 specific impulse
    return true;
}

// The codes left raised refuse a start whatever raised them; the shell then shows them.
bool checkRaisedCodes(OptimisationStart& start)
{
    if (flagsL.load() == 0 && unitFlag.load() == 0)
        return true;
    start.reportFlags = true;
    return refuse(start, QStringLiteral("Critical errors prior to calculations, process aborted"));
}

} // namespace

OptimisationStart prepareOptimisation(const OptimisationForm& form, const OptimisationSteps& steps,
                                      const CurrentNozzle& nozzle, RocketVariables& run)
{
    const OptimisationRequest request = readOptimisationRequest(form);
    OptimisationStart start;
    // The first refusal ends the start with its box in `start` (none where the burn-law
    // loader's boxes say why).
    [[maybe_unused]] const bool passed = checkPropellant(request, start) && checkGrain(request, start)
            && loadBurnLaw(steps, run, start) && rebuildNozzle(steps, start) && takeNozzle(nozzle, run, start)
            && takeAmbient(request, run, start)
            && (isMaximisation(request.target) ? takeRestrictions(request, run, start)
                                               : takeTarget(request, run, start))
            && checkRaisedCodes(start);
    return start;
}
