// The chamber solve when the Newton iteration from the usual start finds no state.
//
// A metal and its oxide can hold the reactants' enthalpy only with a condensed phase (the
// gases alone are far above it at every temperature), and where the reactants are in the
// oxide's ratio, or two condensed phases share the products with the gas, the phase rule
// fixes the temperature at the pressure: the state lies on a plateau of h(T). The Newton
// iteration on (h, p) from the usual start runs to 0 K or round such a plateau before a
// condensed phase is ever tested. The equilibrium at a held temperature has none of these
// troubles (the minimum of the Gibbs energy at (T, p), with the usual condensed-phase
// step), so the chamber is bracketed along the temperature: from the top of the species
// data down, each rung 7 % cooler, to the first rung whose enthalpy is below the target
// or that has no state (the gas cannot exist there at this pressure), then by bisection.
// The Newton iteration on (h, p) then starts from the hotter end, with every condensed
// phase that is about to form there in its set, and finishes the state.
//
// A nozzle station's (s, p) solve that finds no state takes the same way: from a start
// far from its state (a pressure estimate past a plateau of the isentrope) the iteration
// goes round the phases of a melting oxide, while s(T) at the pressure, like h(T), rises
// with the temperature and jumps where a phase changes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/mixture.h"

namespace {
constexpr double RUNG_RATIO = 0.93; // each rung of the ladder 7 % cooler than the one above
constexpr double LADDER_BOTTOM = 150.0; // K
constexpr uint32_t RUNG_ITERATIONS = 400; // one held-temperature solve at most
// The ladder's iterations, in MAX_ITER_EQ: a rung without a state (below a plateau) goes
// round until the stall watch ends it, a few hundred iterations, and the bisection of a
// plateau's edge meets some thirty of them.
constexpr uint32_t LADDER_BUDGET = 4;
constexpr int BISECTIONS = 60;
// Bracket, relative to T, below which the bisection of a plateau stops: its edge is then
// known to far better than the solve's tolerance on ln T.
constexpr double PLATEAU_BRACKET = 1e-9;
// Bracket, K, within which the Newton iteration finishes a state whose condensed set is
// the same at both ends.
constexpr double SMOOTH_BRACKET = 1.0;
// (G/RT - sum a_ij pi_i) below which a condensed phase is about to form: one that is not
// part of the state leaves again at the first condensed-phase step.
constexpr double ABOUT_TO_FORM = 1e-3;
// How many times MAX_ITER_EQ the check of a solve that reached its limit is allowed.
constexpr uint32_t LONGER_SOLVE = 4;
} // namespace

bool Mixture::endWithoutNewtonConvergence(double& T, double guess, uint32_t iteration, uint32_t earlierRangeCodes)
{
    const EquilibriumFailure first = lastFailure;
    const uint32_t speciesCodes = flagsSP.load(), loadCodes = flagsL.load();
    if (!fixedEnthalpy) {
        uint32_t used = 0;
        const bool found = solveBesideTransition(guess, used, earlierRangeCodes);
        iteration += used;
        if (found) {
            // Whatever the failed attempt raised (SP10 of a phase that kept entering) is
            // no concern of the state found.
            flagsSP.store(entropySolveCodes);
            flagsL.store(loadCodes);
            return finishConverged(T, iteration);
        }
    }
    {
        uint32_t used = 0;
        const bool found = solveAlongTemperatures(used, earlierRangeCodes);
        iteration += used;
        if (found) {
            // The rungs' codes (one that reached its limit, a revived species) are no
            // concern of the run; the state's own range codes come with its evaluation.
            // Nor, for a station, is the SP10 of the Newton attempt that failed first.
            flagsSP.store(fixedEnthalpy ? speciesCodes : entropySolveCodes);
            flagsL.store(loadCodes);
            return finishConverged(T, iteration);
        }
    }
    flagsSP.store(speciesCodes);
    flagsL.store(loadCodes);
    lastFailure = first;
    // An iteration limit is told as the limit the first solve reached (MAX_ITER_EQ), not
    // with the steps the fallbacks added to it.
    if (first.reason != EquilibriumFailure::Reason::IterationLimit)
        lastFailure.iterations = iteration;
    lastFailure.heldTemperature = ladderHeldTemperature;
    lastFailure.gasVanishesBelow = ladderGasVanishes || first.reason == EquilibriumFailure::Reason::NoGas;
    if (fixedEnthalpy && first.reason == EquilibriumFailure::Reason::IterationLimit)
        tryLongerSolve(guess, earlierRangeCodes);
    flagsSP.store(speciesCodes);
    flagsL.store(loadCodes);
    raiseFlag(flagsSP, code::SP10);
    return false;
}

