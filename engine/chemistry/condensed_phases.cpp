// The condensed-phase step of the equilibrium: which liquids and solids take part.
#include <algorithm>
#include <cmath>

#include <Eigen/LU>

#include "core/flags.h"
#include "core/physical_limits.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/chemistry/mixture.h"

namespace {
constexpr std::size_t REMOVED_KEPT = 20;
constexpr double RANGE_MARGIN = 50.0; // K outside its range before a phase is dropped
constexpr double PAIR_MATCH = 1.0; // K between the ranges of two phases of one substance
constexpr double PAIR_RELEASE = 0.1; // relative distance from the transition temperature
constexpr uint32_t PHASE_ENTRY_LIMIT = 8; // entries of one phase into the set within one solve

bool contains(const std::vector<uint16_t>& list, uint16_t j)
{
    return std::find(list.begin(), list.end(), j) != list.end();
}
bool contains(const std::deque<uint16_t>& list, uint16_t j)
{
    return std::find(list.begin(), list.end(), j) != list.end();
}
} // namespace

bool Mixture::sameComposition(uint16_t a, uint16_t b) const
{
    for (int i = 0; i < nElements; ++i) {
        if (elementMatrix[i][a] != elementMatrix[i][b])
            return false;
    }
    return true;
}

void Mixture::markTopPhases()
{
    topPhases.assign(nSpecies, 0);
    for (uint16_t j = nGas; j < nSpecies; ++j) {
        // A phase the database continues above its data gives way there (its higher
        // phase left out of the products or not, it is no phase of such temperatures).
        bool top = species[j]->higherPhase.empty();
        for (uint16_t k = nGas; k < nSpecies && top; ++k) {
            if (k == j || species[k]->maxTemperature <= species[j]->maxTemperature)
                continue;
            bool same = true;
            for (std::size_t i = 0; i < elementMatrix.size() && same; ++i)
                same = elementMatrix[i][j] == elementMatrix[i][k];
            top = !same;
        }
        topPhases[j] = top ? 1 : 0;
    }
}

double Mixture::condensedCandidateValue(uint16_t j, const Eigen::VectorXd& potentials) const
{
    // A phase made of an element the reactants do not contain can never form.
    for (int i = 0; i < nElements; ++i) {
        if (i != electronRow && elementTargets[i] <= 0.0 && elementMatrix[i][j] != 0.0)
            return 0.0;
    }
    double v = species[j]->gibbsRT;
    for (int i = 0; i < nElements; ++i)
        v -= elementMatrix[i][j] * potentials[i];
    return v / species[j]->molarMass;
}

int Mixture::heldTransitionLow() const
{
    if (phasePairActive)
        return contains(activeCondensed, phasePairLow) ? phasePairLow : -1;
    // Two active phases of one substance whose ranges meet, left in the set without being
    // held (a chamber found along the temperatures exactly at a melting point): T is
    // theirs all the same.
    for (uint16_t low : activeCondensed) {
        for (uint16_t high : activeCondensed) {
            if (high != low && sameComposition(high, low)
                && std::fabs(species[high]->minTemperature - species[low]->maxTemperature) < PAIR_MATCH)
                return low;
        }
    }
    return -1;
}

bool Mixture::removeUsedUpPhases()
{
    const double T = temperature;
    // Species used up.
    bool removed = false;
    for (int k = static_cast<int>(activeCondensed.size()) - 1; k >= 0; --k) {
        const uint16_t c = activeCondensed[k];
        if (species[c]->moles <= 0.0) {
            species[c]->moles = 0.0;
            if (c < phaseExits.size())
                phaseExits[c] = T;
            removedCondensed.push_front(c);
            activeCondensed.erase(activeCondensed.begin() + k);
            removed = true;
        }
    }

    return removed;
}

