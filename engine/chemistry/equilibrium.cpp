// Chemical equilibrium at fixed (h,p) or (s,p): reduced Gibbs minimisation by Newton
// iteration on the element potentials, with damping, trace cut-off, ions through a
// charge-balance row and condensed species through the condensed-phase step.
#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/LU>

#include "core/flags.h"
#include "core/physical_limits.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/chemistry/mixture.h"

namespace {
// ln(1e-4): a reappearing trace species is held at no more than about 1e-4 of n.
constexpr double LOG_TRACE_REENTRY = 9.2103404;
constexpr double TRACE_TEST_LIMIT = -18.420681;
// Newton steps without a new smallest correction (relative to the convergence
// tolerances) after which an iteration counts as going round rather than converging. A
// converging iteration makes a new smallest correction every step or two once it is near
// its solution, and a few dozen while it is still finding the condensed set.
constexpr uint32_t STALL_WINDOW = 200;
// Relative difference between the gas amounts and the total-moles variable of a state
// that counts as converged: a converged state agrees to about the convergence tolerance;
// one whose gas has vanished differs by tens of percent.
constexpr double GAS_TOTAL_AGREEMENT = 1e-2;
} // namespace

bool Mixture::applyCorrections()
{
    const int cs = correctionSize;
    const double dlnn = corrections[cs - 2];
    const double dlnT = corrections[cs - 1];
    const double lnNOld = logMoles;

    // lambda1 over the gases above the trace cut-off only: trace species are governed
    // by lambda2, and letting them in holds the step small for no benefit.
    double big = std::max(5.0 * std::fabs(dlnn), 5.0 * std::fabs(dlnT));
    double lambda2 = 1.0;
    for (uint16_t j = 0; j < nGas; ++j) {
        if (absent(j))
            continue;
        const double share = species[j]->logMoles - lnNOld;
        const double d = corrections[j];
        if (share > MIN_SP_LOG_N) {
            big = std::max(big, std::fabs(d));
        } else if (d > 0.0) {
            double l = std::fabs((-share - LOG_TRACE_REENTRY) / (d - dlnn));
            lambda2 = std::min(lambda2, l);
        }
    }
    double lambda = 1.0;
    if (big > 0.0)
        lambda = std::min(lambda, 2.0 / big);
    lambda = std::min(lambda, lambda2);

    // A stalled solve tried again holds each condensed phase's growth to half of what
    // its scarcest element has left over (the last assembly's totals): near a state made
    // almost wholly of one condensed phase the Newton step asks for several times the
    // whole amount of its elements, and the gas then shrinks to nothing to make up for it.
    if (guardedSteps) {
        condensedGrowth.assign(activeCondensed.size(), std::numeric_limits<double>::infinity());
        for (std::size_t k = 0; k < activeCondensed.size(); ++k) {
            const uint16_t c = activeCondensed[k];
            for (int i = 0; i < nElements; ++i) {
                if (elementMatrix[i][c] > 0.0 && !(chargeBalance && i == nElements - 1))
                    condensedGrowth[k]
                            = std::min(condensedGrowth[k],
                                       0.5 * std::max(0.0, elementTargets[i] - elementTotals[i]) / elementMatrix[i][c]);
            }
        }
    }
    logMoles += lambda * dlnn;
    totalMoles = std::exp(logMoles);
    // Sums in locals: a member summed through the species' stores would be reloaded at
    // every species.
    const double lnN = logMoles;
    const double traceLimit = MIN_SP_LOG_N, ionLimit = MIN_ION_LOG_N;
    const bool balancingCharge = chargeBalance;
    double gas = 0.0;
    bool anion = false, cation = false;
    for (uint16_t j = 0; j < nGas; ++j) {
        if (absent(j))
            continue;
        Species& sp = *species[j];
        sp.logMoles += lambda * corrections[j];
        const double share = sp.logMoles - lnN;
        sp.moles = share > traceLimit ? std::exp(sp.logMoles) : 0.0;
        gas += sp.moles;
        if (balancingCharge && share >= ionLimit) {
            const double e = electronCount(j);
            anion = anion || e > 0.0;
            cation = cation || e < 0.0;
        }
    }
    gasMoles = gas;
    allMoles = gasMoles;
    for (std::size_t k = 0; k < activeCondensed.size(); ++k) {
        Species& sp = *species[activeCondensed[k]];
        const double step = lambda * corrections[nGas + k];
        sp.moles += guardedSteps ? std::min(step, condensedGrowth[k]) : step;
        allMoles += sp.moles;
    }
    logTemperature += lambda * dlnT;
    temperature = std::exp(logTemperature);

    if (chargeBalance && !(anion && cation)) {
        chargeBalance = false;
        --nElements;
        resizeMatrix();
        for (uint16_t j = 0; j < nGas; ++j) {
            if (electronCount(j) != 0.0) {
                species[j]->moles = 0.0;
                species[j]->logMoles = MIN_ION_LOG_N - 100.0;
            }
        }
        return true;
    }
    return false;
}

