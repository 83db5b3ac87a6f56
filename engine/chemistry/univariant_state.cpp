// The isentropic exponent of a state whose temperature the phase rule fixes at its
// pressure: the gas with two condensed phases of different substances, or with one
// condensed phase whose composition is that of the whole mixture (stoichiometric
// magnesium with liquid magnesia). The temperature derivative system of such a state is
// singular (its heat capacity is unbounded: heat changes the phases' amounts, not T), so
// the exponent comes from the states themselves: (d ln V/d ln p) at constant entropy by
// a central difference of two (s, p) equilibria, V = n R T / p per kilogram. Where the
// condensed phases of one of them are not the state's own (a phase appears or goes within
// the step, or the step crosses an invariant point, where V jumps at one pressure), the
// difference is one-sided, between the state and its neighbour on its own side: the limit
// of the exponent from that side, never a slope across the change.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/flags.h"
#include "engine/chemistry/mixture.h"

namespace {
constexpr double PRESSURE_STEP = 1e-4; // relative, either side of the state

std::vector<uint16_t> sortedPhases(std::vector<uint16_t> phases)
{
    std::sort(phases.begin(), phases.end());
    return phases;
}

// The exponent -(d ln p/d ln V)_s of the state from its neighbours at p (1 + PRESSURE_STEP)
// and p (1 - PRESSURE_STEP), lnV[0] and lnV[1], and its own ln V: the central difference
// where both neighbours hold the state's phases, else the one-sided one to the neighbour
// that does; NaN when neither does.
double exponentFromNeighbours(const double lnV[2], const bool ownPhases[2], double lnVState)
{
    if (ownPhases[0] && ownPhases[1])
        return -std::log((1.0 + PRESSURE_STEP) / (1.0 - PRESSURE_STEP)) / (lnV[0] - lnV[1]);
    if (ownPhases[0])
        return -std::log1p(PRESSURE_STEP) / (lnV[0] - lnVState);
    if (ownPhases[1])
        return -std::log1p(-PRESSURE_STEP) / (lnV[1] - lnVState);
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

double Mixture::univariantIsentropicExponent(double T)
{
    // Everything the solves below change, to be put back.
    const EquilibriumStart state = convergedState();
    struct Fractions {
        double moleFraction, mass, transportFraction;
    };
    std::vector<Fractions> fractions;
    fractions.reserve(species.size());
    for (const auto& sp : species)
        fractions.push_back({sp->moleFraction, sp->mass, sp->transportFraction});
    const double keptPressure = pressure, keptEntropyTarget = entropyTarget, keptEnthalpy = enthalpy,
                 keptEntropy = entropy, keptGasConstant = gasConstant, keptTransportMoles = transportMoles;
    const bool keptFixedEnthalpy = fixedEnthalpy;
    const EquilibriumFailure keptFailure = lastFailure;
    const uint32_t speciesCodes = flagsSP.load(), flowCodes = flagsODE.load(), loadCodes = flagsL.load();

    evaluateSpecies(T);
    entropyTarget = entropySum;
    const std::vector<uint16_t> ownPhases = sortedPhases(state.activeCondensed);
    double lnV[2] = {0.0, 0.0};
    bool onOwnSide[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        startFrom(state);
        const double p = keptPressure * (side == 0 ? 1.0 + PRESSURE_STEP : 1.0 - PRESSURE_STEP);
        double Ts = T;
        onOwnSide[side] = solveEquilibrium(Ts, p, false) && sortedPhases(activeCondensed) == ownPhases;
        lnV[side] = std::log(totalMoles * Ts / p);
    }
    const double exponent = exponentFromNeighbours(lnV, onOwnSide, std::log(state.totalMoles * T / keptPressure));

    startFrom(state);
    temperature = T;
    logTemperature = std::log(T);
    pressure = keptPressure;
    logPressureRatio = std::log(keptPressure / 100000.0);
    fixedEnthalpy = keptFixedEnthalpy;
    entropyTarget = keptEntropyTarget;
    enthalpy = keptEnthalpy;
    entropy = keptEntropy;
    gasConstant = keptGasConstant;
    transportMoles = keptTransportMoles;
    for (std::size_t j = 0; j < species.size(); ++j) {
        species[j]->moleFraction = fractions[j].moleFraction;
        species[j]->mass = fractions[j].mass;
        species[j]->transportFraction = fractions[j].transportFraction;
    }
    lastFailure = keptFailure;
    flagsSP.store(speciesCodes);
    flagsODE.store(flowCodes);
    flagsL.store(loadCodes);
    evaluateSpecies(T);
    return exponent;
}
