// The isentropic exponent of a state whose temperature the phase rule fixes at its
// pressure: the gas with two condensed phases of different substances, or with one
// condensed phase whose composition is that of the whole mixture (stoichiometric
// magnesium with liquid magnesia). The temperature derivative system of such a state is
// singular (its heat capacity is unbounded: heat changes the phases' amounts, not T), so
// the exponent comes from the states themselves: (d ln V/d ln p) at constant entropy by
// a central difference of two (s, p) equilibria, V = n R T / p per kilogram.
#include <cmath>
#include <limits>

#include "core/flags.h"
#include "engine/mixture.h"

namespace {
constexpr double PRESSURE_STEP = 1e-4; // relative, either side of the state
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
    double lnV[2] = {0.0, 0.0};
    bool solved = true;
    for (int side = 0; side < 2 && solved; ++side) {
        startFrom(state);
        const double p = keptPressure * (side == 0 ? 1.0 + PRESSURE_STEP : 1.0 - PRESSURE_STEP);
        double Ts = T;
        solved = solveEquilibrium(Ts, p, false);
        lnV[side] = std::log(totalMoles * Ts / p);
    }
    const double exponent = solved ? -std::log((1.0 + PRESSURE_STEP) / (1.0 - PRESSURE_STEP)) / (lnV[0] - lnV[1])
                                   : std::numeric_limits<double>::quiet_NaN();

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
