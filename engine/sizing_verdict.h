#pragma once
// What sizing a nozzle for a target ended with, as a value: met, or refused with the
// figures that say why. The judge of every verdict is the motor: the grain run, from
// ignition, on the nozzle the sizing writes (its throat, and its exit when the sizing
// adapts it), the run the calculation tab makes of that nozzle. SI units.
#include <cstddef>
#include <vector>

struct SizingVerdict {
    enum class Outcome {
        Met,
        Aborted, // the user stopped the run: nothing to say
        NotSized, // the sizing found no nozzle (an equilibrium failed, or no usable inputs)
        TargetInLawGap, // the target pressure lies between two intervals of the burn law
        ExitUnbounded, // the exit adapted to the ambient pressure has no finite area
        BurnRateUnreachable, // the law gives the mean burn rate at no chamber pressure
        BurnTimeMissed, // no throat of the passes gave the combustion time
        PressureMissed, // the motor is not at the target where its area is the reference area
        AboveLaw, // the motor's chamber rises above the burn law's top limit (V01)
        NoResult, // the grain run on the sized nozzle is no result
        OutsideNozzleLimits, // the sized throat or exit is beyond the lengths of a nozzle
    };
    // Why the grain run on the sized nozzle is no result.
    enum class RunFault {
        None,
        ChamberFailed, // a chamber equilibrium failed
        NoBurn, // the chamber balances at or below the ambient pressure at every point
        LateIgnition, // ... at the first points: the grain does not burn from ignition
        BurnsOutAndAgain, // it falls to the ambient pressure and burns again later
        Unbalanced, // points with burning area where no chamber pressure balances (V02)
        Figures, // a figure of the run is not finite or not physical
    };

    Outcome outcome = Outcome::NotSized;
    bool met() const { return outcome == Outcome::Met; }
    // The sizing gave a throat (and exit) area, whatever the motor made of them.
    bool sized = false;

    // The motor on the sized nozzle, when its grain ran.
    bool motorRan = false;
    double ignitionPressure = 0.0; // 0: the chamber does not burn at ignition
    double lowestPressure = 0.0, highestPressure = 0.0; // over the burning points
    double burnTime = 0.0;
    // The grain's reference area, the burning area the throat was sized for (OPT_AREA).
    double referenceArea = 0.0;
    // Where the burning area passes the reference area: the share of the web burnt there
    // (0 to 1) and the motor's chamber pressure (0 where the chamber does not burn).
    struct Crossing {
        double web = 0.0;
        double pressure = 0.0;
    };
    std::vector<Crossing> crossings;

    // AboveLaw: the law's top limit.
    double lawTop = 0.0;
    // BurnRateUnreachable: the mean rate the target needs, and the rates the law gives
    // from the ambient pressure to the highest chamber pressure.
    double requiredRate = 0.0, lowestRate = 0.0, highestRate = 0.0;
    // BurnTimeMissed: the burn times the passes' grain runs gave, the nearest one with its
    // throat area, and, when the burn time jumps across the target between two throats too
    // close to tell apart, the times on either side.
    int passes = 0;
    double shortestTime = 0.0, longestTime = 0.0, nearestTime = 0.0, nearestThroat = 0.0;
    bool jumps = false;
    double jumpThroat = 0.0; // the throat area where it jumps
    double jumpFrom = 0.0, jumpTo = 0.0; // burn times on the narrower and the wider side
    // NoResult (also a pass of the burn-time search that gave no burn): why, over which
    // share of the web, and on which throat area.
    RunFault fault = RunFault::None;
    double faultFrom = 0.0, faultTo = 0.0;
    double faultThroat = 0.0;
};
