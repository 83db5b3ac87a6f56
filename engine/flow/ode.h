#pragma once
// ODE: the one-dimensional nozzle-flow solver of one run. It holds the run's Mixture and
// its record (RocketVariables): a member reads its inputs from the record and writes its
// results there, and reports problems through the flag words only; the members never
// throw. The combustion products expand isentropically from the chamber through the
// stations of a nozzle contour, in chemical equilibrium, or frozen from a station on;
// every station is found from an estimate of ln(pc/p) taken from its area ratio and Newton
// corrections on ln(pc/p) until its mass flux matches the throat's. Before a run is
// reported its stations are judged as one flow (engine/flow/station_flow.h); where they are
// not, they are solved again by bracketing, and failing that the run fails. A run of a grain
// balances the chamber against the burn law at every point of the burn; the optimisations
// size a nozzle for a target and let the motor on that nozzle judge it.
//
// Which file holds which step (grain_burn.cpp and those below it are in engine/motor/):
//   ode_stations.cpp        a station, the throat, the throat and exit a grain needs
//   ode_runs.cpp            the runs at a chamber or injector pressure, the station sweep
//   ode_outputs.cpp         the chamber's and the stations' output figures
//   ode_judgement.cpp       the judgement of a run's or a burn point's stations as one flow
//   ode_bracketed.cpp       the throat and stations solved again by bracketing
//   grain_burn.cpp          the grain run over the burn-back curve; the run's burn law
//   motor_balance.cpp       the chamber balance at one burn point (ChamberWalk)
//   ode_optimisation.cpp    the optimisation members and the start every sizing shares
//   pressure_sizing.cpp     the chamber-pressure target
//   burn_time_search.cpp    the combustion-time target over every throat (BurnTimeSearch)
//   performance_search.cpp  the largest thrust, total or specific impulse (PerformanceSearch)
//   sizing_verdict.cpp      the motor's verdict on a sized nozzle (MotorJudge)
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/chemistry/mixture.h"
#include "engine/flow/burn_law.h"
#include "engine/flow/rocket_variables.h"
#include "engine/flow/sizing_verdict.h"

// First estimate of ln(pc/p) at a subsonic station of area ratio A/At, from the
// throat's ln(pc/pt); 10 % lower close to the throat (A/At below 1.09).
double subsonicPressureEstimate(double lnThroatPressureRatio, double areaRatio);

class ODE {
public:
    std::shared_ptr<Mixture> mixture;
    std::shared_ptr<RocketVariables> rocket;
    uint32_t frozenIndex = 0; // stations after it are frozen; the last station means no freezing
    bool transport = false;
    bool writeOutputs = true;
    bool heatTransfer = false;
    double lnPressureRatio = 0.0; // ln(pc/pt) of the latest throat solution
    double burnCoefficient = 0.0; // burn-law a of the latest lookup
    double burnExponent = 0.0; // burn-law n of the latest lookup
    // Set when the last run member ended without a usable result: a failed chamber
    // solve, or inputs refused because they cannot give a meaningful flow.
    bool failed = false;
    // The station sweep of a run at a given pressure stops at the abort (the run then
    // fails): set for the equilibrium start of a kinetic run, which its abort must end
    // too, whereas an equilibrium run of the user's finishes and is discarded.
    bool sweepStopsAtAbort = false;

    // Frozen from station frozenIndex on.
    ODE(std::shared_ptr<Mixture> mixture, std::shared_ptr<RocketVariables> rocket, uint32_t frozenIndex, bool transport,
        bool heatTransfer);
    // Equilibrium all the way (frozenIndex = last station).
    ODE(std::shared_ptr<Mixture> mixture, std::shared_ptr<RocketVariables> rocket, bool transport, bool heatTransfer);
    // The same, with the per-station outputs switched by writeOutputs.
    ODE(bool writeOutputs, std::shared_ptr<Mixture> mixture, std::shared_ptr<RocketVariables> rocket, bool transport,
        bool heatTransfer);