Mixture::IterationEnd Mixture::solveAtTemperature(double T, uint32_t& budget, uint32_t earlierRangeCodes)
{
    temperatureHeld = true;
    heldTemperature = T;
    temperature = T;
    logTemperature = std::log(T);
    startIteration();
    evaluateSpecies(T);
    uint32_t used = 0;
    const IterationEnd end = iterate(used, earlierRangeCodes, std::min(budget, RUNG_ITERATIONS));
    budget -= std::min(budget, used);
    temperatureHeld = false;
    return end;
}

double Mixture::heldResidual() const
{
    return fixedEnthalpy ? enthalpySum * temperature - enthalpyTarget : entropySum - entropyTarget;
}

std::vector<uint16_t> Mixture::phasesAboutToForm() const
{
    std::vector<uint16_t> out;
    for (uint16_t j = nGas; j < nSpecies; ++j) {
        const Species& sp = *species[j];
        if (absent(j) || std::find(activeCondensed.begin(), activeCondensed.end(), j) != activeCondensed.end())
            continue;
        if (!mayForm(j, temperature))
            continue;
        if (condensedCandidateValue(j, solution) * sp.molarMass < ABOUT_TO_FORM)
            out.push_back(j);
    }
    return out;
}

bool Mixture::solveAlongTemperatures(uint32_t& iterations, uint32_t earlierRangeCodes)
{
    const uint32_t allowed = MAX_ITER_EQ > std::numeric_limits<uint32_t>::max() / LADDER_BUDGET
            ? std::numeric_limits<uint32_t>::max()
            : MAX_ITER_EQ * LADDER_BUDGET;
    uint32_t budget = allowed;
    quietRankTest = true;
    activeCondensed.clear();
    removedCondensed.clear();
    releasePhasePair();
    resizeMatrix();
    initialEstimate();
    struct End {
        double T = 0.0;
        bool held = false;
        EquilibriumStart state;
        std::vector<uint16_t> forming;
        double residual = 0.0;
    };
    auto solveRung = [&](double T, End& end) {
        end.T = T;
        end.held = solveAtTemperature(T, budget, earlierRangeCodes) == IterationEnd::Converged;
        end.residual = end.held ? heldResidual() : 0.0;
        if (end.held) {
            end.state = convergedState();
            end.forming = phasesAboutToForm();
        }
        return end.held;
    };
    bool found = false;
    End hot, cold;
    if (solveRung(speciesDataTop(), hot) && heldResidual() > 0.0) {
        // Down the ladder to the first rung below the target or without a state.
        for (double T = hot.T * RUNG_RATIO; T >= LADDER_BOTTOM && budget > 0; T *= RUNG_RATIO) {
            End rung;
            if (solveRung(T, rung) && heldResidual() > 0.0) {
                hot = std::move(rung);
                continue;
            }
            cold = std::move(rung);
            break;
        }
        if (cold.T > 0.0) {
            for (int k = 0; k < BISECTIONS && budget > 0 && hot.T - cold.T > PLATEAU_BRACKET * hot.T; ++k) {
                if (cold.held && cold.state.activeCondensed == hot.state.activeCondensed
                    && hot.T - cold.T < SMOOTH_BRACKET)
                    break;
                startFrom(hot.state);
                End mid;
                if (solveRung(0.5 * (hot.T + cold.T), mid) && heldResidual() > 0.0)
                    hot = std::move(mid);
                else
                    cold = std::move(mid);
            }
            // Only a bracketed state is near the chamber: the top rung alone is the
            // farthest from it where every rung holds more than the propellant's enthalpy.
            ladderHeldTemperature = hot.T;
            ladderGasVanishes = !cold.held;
            found = finishFrom(hot.state, hot.T, hot.forming, budget, earlierRangeCodes)
                    || (cold.held && finishFrom(cold.state, cold.T, cold.forming, budget, earlierRangeCodes));
            // An (s, p) state on a jump of s(T) at one temperature (a condensed phase
            // melting, or appearing where the phase rule fixes T at p) that the Newton
            // iteration cannot finish from either end: the mix of the two ends that holds
            // the entropy. Both are equilibria at the same T and p with the same element
            // potentials (the jump's phases coexist there), so any mix of their amounts is
            // one too, and its entropy is linear in the share.
            if (!found && !fixedEnthalpy && cold.held && hot.T - cold.T <= PLATEAU_BRACKET * hot.T && hot.residual > 0.0
                && cold.residual < 0.0) {
                temperature = 0.5 * (hot.T + cold.T);
                logTemperature = std::log(temperature);
                blendJump(hot.state, cold.state, hot.residual / (hot.residual - cold.residual));
                found = true;
            }
        }
    }
    quietRankTest = false;
    iterations += allowed - budget;
    return found;
}

