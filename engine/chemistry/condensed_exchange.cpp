// A condensed phase whose composition is made of the active ones.
//
// With two elements at most two condensed phases of different compositions share the
// products with the gas (the phase rule). Along a flow the pair changes: metal-rich
// titanium burns to the gas with TiO(L) and Ti3O5(L), and as it cools Ti2O3(L), which is
// half of each, becomes the cheaper phase. It is then no conflict between the products a
// user chose but the exchange TiO + Ti3O5 -> 2 Ti2O3, which runs until the first of the
// two is used up (the Gibbs energy of pure phases is linear in their amounts). Made at
// once, it keeps the element totals and hands the iteration an independent set.
#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/LU>
#include <Eigen/QR>

#include "core/preferences.h"
#include "engine/chemistry/mixture.h"

namespace {
// Relative residual of a_cand - sum lambda_k a_k below which the inserted phase is made
// of the others: compositions are small whole numbers, so a dependence is exact.
constexpr double DEPENDENT = 1e-9;
constexpr double SHARE = 1e-12; // lambda_k at or below which phase k is no reactant of the exchange
} // namespace

bool Mixture::exchangeDependentPhase()
{
    // A held pair of one substance's phases is left to the rank test, which counts it once.
    if (activeCondensed.size() < 2 || phasePairActive)
        return false;
    const uint16_t cand = activeCondensed.back();
    const std::vector<uint16_t> others(activeCondensed.begin(), activeCondensed.end() - 1);
    const int E = nElements;
    Eigen::MatrixXd A(E, static_cast<Eigen::Index>(others.size()));
    Eigen::VectorXd b(E);
    for (int i = 0; i < E; ++i) {
        b[i] = elementMatrix[i][cand];
        for (std::size_t k = 0; k < others.size(); ++k)
            A(i, static_cast<Eigen::Index>(k)) = elementMatrix[i][others[k]];
    }
    const Eigen::VectorXd lambda = A.colPivHouseholderQr().solve(b);
    if (!lambda.allFinite() || (A * lambda - b).norm() > DEPENDENT * b.norm())
        return false;
    // The reactant of the exchange that is used up first.
    int first = -1;
    double extent = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < others.size(); ++k) {
        if (lambda[static_cast<Eigen::Index>(k)] <= SHARE)
            continue;
        const double e = std::max(0.0, species[others[k]]->moles) / lambda[static_cast<Eigen::Index>(k)];
        if (e < extent) {
            extent = e;
            first = static_cast<int>(k);
        }
    }
    if (first < 0)
        return false;
    for (std::size_t k = 0; k < others.size(); ++k) {
        Species& sp = *species[others[k]];
        sp.moles -= lambda[static_cast<Eigen::Index>(k)] * extent;
    }
    species[cand]->moles = std::max(extent, INITIAL_CONDENSED);
    species[cand]->logMoles = std::log(species[cand]->moles);
    const uint16_t gone = others[static_cast<std::size_t>(first)];
    species[gone]->moles = 0.0;
    if (gone < phaseExits.size())
        phaseExits[gone] = temperature;
    removedCondensed.push_front(gone);
    activeCondensed.erase(std::find(activeCondensed.begin(), activeCondensed.end(), gone));
    allMoles = gasMoles;
    for (uint16_t c : activeCondensed)
        allMoles += species[c]->moles;
    resizeMatrix();
    return true;
}

