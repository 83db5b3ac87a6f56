/*
 * Checks a solved nozzle run against the rules of one steady flow, and helps measure condensed
 * products. judgeStationFlow first checks the sonic station, then each chosen station's mass flow,
 * entropy and total enthalpy in that order. A local helper keeps the details of the first failure
 * and counts the later ones. recordFlowFault stores a fault and raises ODE10 together.
 */
#include "engine/flow/station_flow.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/flags.h"
#include "core/physical_limits.h"
#include "engine/chemistry/mixture.h"
#include "engine/chemistry/species.h"
#include "engine/flow/rocket_variables.h"

namespace {

bool within(double value, double expected, double tolerance)
{
    // A NaN value or expected figure makes this false, so a NaN figure always fails its check.
    return std::fabs(value - expected) <= tolerance; // false for NaN
}

} // namespace

StationFlowFault judgeStationFlow(const RocketVariables& rv, const FlowRules& rules,
                                  const std::vector<unsigned>* stations)
{
    StationFlowFault fault;
    fault.kinetic = !rules.isentropic;
    const unsigned n = rv.stationCount;
    const unsigned t = rv.throatIndex;
    fault.stationCount = n;
    fault.throatIndex = t;
    // A record too short to judge returns a fault with figure None, which reads as no fault.
    if (t >= n || rv.area.size() < n || rv.rho.size() < n || rv.u.size() < n)
        return fault;
    const double throatArea = rv.area[t];
    // Every call adds one to failingStations, but only the first call fills the figure, station,
    // position, area ratio and value.
    auto name = [&](unsigned k, StationFlowFault::Figure figure, double value) {
        if (fault.failingStations++ > 0)
            return;
        fault.figure = figure;
        fault.station = k;
        fault.x = k < rv.x.size() ? rv.x[k] : 0.0;
        fault.areaRatio = rv.area[k] / throatArea;
        fault.value = value;
    };

    // The sonic station first: every other station is judged against the throat's flow.
    if (rules.isentropic && rules.sonicStation < n && rv.soundSpeed.size() >= n) {
        const unsigned k = rules.sonicStation;
        // A NaN sonic sound speed in the rules means the record's own sound speed is used.
        const double a = std::isnan(rules.sonicSoundSpeed) ? rv.soundSpeed[k] : rules.sonicSoundSpeed;
        const double mach = rv.u[k] / a;
        const std::optional<PhaseChangeThroat>& kink = rules.sonicPhaseChange;
        const double tolerance = rules.machTolerance;
        // At a phase change the two Mach numbers only need to bracket 1. With a tolerance of 1e-3,
        // a machBefore of 0.9995 and a machAfter of 1.3 count as sonic.
        const bool sonic = kink ? kink->machBefore <= 1.0 + tolerance && kink->machAfter >= 1.0 - tolerance
                                : within(mach, 1.0, tolerance);
        if (!sonic)
            name(k, StationFlowFault::Figure::ThroatMach, mach);
    }

    // A throat flow that is zero, negative or NaN fails every judged station's mass-flow check.
    const double throatFlow = rv.rho[t] * rv.u[t] * throatArea;
    std::vector<unsigned> all;
    // With no station list given, stations 0 to n-1 are judged in order from the entrance.
    if (!stations) {
        all.resize(n);
        std::iota(all.begin(), all.end(), 0u);
        stations = &all;
    }
    const bool states
            = rules.isentropic && rules.stationStates && rv.h.size() >= n && rv.s.size() >= n && rv.cp.size() >= n;
    // The heat capacity the tolerances are shares of: the chamber's or the station's,
    // whichever is larger (a station held at a phase transition keeps no cp of its own),
    // and never below the chamber gas's R/M.
    auto heatCapacity = [&](unsigned k) {
        // A chamberCp of 2000 and a station cp of 0 give 2000 here, unless R/M is larger, so the
        // entropy tolerance is 2 J/(kg K).
        return std::max({std::fabs(rv.chamberCp), std::fabs(rv.cp[k]), R_UNIVERSAL / rv.chamberMW});
    };
    for (unsigned k : *stations) {
        if (k >= n)
            continue;
        // A station with rho 2, u 500 and area 1e-3, and a throat flow of 1.0, gives a share of
        // exactly 1.
        const double share = rv.rho[k] * rv.u[k] * rv.area[k] / throatFlow;
        if (!(throatFlow > 0.0) || !within(share, 1.0, rules.massFlowTolerance)) {
            // Worst-miss tracking only replaces the station when the first fault was itself a
            // mass-flow one. Otherwise name only counts the failure. The figure and the first
            // fault's expected value stay as they are.
            const bool worse = fault.figure == StationFlowFault::Figure::MassFlow
                    && !(std::fabs(share - 1.0) <= std::fabs(fault.value - 1.0));
            if (rules.nameWorstMassFlow && worse) {
                fault.station = k;
                fault.x = k < rv.x.size() ? rv.x[k] : 0.0;
                fault.areaRatio = rv.area[k] / throatArea;
                fault.value = share;
                ++fault.failingStations;
            } else {
                name(k, StationFlowFault::Figure::MassFlow, share);
            }
            // A station that misses the mass flow is not checked further, so it counts once.
            continue;
        }
        if (!states)
            continue;
        const double cp = heatCapacity(k);
        if (!within(rv.s[k], rv.chamberS, flow::stateTolerance * cp)) {
            name(k, StationFlowFault::Figure::Entropy, rv.s[k]);
            // The count is 1 only when this call filled the fault, so expected belongs to the
            // named station.
            if (fault.failingStations == 1)
                fault.expected = rv.chamberS;
            continue;
        }
        const double total = rv.h[k] + 0.5 * rv.u[k] * rv.u[k];
        // With cp 2000 and a chamber temperature of 3000 K, h + u^2/2 may miss chamberH by 6000
        // J/kg.
        if (!within(total, rv.chamberH, flow::stateTolerance * cp * rv.chamberT)) {
            name(k, StationFlowFault::Figure::TotalEnthalpy, total);
            if (fault.failingStations == 1)
                fault.expected = rv.chamberH;
        }
    }
    return fault;
}

void recordFlowFault(RocketVariables& rv, const StationFlowFault& fault)
{
    rv.flowFault = fault;
    raiseFlag(flagsODE, code::ODE10);
}

double condensedMassPerGasVolume(const Mixture& m)
{
    // kmol/kg times kg/kmol: the condensed share of a kilogram of products.
    double condensed = 0.0;
    // Species from nGas up to nSpecies are the condensed ones. The bound on species.size() keeps
    // the index inside the vector. Moles per kilogram times molar mass gives the condensed
    // kilograms per kilogram of products.
    for (std::size_t j = m.nGas; j < m.species.size() && j < m.nSpecies; ++j)
        condensed += m.species[j]->moles * m.species[j]->molarMass;
    return m.density * condensed;
}

void judgeCondensedVolume(double kgPerCubicMetre)
{
    // The condensed-volume flag is raised with the figure only when the physical limits say it is
    // not negligible.
    if (!physical::condensedVolumeNegligible(kgPerCubicMetre))
        raiseCondensedVolume(kgPerCubicMetre);
}