bool Mixture::checkConvergence()
{
    // Guard: a condensed amount that is not a number leaves the set, and the
    // composition starts over.
    for (int k = static_cast<int>(activeCondensed.size()) - 1; k >= 0; --k) {
        const uint16_t c = activeCondensed[k];
        if (!std::isfinite(species[c]->moles)) {
            species[c]->moles = 0.0;
            removedCondensed.push_front(c);
            activeCondensed.erase(activeCondensed.begin() + k);
            if (phasePairActive && (c == phasePairHigh || c == phasePairLow))
                releasePhasePair();
            initialEstimate();
            return false;
        }
    }
    if (!solution.allFinite() || !std::isfinite(gasMoles) || !std::isfinite(temperature)
        || !std::isfinite(totalMoles)) {
        insertAfterBreakdown();
        initialEstimate();
        const double restart = temperatureHeld ? heldTemperature : T_SEED;
        temperature = restart;
        logTemperature = std::log(restart);
        evaluateSpecies(restart);
        return false;
    }

    const int E = nElements;
    const int cs = correctionSize;
    const double N = allMoles;
    if (std::fabs(corrections[cs - 1]) > TOL_T * convergenceScale)
        return false;
    for (uint16_t j = 0; j < nGas; ++j) {
        if (std::fabs(corrections[j]) * species[j]->moles / N > TOL_N * convergenceScale)
            return false;
    }
    for (std::size_t k = 0; k < activeCondensed.size(); ++k) {
        if (std::fabs(corrections[nGas + k]) / N > TOL_N * convergenceScale)
            return false;
    }
    if (std::fabs(corrections[cs - 2]) * totalMoles / N > TOL_N * convergenceScale)
        return false;
    // A gas that has all but vanished beside its condensed phases passes the tests
    // above whatever its state (they weigh each gas by its share of all moles); its
    // amounts must still add up to the total-moles variable, or it is no gas at this
    // pressure.
    if (!(std::fabs(gasMoles - totalMoles) <= GAS_TOTAL_AGREEMENT * totalMoles))
        return false;
    double maxTarget = 0.0;
    for (int i = 0; i < E; ++i)
        maxTarget = std::max(maxTarget, elementTargets[i]);
    for (int i = 0; i < E; ++i) {
        if (chargeBalance && i == E - 1)
            continue;
        if (elementTargets[i] > 1e-6
            && std::fabs(elementTargets[i] - elementTotals[i]) > TOL_b * convergenceScale * maxTarget)
            return false;
    }
    if (!fixedEnthalpy && !temperatureHeld && std::fabs(entropyTarget - entropySum) > TOL_S * convergenceScale)
        return false;
    if (MIN_SP_LOG_N < TRACE_TEST_LIMIT) {
        for (int i = 0; i < E; ++i) {
            if (std::fabs((previousSolution[i] - solution[i]) / solution[i]) > TOLERANCE_PI_LOW_N)
                return false;
        }
    }

    balanceIons();
    return condensedStep();
}

