// The panel's start: the checks in their order, each refusing with its own message or
// writing its part into the run's record.
#include "nozzle/optimisation.h"

#include <cmath>

#include "core/flags.h"
#include "core/message_texts.h"
#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/units.h"
#include "engine/rocket_variables.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_limits.h"
#include "nozzle/nozzle_model.h"

namespace {

double number(const QString& text)
{
    return readFormNumber(text);
}

} // namespace

OptimisationStart prepareOptimisation(const OptimisationForm& form, const OptimisationSteps& steps,
                                      const CurrentNozzle& nozzle, RocketVariables& run)
{
    OptimisationStart s;
    auto refuse = [&s](const QString& text, const QString& informative = QString()) {
        s.refusal = Refusal{text, informative};
        return s;
    };
    if (form.propellantIndex < 0)
        return refuse(text::noPropellant);
    if (flagRaised(flagsL, code::propellantLoadCodes))
        return refuse(text::propellantCritical, text::checkFlags);
    if (form.grainIndex < 0)
        return refuse("A grain must be selected");
    if (flagRaised(flagsL, code::L09))
        return refuse(text::grainCritical, text::checkFlags);
    if (!steps.loadBurnLaw(run, &s.messages)) {
        s.silent = true; // the loader's boxes say why
        return s;
    }
    if (!steps.rebuildNozzle())
        return refuse("A full nozzle definition is requiered for optimization");

    // The nozzle in SI, its throat where a run places it.
    const auto unit = storedUnitIndex(nozzle.unitIndex);
    s.lengthUnit = nozzle.unitIndex;
    run.stationCount = static_cast<uint32_t>(nozzle.x.size());
    run.resizeStations();
    run.x.resize(run.stationCount);
    run.area.resize(run.stationCount);
    for (uint32_t j = 0; j < run.stationCount; ++j) {
        run.x[j] = convertToSI(unitKind::Length, nozzle.x[j], unit);
        run.area[j] = convertToSI(unitKind::Area, nozzle.A[j], unit);
    }
    run.throatIndex = nozzle::throatStation(nozzle.x);
    run.frozenIndex = run.stationCount;
    run.throatDiameter = convertToSI(unitKind::Length, nozzle.throatDiameter, unit);
    run.throatCurvatureRadius = convertToSI(unitKind::Length, nozzle.throatCurvatureRadius, unit);

    // Each value is checked in SI against the range of what it stands for, the ranges of
    // a run of the calculation tab: a number is not yet a pressure (1e6 MPa is 1e12 Pa).
    const std::optional<double> ambient = readPressure(form.ambient, form.ambientUnit);
    if (!ambient || !physical::ambientPressureInRange(*ambient))
        return refuse("Invalid ambient pressure");
    // The maximisations always adapt the exit, the other targets when asked to.
    if (!(*ambient > 0.0) && (isMaximisation(form.target) || form.adaptExit))
        return refuse("Invalid ambient pressure",
                      "An adapted exit expands the gas to the ambient pressure: to 0 (vacuum) no exit is wide "
                      "enough. Give the ambient pressure the nozzle is for, or size the throat without adapting "
                      "the exit.");
    run.ambientPressure = *ambient;

    if (!isMaximisation(form.target)) {
        const bool pressure = form.target == optTarget::ChamberPressure;
        const std::optional<double> typed = readNumber(form.targetValue);
        if (!typed || !(*typed > 0.0))
            return refuse("Invalid optimization target");
        s.targetValue = convertToSI(targetUnitKind(form.target), *typed, storedUnitIndex(form.targetUnit));
        if (pressure ? !physical::chamberPressureInRange(s.targetValue) : !physical::burnTimeInRange(s.targetValue))
            return refuse("Invalid optimization target");
        // A chamber at or below the ambient pressure blows no gas out of the nozzle.
        if (pressure && !physical::chamberAboveAmbient(s.targetValue, run.ambientPressure))
            return refuse("Invalid optimization target");
        s.member = pressure ? OptimisationMember::Pressure : OptimisationMember::BurnTime;
        if (pressure)
            run.targetPressure = s.targetValue;
        else
            run.targetBurnTime = s.targetValue;
        run.adaptExit = form.adaptExit;
    } else {
        // A lower limit of 0 leaves the range open downwards; any other is a chamber.
        const std::optional<double> pMin = readPressure(form.minPressure, form.minPressureUnit);
        if (!pMin || (*pMin != 0.0 && !physical::chamberPressureInRange(*pMin)))
            return refuse("Invalid optimization restriction for minimum chamber pressure");
        s.minChamberPressure = *pMin;
        const std::optional<double> pMax = readPressure(form.maxPressure, form.maxPressureUnit);
        if (!pMax || !physical::chamberPressureInRange(*pMax))
            return refuse("Invalid optimization restriction for maximum chamber pressure");
        s.maxChamberPressure = *pMax;
        if (s.minChamberPressure > s.maxChamberPressure)
            return refuse("Maximum allowable chamber pressure needs to be greater than minimum");
        const double rMin = number(form.minThroatRadius);
        if (!(rMin >= 0.0))
            return refuse("Invalid optimization restriction for minimum throat radius");
        s.minThroatRadius = convertToSI(unitKind::Length, rMin, storedUnitIndex(form.minThroatRadiusUnit));
        if (run.area.empty() || s.minThroatRadius * s.minThroatRadius * geometry::pi >= run.area[0])
            return refuse("Minimum throat radius must be smaller than nozzle's entrance radius");
        const double ratio = number(form.minAreaRatio);
        if (!(ratio >= 1.0))
            return refuse("Invalid optimization restriction for exit and throat area relation");
        s.minAreaRatio = ratio;
        s.member = OptimisationMember::Performance;
        run.optMinPressure = s.minChamberPressure;
        run.optMaxPressure = s.maxChamberPressure;
        run.optMinThroatRadius = s.minThroatRadius;
        run.optMinAreaRatio = s.minAreaRatio;
        run.optTarget = static_cast<uint8_t>(form.target - 1); // 0 thrust, 2 total impulse, 3 specific impulse
    }
    if (flagsL.load() != 0 || unitFlag.load() != 0) {
        s.reportFlags = true;
        return refuse("Critical errors prior to calculations, process aborted");
    }
    return s;
}