    // Station building blocks.
    // Solves station j; false only when an equilibrium solve failed.
    bool solveStation(unsigned j, bool frozen);
    // One pass of the throat iteration; true means stop iterating (converged, or the
    // equilibrium failed: see throatFailed).
    bool solveThroat(bool frozen);
    // Up to MAX_ITER_THROAT passes from the current throat state (ODE00 at the limit);
    // false when the throat equilibrium failed.
    bool throatIteration(bool frozen);
    // Throat start from the chamber: pt = pc/((1 + gc)/2)^(gc/(gc - 1)), Tt = chamberT.
    void throatStart(double chamberPressure);
    // Throat (and with adaptExit the exit) a grain needs at targetPressure by the record's
    // burn law; the mixture holds the chamber solution at that pressure. False when the
    // throat or the exit could not be solved or the burn law has no interval for the
    // pressure: sizingFailure says which.
    bool sizeThroat();
    // The first half of sizeThroat: the chamber's properties from the mixture's chamber
    // solution and the equilibrium throat at chamber pressure P [Pa]; false when it
    // failed.
    bool solveSizingThroat(double P);
    // Exit area of an expansion to ambientPressure into area[e]; false when the
    // equilibrium fails or the ambient pressure is not positive.
    bool adaptedExitStation();
    // The record's burn-law coefficients at pressure P into burnCoefficient/burnExponent
    // (V00/V01 outside the range); false when there is no interval or P falls in a gap.
    bool burnLawLookup(double P);
    // Frozen temperature at pressure P for station k with the mixture's composition.
    void frozenTemperature(unsigned k, double P);
    // u, a, gamma and rho of station k from the mixture's current state.
    void stationState(unsigned k);
    // Station k's state at its present pressure p[k]: the frozen temperature, or the
    // equilibrium with its properties, then stationState; false when the equilibrium
    // fails.
    bool stateAtPressure(unsigned k, bool frozen);

    // Runs.
    void calculateIAC();
    void calculateIACGrain();
    void calculateFAC();
    void calculateFACGrain();

    // Optimisations; true when a result was found: the verdict below was met.
    bool optimizeForPressure();
    bool optimizeForBurnTime();
    bool optimizeForPerformance();
    // The same sizings with their verdicts. Each sizes the nozzle for the record's target,
    // then judges it by the motor: the grain run on the sized nozzle from ignition (the
    // grain of the reference area burning alone when the record holds no burn-back curve).
    // The pressure target finishes whatever the abort byte says; the others stop at it.
    SizingVerdict sizeForPressure();
    SizingVerdict sizeForBurnTime();
    SizingVerdict sizeForPerformance();

    // Outputs.
    void stationOutputs(unsigned j, bool frozen);
    void chamberOutputs();

    // Set by solveThroat when its equilibrium solve failed.
    bool throatFailed = false;
    // The condensed products per volume of gas [kg/m^3] of the chamber the latest
    // solveSizingThroat sized a throat for (a grain run judges each balance's by it).
    double sizedChamberCondensed = 0.0;

