#pragma once
// Whether the stations of a nozzle-flow run form one flow. Every station of a steady
// one-dimensional flow carries the throat's mass flow rho u A; a flow in equilibrium or
// of frozen composition is sonic at its throat (on the model's own sound speed) and keeps
// the chamber's entropy and total enthalpy h + u^2/2 at every station. A run whose
// stations break one of these rules describes no flow of its nozzle, whatever its
// solvers reported: it is judged here before it is reported, and the fault names the
// station and the figure.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

class Mixture;
class RocketVariables;

namespace flow {
// Every station carries the throat's mass flow within this share of it.
constexpr double massFlowTolerance = 1e-3;
// |M - 1| at the sonic station of an equilibrium or frozen flow.
constexpr double throatMachTolerance = 1e-3;
// A Mach number sonic within that tolerance (false for NaN).
inline bool sonic(double mach)
{
    return std::fabs(mach - 1.0) <= throatMachTolerance;
}
// An equilibrium or frozen station lies on the chamber's isentrope: its entropy within
// this share of cp (the temperature it stands for within 0.1 %), and h + u^2/2 within
// this share of cp times the chamber temperature (cp the chamber's or the station's,
// whichever is larger).
constexpr double stateTolerance = 1e-3;
// The miss beyond which the stations of a run at a given pressure are taken up again by
// bracketing, which solves each to it: a station's mass flow off the throat's by this
// share, or the throat's Mach number off 1 by as much. A tenth of the judgement's
// tolerances; the Newton solves of a gas flow meet it with room to spare, those of a
// chamber almost wholly condensed not always (their flux rises and falls within a
// fraction of a percent of ln p near the throat).
constexpr double stationSolveTolerance = 1e-4;
} // namespace flow

// The first break of the rules, in the order throat, then stations from the entrance
// (with FlowRules::nameWorstMassFlow, the station that misses the mass flow most).
struct StationFlowFault {
    enum class Figure : uint8_t {
        None,
        ThroatMach, // the sonic station is not sonic
        MassFlow, // a station does not carry the throat's mass flow (or carries none that is a number)
        Entropy, // a station's entropy is not the chamber's
        TotalEnthalpy, // a station's h + u^2/2 is not the chamber's
    };
    Figure figure = Figure::None;
    bool kinetic = false; // the run was a finite-rate (kinetic) flow
    unsigned station = 0; // index among the record's stations
    unsigned stationCount = 0;
    unsigned throatIndex = 0;
    double x = 0.0; // m
    double areaRatio = 0.0; // A/At
    // ThroatMach: the Mach number; MassFlow: the station's mass flow over the throat's;
    // Entropy: J/(kg K) of the station; TotalEnthalpy: J/kg of the station.
    double value = std::numeric_limits<double>::quiet_NaN();
    double expected = std::numeric_limits<double>::quiet_NaN(); // the chamber's entropy or total enthalpy
    unsigned failingStations = 0; // stations that break a rule
    // A grain run: the burn point (from 0) and its chamber pressure [Pa]; -1 otherwise.
    int burnPoint = -1;
    double chamberPressure = 0.0;
    // The station's equilibrium found no state (its solve failed, SP10): the pressure it
    // was solved at [Pa], the temperature its last iterate reached [K] and the condensed
    // products it then held.
    bool equilibriumFailed = false;
    double failedPressure = 0.0, failedTemperature = 0.0;
    std::vector<std::string> failedCondensed;
    bool any() const { return figure != Figure::None; }
};

// A sonic station where a condensed product appears: the isentrope's sound speed drops
// there at once and its Mach number jumps across 1, from machBefore on the chamber's side
// to machAfter past it. The flux of the isentrope peaks at that kink, so a flow chokes
// there with no state of Mach 1.
struct PhaseChangeThroat {
    double machBefore = 0.0;
    double machAfter = 0.0;
};

// What the record alone cannot tell the judgement.
struct FlowRules {
    bool isentropic = true; // equilibrium or frozen flow; false: finite-rate flow
    // The station the flow is sonic at (the throat, or the freezing station of a flow
    // that freezes ahead of the throat where no frozen throat can choke) and the model's
    // sound speed there when the record shows another (the frozen one, with ONLY_FROZ).
    unsigned sonicStation = 0;
    double sonicSoundSpeed = std::numeric_limits<double>::quiet_NaN();
    // Set when the sonic station lies at a phase change: it is sonic when the Mach
    // numbers of its two sides bracket 1.
    std::optional<PhaseChangeThroat> sonicPhaseChange;
    // The record holds h and s of the stations (the station outputs were written).
    bool stationStates = true;
    // A mass-flow fault names the station that misses the throat's mass flow most,
    // instead of the first one (a finite-rate flow, whose misses all come from one
    // iteration and whose worst says most about where it failed).
    bool nameWorstMassFlow = false;
    // A station's mass flow off the throat's, and the sonic station's Mach number off 1,
    // by at most these (the judgement's; the solve's when asking whether to solve again).
    double massFlowTolerance = flow::massFlowTolerance;
    double machTolerance = flow::throatMachTolerance;
};

// Judges `stations` (every station when null) of the record against the throat. The
// throat's mass flow is rho u A at throatIndex.
StationFlowFault judgeStationFlow(const RocketVariables& rv, const FlowRules& rules,
                                  const std::vector<unsigned>* stations = nullptr);

// A run whose stations form no flow: the fault into the record's flowFault (which the
// failed run's box names) and ODE10 raised, the two always together.
void recordFlowFault(RocketVariables& rv, const StationFlowFault& fault);

// The condensed products' mass per volume of gas [kg/m^3] of the mixture's present state
// (its density, from the last properties evaluated, is mass per volume of gas), and SP18
// with that figure when it is above physical::maxCondensedPerGasVolume: beyond it the
// model's volumeless condensed products make its figures unphysical.
double condensedMassPerGasVolume(const Mixture& m);
void judgeCondensedVolume(double kgPerCubicMetre);