void Mixture::balanceIons()
{
    // Correct the electron potential alone until the charges cancel. The sums are taken
    // from the present composition (the one the convergence tests just accepted).
    const int E = nElements;
    if (chargeBalance && electronRow >= 0) {
        double charge = 0.0, weight = 0.0;
        for (uint16_t j = 0; j < nGas; ++j) {
            const double e = electronCount(j);
            if (e != 0.0) {
                charge += e * species[j]->moles;
                weight += e * e * species[j]->moles;
            }
        }
        double dpi = weight != 0.0 ? -charge / weight : 0.0;
        uint32_t corrected = 0;
        while (std::fabs(dpi) > TOL_ION) {
            if (corrected >= MAX_ITER_IONS) {
                raiseFlag(flagsSP, code::SP12);
                break;
            }
            charge = 0.0;
            weight = 0.0;
            for (uint16_t j = 0; j < nGas; ++j) {
                const double e = electronCount(j);
                if (e == 0.0 || absent(j))
                    continue;
                Species& sp = *species[j];
                sp.logMoles += e * dpi;
                sp.moles = sp.logMoles - logMoles > MIN_SP_LOG_N ? std::exp(sp.logMoles) : 0.0;
                charge += e * sp.moles;
                weight += e * e * sp.moles;
            }
            ++corrected;
            dpi = weight != 0.0 ? -charge / weight : 0.0;
        }
        gasElementTotals[E - 1] = charge;
    }
}

// A breakdown of the iteration (non-finite numbers) while no condensed phase could yet
// be tested usually means that the gases alone cannot hold the reactants' elements at
// any temperature (a metal-rich mixture whose metal must condense). Restarting the
// same way would break down the same way, so the condensed phase that the last finite
// state favoured most joins the set before the restart.
void Mixture::insertAfterBreakdown()
{
    if (lastFiniteTemperature <= 0.0 || lastFiniteSolution.size() < nElements)
        return;
    const double T = lastFiniteTemperature;
    int best = -1;
    double bestValue = 0.0;
    for (uint16_t j = nGas; j < nSpecies; ++j) {
        Species& sp = *species[j];
        if (std::find(activeCondensed.begin(), activeCondensed.end(), j) != activeCondensed.end()
            || std::find(removedCondensed.begin(), removedCondensed.end(), j) != removedCondensed.end())
            continue;
        if (!(sp.minTemperature <= T && T <= sp.maxTemperature))
            continue;
        sp.thermo(T);
        const double v = condensedCandidateValue(j, lastFiniteSolution);
        if (std::isfinite(v) && v < bestValue) {
            bestValue = v;
            best = j;
        }
    }
    if (best < 0)
        return;
    // Only when the set stays independent (no message: this is no user's choice).
    std::vector<uint16_t> trial = activeCondensed;
    trial.push_back(static_cast<uint16_t>(best));
    Eigen::MatrixXd M(trial.size(), nElements);
    for (std::size_t k = 0; k < trial.size(); ++k)
        for (int i = 0; i < nElements; ++i)
            M(static_cast<Eigen::Index>(k), i) = elementMatrix[i][trial[k]];
    if (Eigen::FullPivLU<Eigen::MatrixXd>(M).rank() < static_cast<Eigen::Index>(trial.size()))
        return;
    activeCondensed.push_back(static_cast<uint16_t>(best));
    lastFiniteTemperature = 0.0;
}

void Mixture::findGaslessElements()
{
    gaslessElements.clear();
    const int rows = static_cast<int>(std::min(elementMatrix.size(), elementTargets.size()));
    for (int i = 0; i < rows; ++i) {
        if (i == electronRow || !(elementTargets[i] > 0.0))
            continue;
        bool gas = false;
        for (uint16_t j = 0; j < nGas && !gas; ++j)
            gas = elementMatrix[i][j] != 0.0 && !absent(j);
        if (!gas)
            gaslessElements.push_back(i);
    }
}

// Gordon and McBride (NASA RP-1311, 1994) start such an element with a condensed
// species active instead of waiting for the gas-phase test to bring one in; the usual
// phase tests of the condensed step then correct the choice.
void Mixture::insertCondensedCarriers()
{
    const double T = temperature;
    bool inserted = false;
    for (int i : gaslessElements) {
        const std::vector<double>& a = elementMatrix[i];
        if (std::any_of(activeCondensed.begin(), activeCondensed.end(), [&](uint16_t c) { return a[c] != 0.0; }))
            continue;
        int best = -1;
        double bestValue = 0.0;
        for (uint16_t j = nGas; j < nSpecies; ++j) {
            const Species& sp = *species[j];
            if (!(a[j] > 0.0) || absent(j) || !(sp.minTemperature <= T && T <= sp.maxTemperature))
                continue;
            const double value = sp.gibbsRT / a[j];
            if (best < 0 || value < bestValue) {
                best = j;
                bestValue = value;
            }
        }
        if (best < 0)
            continue; // none defined here: the assembly finds the element empty
        const uint16_t c = static_cast<uint16_t>(best);
        activeCondensed.push_back(c);
        species[c]->moles = INITIAL_CONDENSED;
        species[c]->logMoles = std::log(INITIAL_CONDENSED);
        allMoles += INITIAL_CONDENSED;
        removedCondensed.erase(std::remove(removedCondensed.begin(), removedCondensed.end(), c),
                               removedCondensed.end());
        inserted = true;
    }
    if (!inserted)
        return;
    resizeMatrix();
    // The sums of the assembly include the new amounts.
    if (std::isfinite(T))
        evaluateSpecies(T);
}

