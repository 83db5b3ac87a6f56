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
        ExitBeyondData, // the gas expanded to the ambient pressure is colder than the species data
        BurnRateUnreachable, // the law gives the mean burn rate at no chamber pressure
        BurnTimeMissed, // no throat of the passes gave the combustion time
        PressureMissed, // the motor is not at the target where its area is the reference area
        AboveLaw, // the motor's chamber rises above the burn law's top limit (V01)
        NoResult, // the grain run on the sized nozzle is no result
        OutsideNozzleLimits, // the sized throat or exit is beyond the lengths of a nozzle
        ExitNotAdapted, // no exit expands the motor's chamber to the ambient pressure
        PerformanceNotFound, // the maximisation found no optimum within the restrictions
    };
    // Why the grain run on the sized nozzle (the motor) is no result, and so where in its
    // burn: finer than the judgement of a finished run in the calculation tab, which
    // tells only whether the figures are a result and the code that says why not.
    enum class MotorFault {
        None,
        ChamberFailed, // a chamber equilibrium failed
        NotOneFlow, // the stations of a burn point form no flow (ODE10): faultFrom is its share of the web
        NoBurn, // the chamber balances at or below the ambient pressure at every point
        LateIgnition, // ... at the first points: the grain does not burn from ignition
        BurnsOutAndAgain, // it falls to the ambient pressure and burns again later
        Unbalanced, // points with burning area where no chamber pressure balances (V02)
        Figures, // a figure of the run is not finite or not physical
    };

    Outcome outcome = Outcome::NotSized;
    // NotSized: the chamber pressure whose chamber or throat could not be solved [Pa], 0
    // when the inputs gave none to solve (no usable nozzle, grain or burn law).
    double unsolvedPressure = 0.0;
    bool met() const { return outcome == Outcome::Met; }
    // The sizing gave a throat (and exit) area, whatever the motor made of them.
    bool sized = false;

    // The motor on the sized nozzle, when its grain ran.
    bool motorRan = false;
    double ignitionPressure = 0.0; // 0: the chamber does not burn at ignition
    double lowestPressure = 0.0, highestPressure = 0.0; // over the burning points
    double burnTime = 0.0;
    // The motor's figures over its burn, when its grain ran on a nozzle wider at the exit
    // than at the throat: the thrust [N] and specific impulse [m/s] averaged over the
    // burn time, as the calculation tab's summary of a grain run shows them, and the total
    // impulse [N s], the thrust integrated over it. 0 when not known.
    double meanThrust = 0.0, meanSpecificImpulse = 0.0, totalImpulse = 0.0;
    // Where the motor burns outside its law: the share of its burn time (0 to 1) with the
    // chamber below the law's first limit lawFloor [Pa] (the law extended below it, V00)
    // and at or above its top; and whether no throat that meets the target keeps the motor
    // inside the law (a pressure target below the first limit, or a combustion time no
    // motor inside the law burns).
    double belowLawShare = 0.0, aboveLawShare = 0.0, lawFloor = 0.0;
    bool onlyOutsideLaw = false;
    // The ambient pressure the motor blows into [Pa].
    double ambientPressure = 0.0;
    // The grain's reference area, the burning area the throat was sized for (OPT_AREA).
    double referenceArea = 0.0;
    // Where the burning area passes the reference area: the share of the web burnt there
    // (0 to 1) and the motor's chamber pressure (0 where the chamber does not burn).
    struct Crossing {
        double web = 0.0;
        double pressure = 0.0;
    };
    std::vector<Crossing> crossings;
    // PressureMissed: the first crossing whose pressure misses the target.
    std::size_t missedCrossing = 0;
    // A pressure target between two intervals of the law: the gap [Pa] (0 and 0 when the
    // target lies in an interval).
    double gapLower = 0.0, gapUpper = 0.0;

    // ExitNotAdapted: the chamber pressure the exit was adapted from and the ambient
    // pressure it expands to [Pa]; whether the expansion's equilibrium failed (otherwise
    // the chamber does not lie above the ambient pressure).
    double exitChamberPressure = 0.0, exitAmbientPressure = 0.0;
    bool exitEquilibriumFailed = false;
    // ExitBeyondData: the temperature [K] of the gas expanded to exitAmbientPressure.
    double exitTemperature = 0.0;

    // AboveLaw: the law's top limit.
    double lawTop = 0.0;
    // BurnRateUnreachable: the mean rate the target needs, and the rates the law gives
    // from the ambient pressure to the highest chamber pressure.
    double requiredRate = 0.0, lowestRate = 0.0, highestRate = 0.0;
    // BurnTimeMissed: the throats searched (the range the panel allows: from the narrowest
    // throat of a nozzle, or the one whose motor rises above the law everywhere, to the
    // entrance) and those among them whose motor burns a result inside the law, the burn
    // times over those, the nearest one with its throat area, and, when the burn time
    // jumps across the target between two throats too close to tell apart, the times on
    // either side. Areas in m^2.
    int passes = 0; // grain runs on the motor itself (the search's model runs aside)
    double searchedFrom = 0.0, searchedTo = 0.0; // narrowest and widest throat searched
    double burningFrom = 0.0, burningTo = 0.0; // narrowest and widest throat of a result
    double shortestTime = 0.0, longestTime = 0.0, nearestTime = 0.0, nearestThroat = 0.0;
    // The widest throat whose motor rises above the law's top limit, and its highest
    // chamber pressure [Pa] (0 when none does).
    double aboveLawThroat = 0.0, aboveLawPressure = 0.0;
    bool jumps = false;
    double jumpThroat = 0.0; // the throat area where it jumps
    double jumpFrom = 0.0, jumpTo = 0.0; // burn times on the narrower and the wider side
    // The chambers of the jump's two sides hold different intervals of the law, and its
    // rate steps (or a gap opens) between them: the law's step makes the jump.
    bool jumpAtLawStep = false;
    // Met combustion time: how many throats the search saw meet the target, the narrowest
    // and widest of them [m^2], and what chose the one written among several: whether its
    // motor stayed inside the law's limits (lawBottom to lawTop, Pa) where some others'
    // did not, and the throat the law's own inversion sizes [m^2] at its chamber pressure
    // [Pa] (0 and 0 when the law gives the mean rate at no single pressure).
    int throatsMeeting = 0;
    double meetingFrom = 0.0, meetingTo = 0.0;
    bool choseInsideLaw = false;
    double lawBottom = 0.0;
    double inversionThroat = 0.0, inversionPressure = 0.0;
    // Where that pressure is the middle of an interval with n = 0, which gives the mean
    // rate at every pressure of it: the interval's limits [Pa] (0 and 0 otherwise).
    double inversionFlatFrom = 0.0, inversionFlatTo = 0.0;
    // NoResult (also a pass of the burn-time search that gave no burn): why, over which
    // share of the web, and on which throat area.
    MotorFault fault = MotorFault::None;
    double faultFrom = 0.0, faultTo = 0.0;
    double faultThroat = 0.0;

    // PerformanceNotFound: why, with the samples of the search's first pass over the
    // restrictions' range of chamber pressures.
    enum class SearchFault {
        None,
        NoSamples, // fewer than two samples a pass (NUM_POINTS_OPT)
        NoRange, // Min Pc and Max Pc leave no range
        NoUsableSample, // every sample was rejected
        BestAtTheTop, // the best sample at Max Pc, the second best at Min Pc: no range to narrow
        BestAtTheBottom, // the best at Min Pc and the second best at Max Pc
        PassesUsedUp, // OPT_MAX_ITER passes did not narrow the range to OPT_TOL
    };
    SearchFault searchFault = SearchFault::None;
    int samples = 0; // samples a pass (K)
    double rangeFrom = 0.0, rangeTo = 0.0; // the restrictions' pressures [Pa]
    double lastFrom = 0.0, lastTo = 0.0; // the range of the last pass [Pa]
    // Why the samples of the first pass were rejected: how many for each reason.
    int belowAmbient = 0, unsolved = 0, throatTooNarrow = 0, throatTooWide = 0, exitTooNarrow = 0, noBurn = 0;
    // The throat areas [m^2] sized at the lowest and highest sampled pressures with a
    // solved chamber, and those pressures.
    double lowPressure = 0.0, highPressure = 0.0, lowThroat = 0.0, highThroat = 0.0;
    double minThroat = 0.0, entranceArea = 0.0; // the restriction's smallest throat and the entrance
    // AboveLaw for a maximisation: the best sample's chamber pressure, and the highest
    // "Max Pc" whose optimum keeps the motor inside the law (0 when none was found), with
    // that optimum.
    double bestPressure = 0.0, insideMaxPressure = 0.0, insideBest = 0.0;
};