void Mixture::blendJump(const EquilibriumStart& hot, const EquilibriumStart& cold, double w)
{
    // Two phases of one substance, one at each end, are the transition's pair, held
    // together by the next solve.
    auto only = [](const std::vector<uint16_t>& in, const std::vector<uint16_t>& notIn) {
        int found = -1, count = 0;
        for (uint16_t c : in) {
            if (std::find(notIn.begin(), notIn.end(), c) == notIn.end()) {
                found = c;
                ++count;
            }
        }
        return count == 1 ? found : -1;
    };
    const int high = only(hot.activeCondensed, cold.activeCondensed);
    const int low = only(cold.activeCondensed, hot.activeCondensed);
    bool pair = high >= 0 && low >= 0;
    for (std::size_t i = 0; pair && i < elementMatrix.size(); ++i)
        pair = elementMatrix[i][static_cast<std::size_t>(high)] == elementMatrix[i][static_cast<std::size_t>(low)];
    if (pair) {
        transitionHigh = high;
        transitionLow = low;
    }
    blendStates(hot, cold, w);
}

bool Mixture::finishFrom(const EquilibriumStart& start, double T, const std::vector<uint16_t>& forming,
                         uint32_t& budget, uint32_t earlierRangeCodes)
{
    if (budget == 0)
        return false;
    startFrom(start);
    for (uint16_t c : forming) {
        activeCondensed.push_back(c);
        species[c]->moles = INITIAL_CONDENSED;
        species[c]->logMoles = std::log(INITIAL_CONDENSED);
        allMoles += INITIAL_CONDENSED;
    }
    resizeMatrix();
    temperature = T;
    logTemperature = std::log(T);
    startIteration();
    evaluateSpecies(T);
    uint32_t used = 0;
    const IterationEnd end = iterate(used, earlierRangeCodes, budget);
    budget -= std::min(budget, used);
    return end == IterationEnd::Converged;
}

void Mixture::tryLongerSolve(double guess, uint32_t earlierRangeCodes)
{
    // Whether more iterations would help: the same solve from the same start, allowed
    // LONGER_SOLVE times as many.
    const uint32_t limit = MAX_ITER_EQ > std::numeric_limits<uint32_t>::max() / LONGER_SOLVE
            ? std::numeric_limits<uint32_t>::max()
            : MAX_ITER_EQ * LONGER_SOLVE;
    restartAt(guess);
    uint32_t used = 0;
    const IterationEnd end = iterate(used, earlierRangeCodes, limit);
    lastFailure.longerIterations = used;
    lastFailure.longerConverged = end == IterationEnd::Converged;
    lastFailure.longerTemperature = lastFailure.longerConverged ? temperature : 0.0;
    lastFailure.longerCorrection = closestCorrection;
}
