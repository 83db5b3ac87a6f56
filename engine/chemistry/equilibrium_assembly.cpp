// The iteration system of the equilibrium's Newton step: the element totals of the
// composition, then the matrix and right-hand side in the element potentials, the
// condensed amounts, d ln n and d ln T.
#include <algorithm>
#include <cmath>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/mixture.h"

namespace {
constexpr double ABSENT_ELEMENT_POTENTIAL = -1000.0;
} // namespace

namespace {
// W sums of x times each of W consecutive rows (of length n) of y, each over j in order.
template <int W>
void dotProducts(const double* x, const double* y, std::size_t n, double* out)
{
    double v[W] = {};
    for (std::size_t j = 0; j < n; ++j) {
        const double e = x[j];
        for (int q = 0; q < W; ++q)
            v[q] += e * y[static_cast<std::size_t>(q) * n + j];
    }
    for (int q = 0; q < W; ++q)
        out[q] = v[q];
}
} // namespace

void Mixture::collectActiveGases()
{
    activeGases.clear();
    activeMoles.clear();
    for (uint16_t j = 0; j < nGas; ++j) {
        const double n = species[j]->moles;
        if (n != 0.0) {
            activeGases.push_back(j);
            activeMoles.push_back(n);
        }
    }
    activeElementMoles.resize(static_cast<std::size_t>(nElements) * activeGases.size());
    activeElementCounts.resize(static_cast<std::size_t>(nElements) * activeGases.size());
}

void Mixture::gatherElementRows()
{
    const int E = nElements;
    const std::size_t nA = activeGases.size();
    const uint16_t* gases = activeGases.data();
    const double* moles = activeMoles.data();
    for (int i = 0; i < E; ++i) {
        const double* a = elementMatrix[i].data();
        double* c = activeElementCounts.data() + static_cast<std::size_t>(i) * nA;
        double* m = activeElementMoles.data() + static_cast<std::size_t>(i) * nA;
        double sum = 0.0;
        for (std::size_t k = 0; k < nA; ++k) {
            c[k] = a[gases[k]];
            m[k] = c[k] * moles[k];
            sum += m[k];
        }
        gasElementTotals[i] = sum;
    }
}

bool Mixture::assembleMatrix()
{
    // An element only condensed products hold needs one of them in the system from the
    // start (and again whenever its last carrier has left): no gas can be revived for it.
    if (!gaslessElements.empty())
        insertCondensedCarriers();
    if (!sumElementTotals())
        return false;
    fillIterationSystem();
    return true;
}

bool Mixture::sumElementTotals()
{
    const int E = nElements;
    bool revived = false;

    // The gases that hold moles, with their amounts and element rows (a_ij n_j and a_ij,
    // row-major over these gases) side by side: the other gases add exact zeros to every
    // sum of the assembly, so the sums skip them. Every gas still gets its correction
    // and its potential in the iteration (a trace species can come back).
    collectActiveGases();
    for (;;) {
        gatherElementRows();
        int empty = -1;
        for (int i = 0; i < E && empty < 0; ++i) {
            const std::vector<double>& a = elementMatrix[i];
            double sum = gasElementTotals[i];
            for (uint16_t c : activeCondensed)
                sum += a[c] * species[c]->moles;
            elementTotals[i] = sum;
            // An element the reactants do not contain (a reactant of zero amount) is
            // rightly absent: nothing to revive; its row is closed below.
            if (sum == 0.0 && !(chargeBalance && i == E - 1) && elementTargets[i] > 0.0)
                empty = i;
        }
        if (empty < 0)
            break;
        // No present species carries this element. Revive the absent gases once; if
        // that cannot help (no active species holds the element at all) the solve must
        // end rather than restart this assembly for ever.
        if (revived) {
            carrierlessElement = empty;
            return false;
        }
        revived = true;
        raiseFlag(flagsSP, code::SP14);
        for (uint16_t j = 0; j < nGas; ++j) {
            Species& sp = *species[j];
            if (sp.moles == 0.0 && !absent(j) && (chargeBalance || electronCount(j) == 0.0)) {
                sp.moles = SING_RESET;
                gasMoles += SING_RESET;
            }
        }
        evaluateSpecies(temperature);
        collectActiveGases();
    }
    return true;
}