void Mixture::reportCarrierlessElement()
{
    if (carrierlessReported || carrierlessElement < 0 || carrierlessElement >= static_cast<int>(elementSymbols.size()))
        return;
    carrierlessReported = true;
    const int i = carrierlessElement;
    const std::string& element = elementSymbols[static_cast<std::size_t>(i)];
    bool inGas = false, inCondensed = false;
    for (uint16_t j = 0; j < nSpecies; ++j) {
        if (elementMatrix[i][j] == 0.0 || absent(j))
            continue;
        (j < nGas ? inGas : inCondensed) = true;
    }
    if (!inGas && !inCondensed) {
        reportEngineMessage({"None of the selected products contains the element " + element,
                             "Select at least one species containing " + element + ", preferably a gaseous one."});
    } else if (!inGas) {
        const std::string where = std::isfinite(temperature) && std::fabs(temperature) < 1e6
                ? std::to_string(static_cast<long>(std::lround(temperature))) + " K"
                : std::string("the temperature reached");
        reportEngineMessage(
                {"The element " + element + " is only in condensed products, none of which is defined at " + where,
                 "Select a gaseous species containing " + element
                         + ", or a condensed one whose temperature range covers the calculation."});
    } else {
        reportEngineMessage({"No selected product can carry the element " + element + " in this equilibrium",
                             "Select a neutral gaseous species containing " + element + "."});
    }
}

double Mixture::speciesDataTop() const
{
    double top = 0.0;
    for (uint16_t j = 0; j < nSpecies; ++j) {
        const Species& sp = *species[j];
        if (!absent(j) && sp.nIntervals > 0)
            top = std::max(top, sp.maxTemperature);
    }
    return top;
}

bool Mixture::reactantsUsable() const
{
    if (!reactantTemperatureUsable)
        return false;
    for (uint16_t r = 0; r < nReactants; ++r) {
        if (!usableAmount(reactants[r]->moles))
            return false;
    }
    bool anyElement = false;
    for (std::size_t i = 0; i < elementTargets.size(); ++i) {
        if (static_cast<int>(i) == electronRow)
            continue;
        if (!std::isfinite(elementTargets[i]) || elementTargets[i] < 0.0)
            return false;
        anyElement = anyElement || elementTargets[i] > 0.0;
    }
    return anyElement;
}

void Mixture::markAbsentSpecies()
{
    absentSpecies.assign(nSpecies, 0);
    const std::size_t rows = std::min(elementMatrix.size(), elementTargets.size());
    for (std::size_t i = 0; i < rows; ++i) {
        if (static_cast<int>(i) == electronRow || elementTargets[i] > 0.0)
            continue;
        const double* a = elementMatrix[i].data();
        for (uint16_t j = 0; j < nSpecies; ++j) {
            if (a[j] != 0.0)
                absentSpecies[j] = 1;
        }
    }
}

void Mixture::removeAbsentSpecies()
{
    for (uint16_t j = 0; j < nGas; ++j) {
        Species& sp = *species[j];
        if (!absent(j))
            continue;
        if (sp.moles != 0.0) {
            gasMoles -= sp.moles;
            allMoles -= sp.moles;
            sp.moles = 0.0;
        }
        sp.logMoles = MIN_SP_LOG_N - 100.0;
    }
}

