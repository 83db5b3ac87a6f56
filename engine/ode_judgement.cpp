// The judgement of an equilibrium or frozen run's stations before the run is reported:
// at a given pressure every station, in a grain run the stations solved at each burn
// point.
#include <cmath>

#include "core/flags.h"
#include "engine/ode.h"
#include "engine/station_flow.h"

unsigned ODE::sonicStation() const
{
    return sonicAtFreezingStation ? frozenIndex : rocket->throatIndex;
}

void ODE::flowFailed(const StationFlowFault& fault)
{
    recordFlowFault(*rocket, fault);
    failed = true;
}

bool ODE::judgeFlow(uint32_t speciesCodes, bool infiniteArea)
{
    auto judge = [&] {
        FlowRules rules;
        rules.sonicStation = sonicStation();
        rules.sonicSoundSpeed = sonicSoundSpeed;
        if (rules.sonicStation == rocket->throatIndex)
            rules.sonicPhaseChange = throatPhaseChange;
        return judgeStationFlow(*rocket, rules);
    };
    StationFlowFault fault = judge();
    if (!fault.any())
        return true; // (a station whose equilibrium failed keeps `failed` and its SP10)
    // The stations are solved again. The codes of the sweep's solves (the limits they
    // reached, the equilibria that failed there) are given up for those of the new
    // solves when these find the flow; otherwise they stay, and the new ones go.
    const uint32_t limits = code::ODE00 | code::ODE01 | code::ODE02;
    const uint32_t odeSwept = flagsODE.load(), spSwept = flagsSP.load();
    clearFlag(flagsODE, limits);
    flagsSP.store(speciesCodes);
    if (solveStationsPrecisely(infiniteArea)) {
        const StationFlowFault again = judge();
        if (!again.any()) {
            failed = false;
            return true;
        }
        fault = again;
    }
    flagsSP.store(spSwept);
    flagsODE.store(odeSwept);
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