    // The judgement of the finished run's stations (judgeStationFlow); stations that
    // form no flow, that miss it by more than the solve's tolerance
    // (flow::stationSolveTolerance), or whose equilibrium failed in the sweep (which set
    // `failed`), are solved again by bracketing (solveStationsPrecisely) and judged again.
    // True when the new solves form one flow (`failed` cleared; the species codes those of
    // the new solves, `speciesCodes` being flagsSP before the sweep; the sweep's ODE codes
    // kept, and ODE01 for a station whose equilibrium it did not find), or when they do
    // not but the sweep was within the judgement (the sweep and its codes put back);
    // otherwise the run has failed, with ODE10 raised and the fault in flowFault.
    bool judgeFlow(uint32_t speciesCodes, bool infiniteArea);
    // The same for burn point i of a grain run at chamber pressure pc: its throat, and
    // with `nozzle` the stations solved at the point (the exit, and the freezing station).
    bool burnPointFlows(std::size_t i, double pc, bool nozzle);

private:
    void construct();
    // The stations of a run whose flow the judgement refused, solved again by bracketing
    // with equilibria converged closer (ode_bracketed.cpp): the chamber of an
    // infinite-area combustor, the sonic point of the throat, then every station's flux
    // balance in sweep order, with their outputs; a flow that freezes ahead of the throat
    // keeps the throat and freezing station of its frozen-throat balance. False when a
    // station found no bracket or an equilibrium failed.
    bool solveStationsPrecisely(bool infiniteArea);
    // For an infinite-area run that freezes ahead of the throat where those solves leave
    // no flow: the chamber, the equilibrium throat and the frozen-throat balance solved
    // again with equilibria converged closer, then the stations by bracketing against
    // them. A freezing station near the chamber barely moves: its velocity comes from an
    // enthalpy difference a millionth of the enthalpy, which the balance's own solves
    // leave a thousandth off in mass flux. False as solveStationsPrecisely.
    bool solveFrozenBalancePrecisely();
    // Whether the stations around a frozen throat solve the freezing station again when it
    // is the first station: after the sweep its entrance state is kept, after a new
    // balance it is solved with the rest.
    enum class EntranceFreezing { Kept, SolvedAgain };
    // The stations of a flow that freezes at station f ahead of the throat, by bracketing
    // around the throat and the freezing station its frozen-throat balance placed; the
    // freezing station and the throat take the composition the frozen stations carry.
    bool bracketAroundFrozenThroat(unsigned f, EntranceFreezing entrance, bool& solveFailed);
    // Station j by bracketing ln(pc/p) on its side of the throat; false when no bracket
    // was found or the miss stays above flow::stationSolveTolerance (the station is then
    // put back as it was), or an equilibrium failed (`solveFailed`).
    bool bracketStation(unsigned j, bool frozen, bool& solveFailed);
    // Station j at an invariant point, where its bracket closed on a jump of the flux:
    // the ends (ln(pc/p), ln T and the state the search held there with its figures,
    // null: none) share
    // one temperature and pressure but not their condensed sets, and the station is the
    // mix of the two that passes `target` kg/(m^2 s). False when the ends are no such
    // pair or the flux asked for lies outside theirs.
    // The figures of an end's state: K, J/kg, m^3/kg, m/s, -, J/(kg K), J/(kg K).
    struct EndFigures {
        double T = 0.0, h = 0.0, volume = 0.0, soundSpeed = 0.0, gamma = 0.0, cp = 0.0, cv = 0.0;
    };
    struct PlateauEnd {
        double y, lnT;
        const Mixture::EquilibriumStart* start;
        EndFigures figures;
    };
    bool blendAcrossPlateau(unsigned j, const PlateauEnd& endA, const PlateauEnd& endB, double target);
    // The throat's sonic point (Mach 1 on the model's sound speed) by bracketing
    // ln(pc/p) from the throat's present state; false when none was found within
    // flow::throatMachTolerance or an equilibrium failed there.
    bool sonicThroat(bool frozen);
    // sonicThroat with equilibria converged closer, for throat passes that did not
    // settle; false (the passes' throat and the mixture's state put back) when it finds
    // no sonic point either.
    bool bracketThroat(bool frozen);
    // Set when the latest throat solve found the throat at a phase change.
    std::optional<PhaseChangeThroat> throatPhaseChange;
    // The station a flow that freezes ahead of the throat is sonic at when no frozen
    // throat can choke (frozenThroatBalance): the freezing station. Cleared where a run
    // solves its throat (throatAndFreezing).
    bool sonicAtFreezingStation = false;
    unsigned sonicStation() const;
    // The model's sound speed at the sonic station as the station outputs found it
    // (ONLY_FROZ then records the frozen one); NaN before.
    double sonicSoundSpeed = std::numeric_limits<double>::quiet_NaN();
    // Records a fault of the stations: ODE10, failed, the record's flowFault.
    void flowFailed(const StationFlowFault& fault);
    // The first station of the sweep whose equilibrium failed (-1: none), and the state
    // its solve ended on, for the fault that names it.
    int failedStation = -1;
    StationFlowFault failedStationState;
    void noteStationFailure(unsigned j);
    // The user asked the running calculation to stop (the process-wide abort byte), and
    // this solver listens to it.
    bool abortRequested() const;
    bool listensToAbort = true;

    // ---- Stations and runs (ode_stations.cpp, ode_runs.cpp) ----
    // What the throat solve of a run leaves of the freezing station to the stations
    // ahead of the throat.
    enum class FreezingStation {
        Failed, // an equilibrium of the throat or of the freezing station failed
        Solve, // solved again by its flux balance, like the other stations
        // Placed by the bracketed balance: it keeps that pressure (Newton on its flux
        // balance would crawl there, next to the station's largest flux).
        Held,
    };
    // Why the last sizing of a throat or an exit wrote none.
    enum class SizingFailure {
        None,
        Equilibrium, // the throat's equilibrium failed
        BurnLaw, // the target pressure lies in a gap of the burn law
        Exit, // the adapted exit's equilibrium failed, or its area is not above 0
        ExitUnbounded, // the exit adapted to the ambient pressure has no finite area
        ExitBeyondData, // the gas expanded to the ambient pressure is colder than the species data
    };
    SizingFailure sizingFailure = SizingFailure::None;
    // The exit of the throat sizeThroat sizes: the contour's as it stands, or the one
    // adapted to ambientPressure. By the run's burn law, read when the run started.
    enum class SizedExit { Contour, Adapted };
    bool sizeThroat(SizedExit exit);
    // The throat area [m^2] that passes the gas the reference area (combustionArea) makes
    // at chamber pressure P [Pa] by the law r = a P^n, with the throat state solved at P.
    double throatPassing(double a, double n, double P) const;
    // The exit of an expansion to ambientPressure from the throat state for a throat of
    // area `throat` [m^2] (the flow it passes is rho_t u_t throat), into area[e].
    SizingFailure adaptExit(double throat);