void Mixture::noteFailure(EquilibriumFailure::Reason reason, uint32_t iterations)
{
    EquilibriumFailure f;
    f.reason = reason;
    f.chamber = fixedEnthalpy;
    f.temperature = temperature;
    f.pressure = pressure;
    f.iterations = iterations;
    for (uint16_t c : activeCondensed)
        f.condensed.push_back(species[c]->name);
    switch (reason) {
    case EquilibriumFailure::Reason::PhasesUnsettled:
        if (unsettledPhase >= 0) {
            const Species& sp = *species[static_cast<std::size_t>(unsettledPhase)];
            f.species = sp.name;
            f.dataLow = sp.minTemperature;
            f.dataTop = sp.maxTemperature;
            f.higherPhase = sp.higherPhase;
            f.leftAt = phaseExits[static_cast<std::size_t>(unsettledPhase)];
        }
        break;
    case EquilibriumFailure::Reason::BeyondSpeciesData: f.dataTop = speciesDataTop(); break;
    case EquilibriumFailure::Reason::NoGas:
        f.gasShare = allMoles > 0.0 ? gasMoles / allMoles : 0.0;
        f.gasVanishesBelow = true;
        break;
    case EquilibriumFailure::Reason::NoCarrier:
        if (carrierlessElement >= 0 && carrierlessElement < static_cast<int>(elementSymbols.size()))
            f.element = elementSymbols[static_cast<std::size_t>(carrierlessElement)];
        break;
    default: break;
    }
    lastFailure = std::move(f);
}

bool Mixture::solveEquilibrium(double& T, double p, bool holdEnthalpy)
{
    lastFiniteTemperature = 0.0;
    ladderHeldTemperature = 0.0;
    ladderGasVanishes = false;
    // A pressure that is not a positive number has no equilibrium: fail at once rather
    // than spend the whole iteration budget on non-finite numbers. A guess that is not a
    // positive temperature starts from the usual seed.
    if (!(p > 0.0) || !std::isfinite(p)) {
        raiseFlag(flagsSP, code::SP10);
        temperature = T;
        pressure = p;
        fixedEnthalpy = holdEnthalpy;
        noteFailure(EquilibriumFailure::Reason::NoProblem, 0);
        return false;
    }
    const double guess = (T > 0.0 && std::isfinite(T)) ? T : T_SEED;
    temperature = guess;
    logTemperature = std::log(guess);
    pressure = p;
    logPressureRatio = std::log(p / 100000.0);
    fixedEnthalpy = holdEnthalpy;
    // No equilibrium without a propellant: no reactant, amounts that are all zero,
    // negative or not numbers, or a reactant temperature that was refused.
    if (nGas == 0 || !hasSpeciesRecords() || !reactantsUsable()) {
        raiseFlag(flagsSP, code::SP10);
        noteFailure(EquilibriumFailure::Reason::NoProblem, 0);
        return false;
    }
    raiseFlag(flagsSP, reactantRangeCodes);
    // The range warnings of the states solved before (a chamber above its data, ahead of
    // stations below them) stay with the run.
    const uint32_t earlierRangeCodes = flagsSP.load() & RANGE_CODES;
    markAbsentSpecies();
    markTopPhases();
    separateDependentPhases();
    pairHeldHigh = phasePairActive ? phasePairHigh : -1;
    pairHeldLow = phasePairActive ? phasePairLow : -1;
    if (!holdEnthalpy) {
        entropySolveStart = convergedState();
        entropySolveCodes = flagsSP.load();
    }
    startIteration();
    removeAbsentSpecies();
    findGaslessElements();
    carrierlessElement = -1;
    resizeMatrix();
    evaluateSpecies(temperature);

    uint32_t iteration = 0;
    switch (iterate(iteration, earlierRangeCodes, MAX_ITER_EQ)) {
    case IterationEnd::Converged:
        // A chamber converged with no gas to speak of is looked for along the
        // temperature instead, which finds a state with a gas where there is one.
        if (!holdEnthalpy || holdsGas())
            return finishConverged(T, iteration);
        noteFailure(EquilibriumFailure::Reason::NoGas, iteration);
        break;
    case IterationEnd::Failed:
        // A phase that kept entering an (s, p) state beside a transition is tried again
        // with one phase of the transition barred.
        if (holdEnthalpy || unsettledPhase < 0 || pairHeldHigh < 0)
            return false;
        break;
    case IterationEnd::Limit:
        noteFailure(EquilibriumFailure::Reason::IterationLimit, iteration);
        lastFailure.closestCorrection = closestCorrection;
        break;
    case IterationEnd::Stalled: {
        // The Newton iteration goes round without settling: near a state made almost
        // wholly of one condensed phase its steps overshoot into the corner where the gas
        // vanishes (a liquid larger than its elements allow, a gas shrinking to nothing to
        // make up for it). The solve starts again from the initial estimate, each
        // condensed phase's growth held within what its elements have left; the failure
        // reported is the first attempt's.
        noteFailure(EquilibriumFailure::Reason::Stalled, iteration);
        const EquilibriumFailure stalled = lastFailure;
        uint32_t used = 0;
        if (retryGuarded(guess, used, earlierRangeCodes))
            return finishConverged(T, iteration + used);
        iteration += used;
        lastFailure = stalled;
        lastFailure.iterations = iteration;
        break;
    }
    }
    return endWithoutNewtonConvergence(T, guess, iteration, earlierRangeCodes);
}