bool Mixture::removeOutOfRangePhases(std::vector<std::pair<uint16_t, double>>& leftRange)
{
    const double T = temperature;
    bool removed = false;
    // Species whose range the mixture has left; remembered with their amounts, since
    // the phase that replaces one of them may have to be held together with it. The top
    // phase of a substance has no phase to give way to above its data: like a gas, it
    // stays with its fit extrapolated (SP02), up to the bound of the whole solve.
    // Removing it there cycled: the gases alone, which must then take up the whole
    // substance, are cooler than the top, so it came straight back.
    bool restarted = false;
    for (int k = static_cast<int>(activeCondensed.size()) - 1; k >= 0; --k) {
        const uint16_t c = activeCondensed[k];
        Species& sp = *species[c];
        if ((T > sp.maxTemperature + RANGE_MARGIN && !topPhase(c)) || T < sp.minTemperature - RANGE_MARGIN) {
            leftRange.emplace_back(c, sp.moles);
            sp.moles = 0.0;
            if (c < phaseExits.size())
                phaseExits[c] = T;
            removedCondensed.push_front(c);
            activeCondensed.erase(activeCondensed.begin() + k);
            removed = true;
            if (!restarted) {
                for (int i = 0; i < nElements; ++i) {
                    // A restart of the gases cannot give an element no gas holds.
                    if (gasElementTotals[i] == 0.0
                        && std::find(gaslessElements.begin(), gaslessElements.end(), i) == gaslessElements.end()) {
                        initialEstimate();
                        restarted = true;
                        break;
                    }
                }
            }
        }
    }
    return removed;
}

bool Mixture::mayForm(uint16_t j, double T) const
{
    // The top phase of a substance stays above its data (removeOutOfRangePhases); it may
    // form there too, as far as the fits may be extrapolated at all: a metal-rich Ti/O2
    // or Zr/O2 chamber at 1000 bar lies above 6000 K, the top of the liquids' data, with
    // the liquid metal or lower oxide in it. Allowed only to stay, such a phase made the
    // state depend on whether it had entered while T was still below its top.
    const Species& sp = *species[j];
    if (!(sp.minTemperature <= T))
        return false;
    return T <= sp.maxTemperature || (topPhase(j) && physical::withinSpeciesData(T, sp.maxTemperature));
}

int Mixture::bestCondensedCandidate(bool barred) const
{
    // The condensed species whose formation lowers the Gibbs energy most, among the
    // inactive ones defined at T that are not barred (or, asked with barred, that are).
    const double T = temperature;
    double best = 0.0;
    int found = -1;
    for (uint16_t j = nGas; j < nSpecies; ++j) {
        if (contains(activeCondensed, j) || contains(removedCondensed, j) != barred || j == barredPhase)
            continue;
        if (mayForm(j, T)) {
            const double v = condensedCandidateValue(j, solution);
            if (v < best) {
                best = v;
                found = j;
            }
        }
    }
    return found;
}

void Mixture::insertCandidate(uint16_t cand, const std::vector<std::pair<uint16_t, double>>& leftRange)
{
    const double T = temperature;
    const Species& cs = *species[cand];
    // Two phases of one substance whose ranges meet are held together.
    auto pairWith = [&](uint16_t c) {
        if (!sameComposition(cand, c))
            return false;
        const Species& other = *species[c];
        uint16_t high, low;
        if (std::fabs(cs.minTemperature - other.maxTemperature) < PAIR_MATCH) {
            high = cand;
            low = c;
        } else if (std::fabs(cs.maxTemperature - other.minTemperature) < PAIR_MATCH) {
            high = c;
            low = cand;
        } else {
            return false;
        }
        // Far from the transition the pair would pin T where it cannot be (and step 1
        // would release it at the next check anyway): hold it only within that window.
        if (std::fabs(T - species[high]->minTemperature) / T > PAIR_RELEASE)
            return false;
        phasePairHigh = high;
        phasePairLow = low;
        phasePairActive = true;
        pairHeldHigh = transitionHigh = high;
        pairHeldLow = transitionLow = low;
        return true;
    };
    for (uint16_t c : activeCondensed)
        pairWith(c);
    for (const auto& [c, amount] : leftRange) {
        if (pairWith(c)) {
            // The phase just dropped for temperature is the partner: put it back.
            activeCondensed.push_back(c);
            species[c]->moles = amount;
            removedCondensed.erase(std::remove(removedCondensed.begin(), removedCondensed.end(), c),
                                   removedCondensed.end());
        }
    }
    activeCondensed.push_back(cand);
    // In a solve that settles, a phase enters once or twice (the step above lets a
    // barred phase back before convergence is declared); one that keeps entering is
    // being moved in and out between two condensed sets, neither of which holds.
    if (cand < phaseEntries.size() && ++phaseEntries[cand] >= PHASE_ENTRY_LIMIT)
        unsettledPhase = cand;
    species[cand]->moles = INITIAL_CONDENSED;
    species[cand]->logMoles = std::log(INITIAL_CONDENSED);
    resizeMatrix();
}