    // The common station sweep that ends every run; false when the run must end.
    bool stationSweep(FreezingStation freezing);
    // Frozen-throat procedure for a flow frozen upstream of the throat; false when it did
    // not settle (ODE03) or an equilibrium of the freezing station failed.
    bool frozenThroatProcedure(bool finiteArea);
    // The same balance by bracketing the freezing station's pressure between its
    // equilibrium solution and the equilibrium throat (which the throat holds on entry).
    // Where no state at the station lets the frozen flow choke at the throat, the station
    // takes the equilibrium sonic state and the throat stays frozen-subsonic. Solve when
    // the bracket did not settle (ODE03).
    FreezingStation frozenThroatBalance(bool finiteArea);
    // Equilibrium throat iteration from the current throat state, lnPressureRatio from
    // it, then the frozen-throat procedure when the flow freezes upstream of the throat,
    // and the bracketed balance when the procedure does not settle.
    FreezingStation throatAndFreezing(bool finiteArea);
    // Station j ahead of the freezing point, in equilibrium: solved, or at its held pressure.
    bool solveUpstreamStation(unsigned j, FreezingStation freezing);
    // Stations, areas, throat index and station vectors that a run can work on.
    bool usableNozzle() const;
    // Opens a run: clears the last run's failure, or marks this one failed, raises the
    // nozzle code L08 and returns false when the contour cannot carry a run.
    bool startRun();
    // The chamber (h,p) solve at pc from `start` when there is one (falling back to the
    // initial estimate when that fails), else from the initial estimate; `start` then
    // holds the converged state, or is emptied when the solve failed.
    bool solveChamber(double pc, std::optional<Mixture::EquilibriumStart>& start);

    // ---- The run's burn law (grain_burn.cpp) ----
    // Read from the record when a run that burns a grain or sizes a nozzle starts; the
    // record's vectors do not change during the run.
    BurnLaw law;
    void readBurnLaw();
    // burnLawLookup on the run's law.
    bool lookUpRate(double P);
    // A burn law that can produce gas and balance a chamber: positive density, and the
    // run's law usable (BurnLaw::usable).
    bool burnLawUsable() const;