// Three condensed phases of two elements beside the gas leave no freedom (the phase
// rule): along an isentrope the exchange above runs at one temperature and pressure, an
// invariant point, and the states there with the flow's entropy are the mixes of two
// ends. A station whose flux lies between theirs is such a mix; its first end is a
// converged (s, p) state, the second the state with the exchange made.
bool Mixture::solveOtherSideOfExchange(double& T)
{
    if (fixedEnthalpy || phasePairActive || activeCondensed.size() < 2)
        return false;
    // The inactive phase that the converged potentials come closest to forming: at the
    // invariant point its Gibbs energy of formation is nil.
    int third = -1;
    double closest = std::numeric_limits<double>::infinity();
    for (uint16_t j = nGas; j < nSpecies; ++j) {
        if (absent(j) || std::find(activeCondensed.begin(), activeCondensed.end(), j) != activeCondensed.end()
            || !mayForm(j, temperature))
            continue;
        const double v = condensedCandidateValue(j, solution) * species[j]->molarMass; // per mole, over RT
        if (v < closest) {
            closest = v;
            third = j;
        }
    }
    if (third < 0)
        return false;
    const uint32_t codes = flagsSP.load(), loadCodes = flagsL.load();
    entropySolveStart = convergedState();
    const double atPoint = temperature;
    activeCondensed.push_back(static_cast<uint16_t>(third));
    species[third]->moles = 0.0;
    startIteration();
    bool converged = false;
    uint32_t used = 0;
    if (exchangeDependentPhase()) {
        // The phase the exchange used up stays out: near the point it is all but stable.
        barredPhase = removedCondensed.front();
        temperature = atPoint;
        logTemperature = std::log(atPoint);
        evaluateSpecies(atPoint);
        converged = iterate(used, codes & RANGE_CODES, MAX_ITER_EQ) == IterationEnd::Converged;
        barredPhase = -1;
    }
    flagsSP.store(codes);
    flagsL.store(loadCodes);
    return converged && finishConverged(T, used);
}

// A start whose condensed set is dependent cannot be iterated (its system is singular):
// the state a station across such an invariant point holds is a mix of both ends, three
// phases of two elements. The exchange among them is run, in the direction that ends it
// soonest, until one is used up; the iteration corrects the amounts from there.
void Mixture::separateDependentPhases()
{
    for (;;) {
        std::vector<uint16_t> phases;
        for (uint16_t c : activeCondensed) {
            if (!(phasePairActive && c == phasePairLow))
                phases.push_back(c); // a held pair counts once, as in the rank test
        }
        const int E = chargeBalance ? nElements - 1 : nElements;
        const auto nc = static_cast<Eigen::Index>(phases.size());
        if (nc < 2 || E < 1)
            return;
        Eigen::MatrixXd A(E, nc);
        for (int i = 0; i < E; ++i)
            for (Eigen::Index k = 0; k < nc; ++k)
                A(i, k) = elementMatrix[i][phases[static_cast<std::size_t>(k)]];
        const Eigen::FullPivLU<Eigen::MatrixXd> lu(A);
        if (lu.rank() == nc)
            return;
        const Eigen::VectorXd exchange = lu.kernel().col(0);
        // The smallest extent, either way, at which a phase is used up.
        Eigen::Index gone = -1;
        double extent = std::numeric_limits<double>::infinity();
        for (Eigen::Index k = 0; k < nc; ++k) {
            if (std::fabs(exchange[k]) <= SHARE * exchange.cwiseAbs().maxCoeff())
                continue;
            const double e = -std::max(0.0, species[phases[static_cast<std::size_t>(k)]]->moles) / exchange[k];
            if (std::fabs(e) < std::fabs(extent)) {
                extent = e;
                gone = k;
            }
        }
        if (gone < 0)
            return;
        for (Eigen::Index k = 0; k < nc; ++k) {
            Species& sp = *species[phases[static_cast<std::size_t>(k)]];
            sp.moles = k == gone ? 0.0 : std::max(0.0, sp.moles + extent * exchange[k]);
            if (sp.moles > 0.0)
                sp.logMoles = std::log(sp.moles);
        }
        const uint16_t used = phases[static_cast<std::size_t>(gone)];
        activeCondensed.erase(std::find(activeCondensed.begin(), activeCondensed.end(), used));
        if (phasePairActive && used == phasePairHigh)
            releasePhasePair();
        allMoles = gasMoles;
        for (uint16_t c : activeCondensed)
            allMoles += species[c]->moles;
        resizeMatrix();
    }
}
