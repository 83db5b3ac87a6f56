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

#include <Eigen/QR>

#include "core/preferences.h"
#include "engine/mixture.h"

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