void Mixture::fillIterationSystem()
{
    const int E = nElements;
    const int s = systemSize;
    const int nc = static_cast<int>(activeCondensed.size());
    const std::size_t nA = activeGases.size();

    Eigen::MatrixXd& A = iterationMatrix;
    Eigen::VectorXd& b = rightHandSide;
    A.setZero();
    b.setZero();
    const int ln = s - 2, lt = s - 1;

    // Per-gas products used by several entries.
    double sumMu = 0.0, sumHMu = 0.0, sumSMu = 0.0, diagT = 0.0;
    for (std::size_t k = 0; k < nA; ++k) {
        const uint16_t j = activeGases[k];
        const Species& sp = *species[j];
        const double n = activeMoles[k];
        const double H = sp.enthalpyRT, S = entropyTerms[j], mu = chemicalPotentials[j];
        sumMu += n * mu;
        sumHMu += n * H * mu;
        sumSMu += n * S * mu;
        diagT += fixedEnthalpy ? n * (sp.cpR + H * H) : n * (sp.cpR + H * S);
    }
    for (uint16_t c : activeCondensed)
        diagT += species[c]->moles * species[c]->cpR;

    activeEnthalpy.resize(nA);
    activeEntropy.resize(nA);
    activePotential.resize(nA);
    for (std::size_t k = 0; k < nA; ++k) {
        const uint16_t j = activeGases[k];
        activeEnthalpy[k] = species[j]->enthalpyRT;
        activeEntropy[k] = entropyTerms[j];
        activePotential[k] = chemicalPotentials[j];
    }
    fillElementRows();
    for (int k = 0; k < nc; ++k) {
        const uint16_t c = activeCondensed[k];
        A(E + k, lt) = species[c]->enthalpyRT;
        A(lt, E + k) = fixedEnthalpy ? species[c]->enthalpyRT : entropyTerms[c];
        b(E + k) = chemicalPotentials[c];
    }
    // The row of an absent element is empty once its species are cut off, which would
    // make the system singular: fix its potential at a value so low that every species
    // holding the element keeps being driven down instead of coming back.
    for (int i = 0; i < E; ++i) {
        if (elementTotals[i] == 0.0 && elementTargets[i] <= 0.0 && !(chargeBalance && i == E - 1) && A(i, i) == 0.0) {
            A(i, i) = 1.0;
            b(i) = ABSENT_ELEMENT_POTENTIAL;
        }
    }
    A(ln, ln) = gasMoles - totalMoles;
    A(ln, lt) = gasEnthalpySum;
    A(lt, ln) = fixedEnthalpy ? gasEnthalpySum : gasEntropySum;
    A(lt, lt) = diagT;
    b(ln) = totalMoles - gasMoles + sumMu;
    if (fixedEnthalpy)
        b(lt) = enthalpyTarget / temperature - enthalpySum + sumHMu;
    else
        b(lt) = entropyTarget - entropySum + totalMoles - gasMoles + sumSMu;
    if (temperatureHeld)
        holdTemperatureRow();
}

void Mixture::fillElementRows()
{
    // The rows and columns of the element potentials: sum_j a_ij a_kj n_j, the condensed
    // counts, the gas totals, the energy terms and the element right-hand sides.
    const int E = nElements;
    const int s = systemSize;
    const int nc = static_cast<int>(activeCondensed.size());
    const std::size_t nA = activeGases.size();
    const int ln = s - 2, lt = s - 1;
    Eigen::MatrixXd& A = iterationMatrix;
    Eigen::VectorXd& b = rightHandSide;
    for (int i = 0; i < E; ++i) {
        const double* em = activeElementMoles.data() + static_cast<std::size_t>(i) * nA;
        // Up to four sums of row i at a time, each still over the gases in order:
        // independent chains of additions rather than one after another.
        for (int k = 0; k <= i;) {
            const double* counts = activeElementCounts.data() + static_cast<std::size_t>(k) * nA;
            double v[4];
            const int w = std::min(4, i + 1 - k);
            switch (w) {
            case 4: dotProducts<4>(em, counts, nA, v); break;
            case 3: dotProducts<3>(em, counts, nA, v); break;
            case 2: dotProducts<2>(em, counts, nA, v); break;
            default: dotProducts<1>(em, counts, nA, v); break;
            }
            for (int q = 0; q < w; ++q) {
                A(i, k + q) = v[q];
                A(k + q, i) = v[q];
            }
            k += w;
        }
        double nH = 0.0, nS = 0.0, nMu = 0.0;
        for (std::size_t j = 0; j < nA; ++j) {
            if (em[j] == 0.0)
                continue;
            nH += em[j] * activeEnthalpy[j];
            nS += em[j] * activeEntropy[j];
            nMu += em[j] * activePotential[j];
        }
        for (int k = 0; k < nc; ++k) {
            double a = elementMatrix[i][activeCondensed[k]];
            A(i, E + k) = a;
            A(E + k, i) = a;
        }
        A(i, ln) = gasElementTotals[i];
        A(ln, i) = gasElementTotals[i];
        A(i, lt) = nH;
        A(lt, i) = fixedEnthalpy ? nH : nS;
        b(i) = elementTargets[i] - elementTotals[i] + nMu;
    }
}

void Mixture::holdTemperatureRow()
{
    // d ln T = 0: the energy row gives way to the temperature itself.
    const int lt = systemSize - 1;
    iterationMatrix.row(lt).setZero();
    iterationMatrix(lt, lt) = 1.0;
    rightHandSide(lt) = 0.0;
}
