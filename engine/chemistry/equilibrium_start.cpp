// The start of an equilibrium solve: the system's size, the initial composition, the
// charge balance, and the state a nearby solve starts from.
#include <algorithm>
#include <cmath>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/mixture.h"

// Sizes the Newton system as element rows plus active condensed phases plus two, and the
// correction vector as gases plus active condensed phases plus two. For example, 4 elements, 1
// condensed phase and 10 gases give 7 and 13.
void Mixture::resizeMatrix()
{
    const std::size_t nc = activeCondensed.size();
    systemSize = static_cast<uint16_t>(nElements + nc + 2);
    correctionSize = static_cast<uint16_t>(nGas + nc + 2);
    // Buffers are reallocated and zeroed only when their size changes; a call at the same size
    // keeps their old contents.
    if (iterationMatrix.rows() != systemSize || iterationMatrix.cols() != systemSize)
        iterationMatrix.setZero(systemSize, systemSize);
    if (rightHandSide.size() != systemSize)
        rightHandSide.setZero(systemSize);
    if (solution.size() != systemSize)
        solution.setZero(systemSize);
    if (previousSolution.size() != systemSize)
        previousSolution.setZero(systemSize);
}

void Mixture::reset()
{
    // The condensed sets and the held pair are cleared before resizeMatrix, so the new size counts
    // no condensed phase.
    activeCondensed.clear();
    removedCondensed.clear();
    releasePhasePair();
    resizeMatrix();
    initialEstimate();
}

Mixture::EquilibriumStart Mixture::convergedState() const
{
    EquilibriumStart st;
    // Values are stored in internal species order; startFrom accepts them only when their counts
    // match the species list.
    st.moles.reserve(species.size());
    st.logMoles.reserve(species.size());
    for (const auto& sp : species) {
        st.moles.push_back(sp->moles);
        st.logMoles.push_back(sp->logMoles);
    }
    st.totalMoles = totalMoles;
    st.logMoles_ = logMoles;
    st.gasMoles = gasMoles;
    st.allMoles = allMoles;
    st.activeCondensed = activeCondensed;
    st.chargeBalance = chargeBalance;
    st.nElements = nElements;
    st.phasePairActive = phasePairActive;
    st.phasePairHigh = phasePairHigh;
    st.phasePairLow = phasePairLow;
    return st;
}

void Mixture::startFrom(const EquilibriumStart& st)
{
    // A mixture without species records, or a state of another species count, falls back to a
    // fresh start.
    if (!hasSpeciesRecords() || st.moles.size() != species.size() || st.logMoles.size() != species.size()) {
        reset();
        return;
    }
    for (std::size_t j = 0; j < species.size(); ++j) {
        species[j]->moles = st.moles[j];
        species[j]->logMoles = st.logMoles[j];
    }
    totalMoles = st.totalMoles;
    logMoles = st.logMoles_;
    gasMoles = st.gasMoles;
    allMoles = st.allMoles;
    activeCondensed = st.activeCondensed;
    removedCondensed.clear();
    chargeBalance = st.chargeBalance;
    nElements = st.nElements;
    phasePairActive = st.phasePairActive;
    phasePairHigh = st.phasePairHigh;
    phasePairLow = st.phasePairLow;
    // Comes after nElements and activeCondensed are restored, since both fix the system size;
    // enableIons then adds the charge row if the stored state had none.
    resizeMatrix();
    enableIons();
}

void Mixture::releasePhasePair()
{
    phasePairActive = false;
    phasePairHigh = 0;
    phasePairLow = 0;
}

void Mixture::initialEstimate()
{
    if (!hasSpeciesRecords())
        return;
    // The charge row is settled first, because the loop below gives ions a share only when
    // chargeBalance holds.
    if (!chargeBalance)
        addChargeBalance();
    totalMoles = gasMoles = allMoles = INITIAL_MIX_N;
    logMoles = std::log(totalMoles);
    // The gases share INITIAL_MIX_N; those of an element no reactant brings stay empty.
    uint16_t sharing = 0;
    for (uint16_t j = 0; j < nGas; ++j)
        sharing += absent(j) ? 0 : 1;
    // With 5 gases of which 1 is absent, each present gas gets INITIAL_MIX_N/4; the max keeps the
    // divisor at least 1 when every gas is absent.
    const double share = INITIAL_MIX_N / std::max<uint16_t>(sharing, 1);
    for (uint16_t j = 0; j < nGas; ++j) {
        Species& s = *species[j];
        if (absent(j)) {
            s.moles = 0.0;
            s.logMoles = MIN_SP_LOG_N - 100.0;
        } else if (chargeBalance || electronCount(j) == 0.0) {
            s.moles = share;
            s.logMoles = std::log(s.moles);
        } else {
            s.moles = 0.0;
            s.logMoles = MIN_ION_LOG_N - 100.0;
        }
    }
    // Active condensed phases add to allMoles only; totalMoles and gasMoles stay at INITIAL_MIX_N.
    for (uint16_t j = nGas; j < nSpecies; ++j)
        species[j]->moles = 0.0;
    for (uint16_t c : activeCondensed) {
        species[c]->moles = INITIAL_CONDENSED;
        species[c]->logMoles = std::log(INITIAL_CONDENSED);
        allMoles += INITIAL_CONDENSED;
    }
    // The active set may have changed since the last sizing (the non-finite guard).
    resizeMatrix();
}

void Mixture::enableIons()
{
    if (!chargeBalance)
        addChargeBalance();
}

void Mixture::addChargeBalance()
{
    // Nothing is added without an electron row, when the row is already counted (nElements equals
    // the symbol count), or while condensed phases are active; the system is still resized.
    if (electronRow < 0 || nElements == elementSymbols.size() || !activeCondensed.empty()) {
        resizeMatrix();
        return;
    }
    bool found = false;
    for (uint16_t j = 0; j < nGas; ++j) {
        if (electronCount(j) != 0.0 && !absent(j)) {
            species[j]->moles = ION_RESET;
            species[j]->logMoles = LOG_ION_RESET;
            totalMoles += ION_RESET;
            gasMoles += ION_RESET;
            found = true;
        }
    }
    // The electron row joins only if some present gas carries charge; each such ion added
    // ION_RESET to totalMoles, so ln n is recomputed.
    if (found) {
        chargeBalance = true;
        ++nElements;
        logMoles = std::log(totalMoles);
    }
    resizeMatrix();
}