void Mixture::restartAt(double T)
{
    activeCondensed.clear();
    removedCondensed.clear();
    releasePhasePair();
    resizeMatrix();
    initialEstimate();
    temperature = T;
    logTemperature = std::log(T);
    startIteration();
    evaluateSpecies(T);
}

void Mixture::startIteration()
{
    phaseEntries.assign(nSpecies, 0);
    phaseExits.assign(nSpecies, 0.0);
    unsettledPhase = -1;
    rankTestFailed = false;
    closestCorrection = std::numeric_limits<double>::infinity();
}

Mixture::IterationEnd Mixture::iterate(uint32_t& iteration, uint32_t earlierRangeCodes, uint32_t limit)
{
    // Stall watch: the largest Newton correction, each relative to its convergence
    // tolerance. A converging iteration makes a new smallest one within a few steps; one
    // that has made none for STALL_WINDOW steps with the same condensed set is going
    // round, and more iterations would not help.
    double smallest = std::numeric_limits<double>::infinity();
    uint32_t smallestAt = iteration;
    for (; iteration < limit; ++iteration) {
        if (!assembleMatrix()) {
            reportCarrierlessElement();
            raiseFlag(flagsSP, code::SP10);
            noteFailure(EquilibriumFailure::Reason::NoCarrier, iteration);
            return IterationEnd::Failed;
        }
        previousSolution = solution;
        luWork.solve(iterationMatrix, rightHandSide, solution);
        if (solution.allFinite()) {
            lastFiniteSolution = solution;
            lastFiniteTemperature = temperature;
        }

        const int E = nElements;
        const int s = systemSize;
        const std::size_t nc = activeCondensed.size();
        corrections.resize(correctionSize);
        const double dlnn = solution[s - 2];
        const double dlnT = solution[s - 1];
        // Row by row over contiguous element rows: each gas's sum keeps its order.
        {
            const double* H = thermoTable.enthalpyRT();
            const double* mu = chemicalPotentials.data();
            double* v = corrections.data();
            for (uint16_t j = 0; j < nGas; ++j)
                v[j] = H[j] * dlnT + dlnn - mu[j];
            for (int i = 0; i < E; ++i) {
                const double* a = elementMatrix[i].data();
                const double pi = solution[i];
                for (uint16_t j = 0; j < nGas; ++j)
                    v[j] += a[j] * pi;
            }
            for (uint16_t j = 0; j < nGas; ++j) {
                if (absent(j) || (!chargeBalance && electronCount(j) != 0.0))
                    v[j] = 0.0;
            }
        }
        for (std::size_t k = 0; k < nc; ++k)
            corrections[nGas + k] = solution[E + k];
        corrections[correctionSize - 2] = dlnn;
        corrections[correctionSize - 1] = dlnT;

        if (applyCorrections()) {
            // The charge balance has just been switched off: a new system.
            smallest = std::numeric_limits<double>::infinity();
            smallestAt = iteration;
            continue;
        }
        // A temperature that is no longer a number is a breakdown the check restarts
        // from; evaluating the species there would only leave their gap code (SP00).
        if (std::isfinite(temperature))
            evaluateSpecies(temperature);
        const double size = correctionMeasure();
        closestCorrection = std::min(closestCorrection, size);
        condensedBefore = activeCondensed;
        if (checkConvergence())
            return IterationEnd::Converged;
        if (rankTestFailed)
            return IterationEnd::Failed;
        // A condensed set that keeps changing back and forth will not settle in the
        // iterations left: end now, naming the species.
        if (unsettledPhase >= 0) {
            raiseFlag(flagsSP, code::SP10);
            noteFailure(EquilibriumFailure::Reason::PhasesUnsettled, iteration + 1);
            return IterationEnd::Failed;
        }
        // Range warnings of the intermediate temperatures do not survive; that of a
        // reactant evaluated outside its fit does, and so do those of earlier states.
        clearFlag(flagsSP, RANGE_CODES & ~earlierRangeCodes);
        if (activeCondensed != condensedBefore || !std::isfinite(size)) {
            // A new condensed set, or a restart after a breakdown: a new iteration.
            smallest = std::numeric_limits<double>::infinity();
            smallestAt = iteration;
        } else if (size < smallest) {
            smallest = size;
            smallestAt = iteration;
        } else if (iteration - smallestAt >= STALL_WINDOW) {
            ++iteration;
            return IterationEnd::Stalled;
        }
    }
    return IterationEnd::Limit;
}

