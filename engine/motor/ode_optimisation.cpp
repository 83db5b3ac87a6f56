// The optimisation members a panel run calls, and the start every sizing shares. Each
// sizing lives with its target (pressure_sizing.cpp, burn_time_search.cpp,
// performance_search.cpp), the motor that judges what they size in sizing_verdict.cpp.
#include "core/flags.h"
#include "engine/flow/ode.h"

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

bool ODE::sizingInputsUsable(SizingTarget target)
{
    const RocketVariables& rv = *rocket;
    bool usable = usableNozzle();
    if (target == SizingTarget::BurnTime)
        usable = usable && usableBurnPoints() >= 2 && law.intervals() > 0 && rv.targetBurnTime > 0.0;
    if (!usable) {
        // The searches say they could not start; the pressure target's verdict says it.
        if (target != SizingTarget::Pressure)
            raiseFlag(flagsV, code::OPT01);
        return false;
    }
    // A law that produces no gas would size a throat of no area, and one without a stable
    // balance has no motor to judge the nozzle (nor, for a combustion time, a burn).
    if (!burnLawUsable()) {
        raiseFlag(flagsV, code::V02);
        return false;
    }
    return true;
}

SizingVerdict ODE::exitStopped(SizingFailure failure) const
{
    SizingVerdict verdict = sizingStopped(failure);
    if (verdict.outcome == SizingVerdict::Outcome::ExitBeyondData) {
        verdict.exitAmbientPressure = rocket->ambientPressure;
        verdict.exitTemperature = rocket->T[rocket->stationCount - 1];
    }
    return verdict;
}

SizingVerdict ODE::sizingStopped(SizingFailure failure)
{
    SizingVerdict verdict;
    if (failure == SizingFailure::ExitUnbounded)
        verdict.outcome = SizingVerdict::Outcome::ExitUnbounded;
    else if (failure == SizingFailure::ExitBeyondData)
        verdict.outcome = SizingVerdict::Outcome::ExitBeyondData;
    else if (failure == SizingFailure::BurnLaw)
        verdict.outcome = SizingVerdict::Outcome::TargetInLawGap;
    return verdict;
}
