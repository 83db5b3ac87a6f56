// The judgement of an equilibrium or frozen run's stations before the run is reported:
// at a given pressure every station, in a grain run the stations solved at each burn
// point.
#include <cmath>

#include "core/flags.h"
#include "engine/flow/ode.h"
#include "engine/flow/station_flow.h"

unsigned ODE::sonicStation() const
{
    return sonicAtFreezingStation ? frozenIndex : rocket->throatIndex;
}

void ODE::flowFailed(const StationFlowFault& fault)
{
    StationFlowFault named = fault;
    if (failedStation >= 0 && static_cast<unsigned>(failedStation) == fault.station && fault.burnPoint < 0) {
        named.equilibriumFailed = true;
        named.failedPressure = failedStationState.failedPressure;
        named.failedTemperature = failedStationState.failedTemperature;
        named.failedCondensed = failedStationState.failedCondensed;
    }
    recordFlowFault(*rocket, named);
    failed = true;
}

void ODE::noteStationFailure(unsigned j)
{
    if (failedStation >= 0)
        return;
    const Mixture::EquilibriumFailure& f = mixture->lastFailure;
    failedStation = static_cast<int>(j);
    failedStationState.failedPressure = rocket->p[j];
    failedStationState.failedTemperature = f.temperature;
    failedStationState.failedCondensed = f.condensed;
}

bool ODE::judgeFlow(uint32_t speciesCodes, bool infiniteArea)
{
    auto judge = [&](double tolerance, double machTolerance) {
        FlowRules rules;
        rules.sonicStation = sonicStation();
        rules.sonicSoundSpeed = sonicSoundSpeed;
        if (rules.sonicStation == rocket->throatIndex)
            rules.sonicPhaseChange = throatPhaseChange;
        rules.massFlowTolerance = tolerance;
        rules.machTolerance = machTolerance;
        return judgeStationFlow(*rocket, rules);
    };
    const StationFlowFault fault = judge(flow::massFlowTolerance, flow::throatMachTolerance);
    // Stations that form the flow to the solve's tolerance, every one of whose equilibria
    // was found, stand as the sweep left them.
    const bool close = !judge(flow::stationSolveTolerance, flow::stationSolveTolerance).any();
    if (!fault.any() && close && !failed)
        return true;
    // Otherwise they are solved again, and the sweep is kept to fall back on: the new
    // solves replace it when they form the flow; if they do not, a sweep within the
    // judgement stands (with its codes), and any other is no flow.
    const RocketVariables swept = *rocket;
    const Mixture sweptMixture = *mixture;
    const uint32_t odeSwept = flagsODE.load(), spSwept = flagsSP.load();
    const bool sweptFailed = failed;
    // The species codes of the sweep's stations describe states the new solves replace:
    // the run shows those of the states it reports. The sweep's iteration limits stay,
    // for the solves did reach them, and a station whose equilibrium the sweep did not
    // find leaves ODE01 in place of its SP10 (which would call the result unconverged):
    // either way the run tells that stations were solved again.
    // One way of solving the stations again: kept when it forms the flow, else the sweep
    // is put back.
    const auto flowsWhenSolvedAgain = [&](const auto& solveAgain) {
        flagsSP.store(speciesCodes);
        if (solveAgain() && !judge(flow::massFlowTolerance, flow::throatMachTolerance).any()) {
            failed = false;
            if (sweptFailed)
                raiseFlag(flagsODE, code::ODE01);
            return true;
        }
        *rocket = swept;
        *mixture = sweptMixture;
        flagsSP.store(spSwept);
        flagsODE.store(odeSwept);
        return false;
    };
    if (flowsWhenSolvedAgain([&] { return solveStationsPrecisely(infiniteArea); }))
        return true;
    if (fault.any() && infiniteArea && frozenIndex < rocket->throatIndex
        && flowsWhenSolvedAgain([&] { return solveFrozenBalancePrecisely(); }))
        return true;
    if (!fault.any())
        return true; // (a station whose equilibrium failed keeps `failed` and its SP10)
    flowFailed(fault);
    return false;
}

bool ODE::burnPointFlows(std::size_t i, double pc, bool nozzle)
{
    const RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned e = rv.stationCount - 1;
    // The throat of every point; the exit (and a freezing station after the throat)
    // where the point's nozzle was solved. Only the throat and these are solved per point.
    std::vector<unsigned> stations{t};
    if (nozzle) {
        if (frozenIndex > t && frozenIndex < e)
            stations.push_back(frozenIndex);
        stations.push_back(e);
    }
    FlowRules rules;
    rules.sonicStation = t;
    rules.sonicPhaseChange = throatPhaseChange;
    rules.stationStates = false;
    StationFlowFault fault = judgeStationFlow(rv, rules, &stations);
    if (!fault.any())
        return true;
    fault.burnPoint = static_cast<int>(i);
    fault.chamberPressure = pc;
    flowFailed(fault);
    return false;
}