    // ---- The grain run (grain_burn.cpp, motor_balance.cpp) ----
    // Burn-back points a grain run can use (min of burnPoints and the curve lengths).
    std::size_t usableBurnPoints() const;
    // What the chamber-pressure search found at one burn point.
    enum class BurnPoint {
        Burning, // balanced above the pressure at which the burn ends
        BurntOut, // no gas worth a chamber: negligible area, or a balance at or below it
        Unbalanced, // real burning area, and no balance found (V02)
        Failed, // the chamber equilibrium failed: the run ends
        Aborted,
    };
    // The law a burning chamber holds: its pressure and the piece of the law it burns by,
    // which inside a gap between two intervals is the one it came from.
    struct Held {
        double pressure = 0.0; // Pa
        std::size_t piece = 0;
    };
    // The points of a grain burn that burnt and those that found no balance; completed
    // when every point was searched (no abort, no failed chamber, inputs usable), aborted
    // when the byte stopped it. `held` has the balance of every burning point.
    struct BurnCount {
        std::size_t burning = 0;
        std::size_t unbalanced = 0;
        bool completed = false;
        bool aborted = false;
        std::vector<std::optional<Held>> held;
        std::vector<BurnPoint> status; // what each point's search found (BurntOut: no burning area)
    };
    // What a grain run writes at each burning point: the balance alone (chamber pressure,
    // burn rate and time), or with the figures of its nozzle (chamber temperature, mass
    // flow, thrust, specific impulse, c* and CE, from the throat and exit solved there).
    enum class BurnOutputs { Balance, Nozzle };
    // The grain run on the contour as it stands (the optimisations change its throat
    // between their inner runs); calculateIACGrain checks the contour first. Its first
    // chamber starts from `lastChamber` when that holds a state (an optimisation hands on
    // the last chamber of its search), and `lastChamber` leaves with the run's last one.
    // `failed` tells of this burn alone: set when its inputs were refused (V02: no usable
    // burn law, burning areas below 0 or not numbers), a chamber failed or no point burnt,
    // clear otherwise; the count tells the rest.
    BurnCount grainBurn(std::optional<Mixture::EquilibriumStart>& lastChamber, BurnOutputs outputs);
    // The figures of burn point i balanced at pc, from its throat and exit.
    void burnPointFigures(std::size_t i, double pc);
    // The thrust [N] of the contour at chamber pressure pc, its throat state solved there:
    // the exit (and freezing station) solved, the ambient pressure behind the exit.
    double nozzleThrust(double pc);
    // The thrust of the contour into vacuum at chamber pressure pc, the chamber and throat
    // solved there from `lastChamber`; false when a solve failed or it is not above 0.
    bool vacuumThrustAt(double pc, std::optional<Mixture::EquilibriumStart>& lastChamber, double& thrust);
    // The pressure at which a grain's burn ends [Pa]: the chamber would fall to the
    // ambient pressure (and never below the lowest pressure of a real chamber).
    double burnoutPressure() const;
    struct Balance {
        BurnPoint point = BurnPoint::Unbalanced;
        double pressure = 0.0; // Pa
        double rate = 0.0; // burn rate of the balanced point, m/s
        std::size_t piece = 0; // the piece of the law the chamber holds there
    };
    // The balance a motor's chamber reaches from `from` (the last point's balance; none
    // at ignition and after a burnout, when it fills from the burnout pressure) for the
    // burning area `burningArea` on the contour's throat: it moves the way the gas surplus
    // drives it and stops at the first balance, in a piece of the law or at a limit where
    // the burn rate steps down (the rate there is the one that passes the nozzle). The
    // mixture and throat are left at the balanced pressure, and the record's chamber
    // pressure with them. A law without pieces balances nowhere.
    Balance motorBalance(double burningArea, std::optional<Held> from,
                         std::optional<Mixture::EquilibriumStart>& lastChamber);
    class ChamberWalk;
    // What burning point i writes of its balance: its chamber pressure and burn rate, with
    // the codes of a pressure outside the law, and with Nozzle outputs its nozzle's figures
    // (burnPointFigures); false when the abort byte stopped the run there.
    bool writeBurningPoint(std::size_t i, const Balance& balance, BurnOutputs outputs);
    // While set, the grain runs balance their chambers on this table instead of solving
    // them (the combustion-time search's model runs).
    class ThroatFluxTable* fluxModel = nullptr;
    // The chamber solve at p and the throat mass flux rho_t u_t there.
    bool solveThroatFlux(double p, std::optional<Mixture::EquilibriumStart>& lastChamber, double& flux);

    // ---- The sizings (ode_optimisation.cpp and the file of each target) ----
    enum class SizingTarget { Pressure, BurnTime, Performance };
    // The start every sizing shares: false when the record cannot be sized for the target
    // (a contour no run can use, for a combustion time also no burn-back curve, law or
    // time; OPT01 for the searches), or its burn law makes no gas or has no stable
    // balance to judge a motor by (V02).
    bool sizingInputsUsable(SizingTarget target);
    // What a sizing's failure says (an exit with no finite area, a target in a gap of the
    // law, or a failed solve).
    static SizingVerdict sizingStopped(SizingFailure failure);
    // The same after adaptExit failed, with the expansion's ambient pressure and exit
    // temperature where the gas left the species data.
    SizingVerdict exitStopped(SizingFailure failure) const;
    // A pressure target between two intervals of the law: judged by the motors whose
    // throats pass the gas of either interval's law at the target.
    SizingVerdict sizeInLawGap();
    // A pressure target the motor of its own throat misses: the throats that put the
    // chamber on a limit of the law within the target's tolerance, judged by the motor;
    // the first met, else `missed`.
    SizingVerdict sizeNearLimits(SizingVerdict missed);
    // How far [relative, as |ln(p/P)|] a motor's chamber may lie from a target pressure P
    // [Pa] and meet it: the balance is found to PRES_TOL in the gas surplus, about
    // PRES_TOL/(1 - n) in pressure, n the exponent of the law at P; twice that.
    double targetPressureTolerance(double P) const;
    class BurnTimeSearch;
    class PerformanceSearch;
    // The verdict of the motor on the nozzle a sizing wrote: throatArea, exitArea. The
    // record's reference area (combustionArea) is the one the throat was sized for. The
    // motor is this solver on its own copy of the record, so the sizing's record keeps
    // what the sizing wrote.
    SizingVerdict judgeSizedMotor(SizingTarget target) const;
    class MotorJudge;
    // Why a grain burn is no result, and over which share of the web, into the verdict.
    void describeBurnFault(const BurnCount& burn, SizingVerdict& verdict) const;
};