double Mixture::correctionMeasure() const
{
    // The quantities of the convergence test, each over its tolerance.
    const int cs = correctionSize;
    const double N = allMoles;
    double size = std::fabs(corrections[cs - 1]) / TOL_T;
    double amounts = std::fabs(corrections[cs - 2]) * totalMoles / N;
    for (uint16_t j = 0; j < nGas; ++j)
        amounts = std::max(amounts, std::fabs(corrections[j]) * species[j]->moles / N);
    for (std::size_t k = 0; k < activeCondensed.size() && nGas + k < static_cast<std::size_t>(cs - 2); ++k)
        amounts = std::max(amounts, std::fabs(corrections[nGas + k]) / N);
    return std::max(size, amounts / TOL_N);
}

bool Mixture::retryGuarded(double guess, uint32_t& iterations, uint32_t earlierRangeCodes)
{
    // From the start again, with every condensed step held within the elements.
    guardedSteps = true;
    restartAt(guess);
    const IterationEnd end = iterate(iterations, earlierRangeCodes, MAX_ITER_EQ);
    guardedSteps = false;
    return end == IterationEnd::Converged;
}

void Mixture::recordFractions()
{
    transportMoles = 0.0;
    for (uint16_t j = 0; j < nSpecies; ++j) {
        if (species[j]->hasTransport)
            transportMoles += species[j]->moles;
    }
    for (uint16_t j = 0; j < nSpecies; ++j) {
        Species& sp = *species[j];
        sp.moleFraction = sp.moles / allMoles;
        sp.mass = sp.molarMass * sp.moles;
        sp.transportFraction = sp.hasTransport && transportMoles > 0.0 ? sp.moles / transportMoles : 0.0;
    }
    gasConstant = R_UNIVERSAL * totalMoles;
}

bool Mixture::holdsGas() const
{
    return gasMoles >= TOL_N * allMoles;
}

bool Mixture::finishConverged(double& T, uint32_t iteration)
{
    // Far above the top of the species data the state is no equilibrium the data
    // describe: no result.
    if (!physical::withinSpeciesData(temperature, speciesDataTop())) {
        raiseFlag(flagsODE, code::ODE08);
        noteFailure(EquilibriumFailure::Reason::BeyondSpeciesData, iteration);
        return false;
    }
    // A chamber whose gas is a smaller share of the products' moles than the convergence
    // test weighs (it weighs each gas by its share of all moles) is no state with a gas:
    // the test passes such a gas whatever its amounts, and no flow leaves a chamber
    // without one (beryllium-rich Be/O2 at 750 bar, beyond the ratio where any state with
    // a gas exists, converged on 1e-18 mol of gas a kilogram).
    if (fixedEnthalpy && !holdsGas()) {
        noteFailure(EquilibriumFailure::Reason::NoGas, iteration);
        raiseFlag(flagsSP, code::SP10);
        return false;
    }
    evaluateSpecies(temperature);
    if (fixedEnthalpy) {
        enthalpy = enthalpySum * R_UNIVERSAL * temperature;
        entropyTarget = entropySum;
        entropy = entropySum * R_UNIVERSAL;
    }
    recordFractions();
    T = temperature;
    // The derivatives work on the iteration matrix: build it at the converged state, not
    // the one from before the last step.
    assembleMatrix();
    return true;
}