bool Mixture::condensedStep()
{
    const double T = temperature;

    // The held pair ends when a phase is used up or T has left the transition.
    if (phasePairActive) {
        const Species& high = *species[phasePairHigh];
        const Species& low = *species[phasePairLow];
        if (high.moles <= 0.0 || low.moles <= 0.0 || std::fabs(T - high.minTemperature) / T > PAIR_RELEASE)
            releasePhasePair();
    }

    bool removed = removeUsedUpPhases();
    std::vector<std::pair<uint16_t, double>> leftRange;
    removed = removeOutOfRangePhases(leftRange) || removed;
    if (phasePairActive && (!contains(activeCondensed, phasePairHigh) || !contains(activeCondensed, phasePairLow)))
        releasePhasePair();

    // Ageing of the barred list: in enthalpy-held solves each pass pushes a harmless
    // entry (species 0 is a gas), so a removed phase is barred for at most 20 passes.
    if (fixedEnthalpy)
        removedCondensed.push_front(0);
    while (removedCondensed.size() > REMOVED_KEPT)
        removedCondensed.pop_back();

    int candidate = bestCondensedCandidate(false);
    // Before convergence is declared, the barred species are given one more chance:
    // a phase barred earlier in this solve may be the one the final state needs.
    if (candidate < 0 && !removed) {
        candidate = bestCondensedCandidate(true);
        if (candidate >= 0) {
            const uint16_t c = static_cast<uint16_t>(candidate);
            removedCondensed.erase(std::remove(removedCondensed.begin(), removedCondensed.end(), c),
                                   removedCondensed.end());
        }
    }

    if (candidate >= 0) {
        insertCandidate(static_cast<uint16_t>(candidate), leftRange);
        // The new set must be independent (a held pair counts once). A phase made of
        // the active ones takes the place of the first of them its formation uses up.
        if (!quietRankTest)
            exchangeDependentPhase();
        condensedRankTest();
        return false;
    }

    // Nothing to insert: converged unless something left the set.
    if (removed) {
        resizeMatrix();
        return false;
    }
    removedCondensed.clear();
    return true;
}

bool Mixture::condensedRankTest()
{
    std::vector<uint16_t> rowsUsed;
    for (uint16_t c : activeCondensed) {
        if (phasePairActive && c == phasePairLow)
            continue;
        rowsUsed.push_back(c);
    }
    const int nc = static_cast<int>(rowsUsed.size());
    const int E = nElements;
    if (nc == 0 || E == 0)
        return true;
    Eigen::MatrixXd M(nc, E);
    for (int k = 0; k < nc; ++k) {
        for (int i = 0; i < E; ++i)
            M(k, i) = elementMatrix[i][rowsUsed[k]];
    }
    // Eigen's default threshold: a pivot counts above max pivot * min(rows, cols) * eps.
    const Eigen::Index r = Eigen::FullPivLU<Eigen::MatrixXd>(M).rank();
    if (r >= nc)
        return true;
    if (quietRankTest) {
        // The phase just inserted is the one that made the set dependent.
        const uint16_t c = activeCondensed.back();
        activeCondensed.pop_back();
        species[c]->moles = 0.0;
        removedCondensed.push_front(c);
        if (phasePairActive && (c == phasePairHigh || c == phasePairLow))
            releasePhasePair();
        resizeMatrix();
        return false;
    }

    rankTestFailed = true;
    raiseFlag(flagsL, code::L01);
    std::string names;
    for (int k = 0; k < nc; ++k) {
        Eigen::MatrixXd without(nc - 1, E);
        for (int m = 0, row = 0; m < nc; ++m) {
            if (m != k)
                without.row(row++) = M.row(m);
        }
        if (Eigen::FullPivLU<Eigen::MatrixXd>(without).rank() == r) {
            if (!names.empty())
                names += ", ";
            names += species[rowsUsed[k]]->name;
        }
    }
    reportEngineMessage({std::to_string(nc - r)
                                 + " species are linear combinaton of others and are conflicting. Remove said number "
                                   "from the following list: ",
                         names});
    return false;
}
