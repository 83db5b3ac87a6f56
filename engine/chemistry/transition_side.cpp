// An (s, p) state next to the transition of a condensed substance whose two phases cannot
// be held together at that pressure.
//
// Two phases of one substance coexist only at their transition temperature. Where the
// gas and the other condensed products leave the mixture no further freedom (the
// reactants in the oxide's own ratio, or a metal's liquid beside its oxide), holding
// both phases fixes the pressure too: an invariant point. At any other pressure the
// state lies wholly on one side, and the Newton iteration, which inserts the second
// phase as soon as the first crosses the transition, goes round between the two. The
// state is then looked for on each side with the other phase barred; a side holds when
// its temperature lies on its own side of the transition (on the other the barred phase
// is the stable one).
#include <algorithm>
#include <cmath>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/mixture.h"

bool Mixture::solveBesideTransition(double guess, uint32_t& iterations, uint32_t earlierRangeCodes)
{
    if (fixedEnthalpy || pairHeldHigh < 0 || pairHeldLow < 0)
        return false;
    const auto high = static_cast<uint16_t>(pairHeldHigh), low = static_cast<uint16_t>(pairHeldLow);
    const double transition = species[high]->minTemperature;
    // The side the guess lies on first: the state is usually next to the last one.
    const uint16_t order[2] = {guess >= transition ? low : high, guess >= transition ? high : low};
    // At the invariant point's own pressure each side's state lies at the transition, on
    // either side of it by the solve's tolerance on ln T: either is an end of the
    // plateau, taken when no side holds strictly; the low phase's side is preferred, a
    // hair above the top of its data rather than the high phase a hair below its start.
    int atTransition = -1;
    for (uint16_t barred : order) {
        const bool converged = solveWithPhaseBarred(barred, barred == high ? low : high, iterations, earlierRangeCodes);
        const bool ownSide = barred == high ? temperature <= transition : temperature >= transition;
        if (converged && (atTransition < 0 || barred == high)
            && std::fabs(std::log(temperature / transition)) <= TOL_T * convergenceScale)
            atTransition = barred;
        if (converged && ownSide)
            return true;
    }
    if (atTransition < 0)
        return false;
    const auto barred = static_cast<uint16_t>(atTransition);
    return solveWithPhaseBarred(barred, barred == high ? low : high, iterations, earlierRangeCodes);
}

bool Mixture::solveWithPhaseBarred(uint16_t barred, uint16_t kept, uint32_t& iterations, uint32_t earlierRangeCodes)
{
    // From the state before, the barred phase's amount given to the other (they are one
    // substance), at the transition temperature: the state sought lies next to it.
    const double transition = std::max(species[barred]->minTemperature, species[kept]->minTemperature);
    startFrom(entropySolveStart);
    releasePhasePair();
    double amount = 0.0;
    for (auto it = activeCondensed.begin(); it != activeCondensed.end(); ++it) {
        if (*it == barred) {
            amount = species[barred]->moles;
            species[barred]->moles = 0.0;
            activeCondensed.erase(it);
            break;
        }
    }
    if (std::find(activeCondensed.begin(), activeCondensed.end(), kept) == activeCondensed.end()) {
        activeCondensed.push_back(kept);
        species[kept]->moles = 0.0;
    }
    species[kept]->moles += amount;
    if (!(species[kept]->moles > 0.0)) {
        species[kept]->moles = INITIAL_CONDENSED;
        allMoles += INITIAL_CONDENSED;
    }
    species[kept]->logMoles = std::log(species[kept]->moles);
    resizeMatrix();
    barredPhase = barred;
    temperature = transition;
    logTemperature = std::log(transition);
    startIteration();
    evaluateSpecies(transition);
    uint32_t used = 0;
    const IterationEnd end = iterate(used, earlierRangeCodes, MAX_ITER_EQ);
    barredPhase = -1;
    iterations += used;
    return end == IterationEnd::Converged;
}

bool Mixture::solveOtherSideOfTransition(double& T)
{
    if (fixedEnthalpy || transitionHigh < 0 || transitionLow < 0)
        return false;
    const auto high = static_cast<uint16_t>(transitionHigh), low = static_cast<uint16_t>(transitionLow);
    const bool liquid = std::find(activeCondensed.begin(), activeCondensed.end(), high) != activeCondensed.end();
    const bool solid = std::find(activeCondensed.begin(), activeCondensed.end(), low) != activeCondensed.end();
    if (liquid == solid)
        return false;
    const uint32_t codes = flagsSP.load(), loadCodes = flagsL.load();
    entropySolveStart = convergedState();
    uint32_t used = 0;
    const bool converged = solveWithPhaseBarred(liquid ? high : low, liquid ? low : high, used, codes & RANGE_CODES);
    flagsSP.store(codes);
    flagsL.store(loadCodes);
    return converged && finishConverged(T, used);
}

void Mixture::blendStates(const EquilibriumStart& a, const EquilibriumStart& b, double w)
{
    const EquilibriumStart& nearer = w < 0.5 ? a : b;
    startFrom(nearer);
    auto mix = [w](double x, double y) { return (1.0 - w) * x + w * y; };
    for (std::size_t j = 0; j < species.size(); ++j) {
        Species& sp = *species[j];
        sp.moles = mix(a.moles[j], b.moles[j]);
        sp.logMoles = sp.moles > 0.0 ? std::log(sp.moles) : nearer.logMoles[j];
    }
    totalMoles = mix(a.totalMoles, b.totalMoles);
    logMoles = std::log(totalMoles);
    gasMoles = mix(a.gasMoles, b.gasMoles);
    allMoles = mix(a.allMoles, b.allMoles);
    activeCondensed = a.activeCondensed;
    for (uint16_t c : b.activeCondensed) {
        if (std::find(activeCondensed.begin(), activeCondensed.end(), c) == activeCondensed.end())
            activeCondensed.push_back(c);
    }
    // Both phases of the transition are present: the next solve holds them as a pair.
    releasePhasePair();
    auto present = [&](int c) {
        return c >= 0 && std::find(activeCondensed.begin(), activeCondensed.end(), c) != activeCondensed.end();
    };
    if (present(transitionHigh) && present(transitionLow)) {
        phasePairActive = true;
        phasePairHigh = static_cast<uint16_t>(transitionHigh);
        phasePairLow = static_cast<uint16_t>(transitionLow);
    }
    resizeMatrix();
    enthalpyEntropy(temperature);
    recordFractions();
    density = pressure / (gasConstant * temperature);
}
