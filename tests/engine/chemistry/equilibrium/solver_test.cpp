// The equilibrium solve against its own optimality conditions over a table of mixtures,
// the equilibrium derivatives against finite differences of solved states, and the
// solve's ending in the cases that cannot converge.
#include <chrono>
#include <cmath>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "../../equilibrium_checks.h"
#include "../../flow/ode/perfect_gas.h"
#include "../../test_mixtures.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "support/scoped_preference.h"

namespace {

std::shared_ptr<Mixture> hydrogenOxygen(double oxidiserToFuel)
{
    const double fuel = 1.0 / (1.0 + oxidiserToFuel);
    return buildMixture({"H", "HO2", "H2", "H2O", "H2O2", "O", "OH", "O2", "O3", "H2O(L)", "H2O(cr)"},
                        {{"H2(L)", fuel}, {"O2(L)", 1.0 - fuel}}, {"H", "O", "E"});
}

class EquilibriumSolver : public QuietEngineTest { };

TEST_F(EquilibriumSolver, ConvergedStatesMeetTheMinimumConditions)
{
    const double ratios[] = {1.5, 4.0, 5.55157, 8.0, 16.0};
    const double pressures[] = {1e5, 53.3172e5, 2e7};
    for (double of : ratios) {
        for (double p : pressures) {
            const std::string what = "O/F " + std::to_string(of) + " p " + std::to_string(p);
            auto m = hydrogenOxygen(of);
            m->setReactantEnthalpy(298.15);
            m->reset();
            double T = T_SEED;
            ASSERT_TRUE(m->solveEquilibrium(T, p, true)) << what;
            expectOptimal(*m, T, p, what);
            m->frozenProperties(T);
            // The enthalpy held to within the heat of a hundredth of a kelvin.
            EXPECT_LE(std::fabs(m->enthalpySum * T - m->enthalpyTarget) * R_UNIVERSAL, 0.01 * m->cp) << what;
            EXPECT_DOUBLE_EQ(m->entropyTarget, m->entropySum);
            EXPECT_DOUBLE_EQ(m->entropy, m->entropySum * R_UNIVERSAL);

            // An expansion to a fiftieth of the pressure holds the chamber entropy.
            const double s0 = m->entropyTarget, h0 = m->enthalpy, e0 = m->entropy;
            m->enableIons();
            ASSERT_TRUE(m->solveEquilibrium(T, p / 50.0, false)) << what;
            expectOptimal(*m, T, p / 50.0, what + " expanded");
            EXPECT_LE(std::fabs(m->entropySum - s0), TOL_S) << what;
            EXPECT_EQ(m->entropyTarget, s0);
            EXPECT_EQ(m->enthalpy, h0);
            EXPECT_EQ(m->entropy, e0);
        }
    }
    EXPECT_FALSE(flagRaised(flagsSP, code::SP10));
}

// cp from two neighbouring (h,p) solves, gamma_s and the sound speed from two
// neighbouring (s,p) solves, (dlnV/dlnT)p from the volumes of the (h,p) pair, and
// (dlnV/dlnp)T from those through the relation between gamma_s, cp and cv.
// Aluminium products keep a condensed oxide in the system: liquid in a hot chamber, solid
// in a lean cool one, and beside liquid metal when the metal is in excess.
std::shared_ptr<Mixture> aluminium(double metal, double hydrogen)
{
    return buildMixture(
            {"AL", "ALO", "ALOH", "AL2O", "AL2O2", "ALO2", "ALH",  "HALO",   "HALO2", "AL(OH)2",  "AL(OH)3", "H",
             "H2", "H2O", "O",    "O2",   "OH",    "HO2",  "H2O2", "AL(cr)", "AL(L)", "AL2O3(a)", "AL2O3(L)"},
            {{"AL(cr)", metal}, {"H2(L)", hydrogen}, {"O2(L)", 1.0 - metal - hydrogen}}, {"Al", "H", "O", "E"});
}

TEST_F(EquilibriumSolver, DerivativesMatchFiniteDifferences)
{
    struct Case {
        std::shared_ptr<Mixture> mixture;
        double p;
        const char* what;
        bool condensed;
    } cases[] = {{hydrogenOxygen(5.55157), 53.3172e5, "H2/O2 5.55", false},
                 {hydrogenOxygen(8.0), 1e5, "H2/O2 8", false},
                 {hydrogenOxygen(3.0), 2e7, "H2/O2 3", false},
                 {hydrogenOxygen(5.55157), 53.3172e4, "H2/O2 5.55 low p", false},
                 {aluminium(0.2, 0.1), 7e6, "liquid alumina", true},
                 {aluminium(0.02, 0.02), 1e6, "solid alumina", true},
                 {aluminium(0.6, 0.2), 1e6, "solid alumina and liquid aluminium", true}};
    for (const Case& c : cases) {
        const std::string what = c.what;
        const std::shared_ptr<Mixture>& m = c.mixture;
        m->setReactantEnthalpy(298.15);
        m->reset();
        double T = T_SEED;
        ASSERT_TRUE(m->solveEquilibrium(T, c.p, true)) << what;
        ASSERT_EQ(m->activeCondensed.empty(), !c.condensed) << what;
        ASSERT_FALSE(m->phasePairActive) << what;
        m->equilibriumProperties(T);
        const double cp = m->cp, gammaS = m->gamma, a = m->soundSpeed;
        const double dlnVdlnT = m->dlnVdlnT, dlnVdlnP = m->dlnVdlnP, nR = m->gasConstant;
        const double h0 = m->enthalpyTarget, s0 = m->entropyTarget;

        // Tight tolerances for the differences themselves, for this case only.
        const ScopedPreference tolT(TOL_T, 1e-11);
        const ScopedPreference tolN(TOL_N, 1e-13);
        const ScopedPreference tolS(TOL_S, 1e-11);
        const double dh = 1e-4 * cp * T / R_UNIVERSAL; // about 0.01 % of T
        double T1 = T, T2 = T;
        m->enthalpyTarget = h0 + dh;
        ASSERT_TRUE(m->solveEquilibrium(T1, c.p, true));
        const double lnV1 = std::log(m->totalMoles * T1);
        m->enthalpyTarget = h0 - dh;
        ASSERT_TRUE(m->solveEquilibrium(T2, c.p, true));
        const double lnV2 = std::log(m->totalMoles * T2);
        EXPECT_NEAR(2 * dh * R_UNIVERSAL / (T1 - T2) / cp, 1.0, 2e-4) << what;
        EXPECT_NEAR((lnV1 - lnV2) / std::log(T1 / T2) / dlnVdlnT, 1.0, 2e-4) << what;

        const double eps = 1e-4;
        double Ta = T, Tb = T;
        m->enthalpyTarget = h0;
        m->entropyTarget = s0;
        ASSERT_TRUE(m->solveEquilibrium(Ta, c.p * (1 + eps), false));
        const double rhoA = c.p * (1 + eps) / (m->totalMoles * R_UNIVERSAL * Ta);
        ASSERT_TRUE(m->solveEquilibrium(Tb, c.p * (1 - eps), false));
        const double rhoB = c.p * (1 - eps) / (m->totalMoles * R_UNIVERSAL * Tb);
        const double gammaFD = std::log((1 + eps) / (1 - eps)) / std::log(rhoA / rhoB);
        EXPECT_NEAR(gammaFD / gammaS, 1.0, 1e-4) << what;
        const double aFD = std::sqrt(2 * eps * c.p / (rhoA - rhoB));
        EXPECT_NEAR(aFD / a, 1.0, 1e-4) << what;
        // gamma_s = -(cp/cv)/P with cv = cp + nR T'^2/P gives P from the others.
        const double P = -(cp + gammaFD * nR * dlnVdlnT * dlnVdlnT) / (gammaFD * cp);
        EXPECT_NEAR(P / dlnVdlnP, 1.0, 2e-4) << what;
    }
}

TEST_F(EquilibriumSolver, OneGasAloneHasFrozenProperties)
{
    auto m = buildMixture({"H2", "H2O(L)"}, {{"H2(L)", 1.0}}, {"H", "O", "E"});
    // One gas with a condensed species is refused; two gases of one element are not.
    EXPECT_TRUE(flagRaised(flagsL, code::L00));
    flagsL = 0;
    auto h = buildMixture({"H2", "H"}, {{"H2(L)", 1.0}}, {"H", "E"});
    ASSERT_EQ(flagsL.load(), 0u);
    h->reset();
    double T = 800.0;
    h->enthalpyTarget = 0.0;
    ASSERT_TRUE(h->solveEquilibrium(T, 1e5, true));
    // At this temperature H is a trace: the equilibrium cp is the frozen one.
    h->equilibriumProperties(T);
    const double cpEq = h->cp, gammaEq = h->gamma;
    h->frozenProperties(T);
    EXPECT_NEAR(cpEq / h->cp, 1.0, 1e-6);
    EXPECT_NEAR(gammaEq / h->gamma, 1.0, 1e-6);
    const Species& h2 = *h->species[0];
    EXPECT_NEAR(h->gamma, h2.cpR / (h2.cpR - 1.0), 1e-5);
}

TEST_F(EquilibriumSolver, PressureEntersThePotentialsAsLnP)
{
    auto m = hydrogenOxygen(5.55157);
    m->logPressureRatio = 0.0;
    m->evaluateSpecies(3000.0);
    std::vector<double> mu1 = m->chemicalPotentials, s1 = m->entropyTerms;
    m->logPressureRatio = std::log(10.0);
    m->evaluateSpecies(3000.0);
    for (int j = 0; j < m->nSpecies; ++j) {
        const double shift = j < m->nGas ? 2.302585 : 0.0;
        EXPECT_NEAR(m->chemicalPotentials[j] - mu1[j], shift, 1e-6);
        EXPECT_NEAR(s1[j] - m->entropyTerms[j], shift, 1e-6);
    }
}

// c* of a perfect gas against the closed form worked by hand, and of the published
// hydrogen/oxygen chamber against its published figure.
TEST_F(EquilibriumSolver, CharacteristicVelocityClosedForm)
{
    // Two inert gases of one Cp/R have gamma = (Cp/R)/(Cp/R - 1); the reactants carry
    // cp Tc, so the chamber is at Tc = 3000 K whatever the pressure, and
    //   c* = sqrt(R n Tc) / (sqrt(g) (2/(g + 1))^((g + 1)/(2 (g - 1))))
    // with n = 0.6/28 + 0.4/44 kmol/kg, sqrt(R n Tc) = 872.50 m/s. The denominators:
    //   Cp/R = 6:   g = 1.2,  sqrt(1.2) (1/1.1)^5.5 = 0.6485312
    //   Cp/R = 3.5: g = 1.4,  sqrt(1.4) (5/6)^3 = sqrt(1.4) 125/216 = 0.6847315
    //   Cp/R = 2.5: g = 5/3,  sqrt(5/3) (3/4)^2 = sqrt(5/3) 9/16 = 0.7261844
    struct Case {
        double cpR, gamma, denominator;
    };
    const Case cases[] = {{6.0, 1.2, 0.6485312}, {3.5, 1.4, 0.6847315}, {2.5, 5.0 / 3.0, 0.7261844}};
    using perfect_gas::gas;
    using perfect_gas::reactant;
    for (const Case& c : cases) {
        for (double p : {2e6, 2e7}) {
            SCOPED_TRACE("Cp/R " + std::to_string(c.cpR) + " at " + std::to_string(p) + " Pa");
            Mixture inert(2, 2, 3, 0, {gas("A", "He", 28.0, c.cpR), gas("B", "Ne", 44.0, c.cpR)},
                          {reactant("A0", "He", 28.0, c.cpR, 0.6), reactant("B0", "Ne", 44.0, c.cpR, 0.4)},
                          {"He", "Ne", "E"}, nullptr);
            inert.setReactantEnthalpy(298.15);
            inert.reset();
            double T = T_SEED;
            ASSERT_TRUE(inert.solveEquilibrium(T, p, true));
            const double cStar = inert.characteristicVelocity();
            EXPECT_NEAR(inert.gamma, c.gamma, 1e-9);
            // 2e-7: the denominators are rounded to 7 digits.
            EXPECT_NEAR(cStar / (std::sqrt(8314.51 * (0.6 / 28.0 + 0.4 / 44.0) * 3000.0) / c.denominator), 1.0, 2e-7);
        }
    }

    // The published hydrogen/oxygen chamber at 53.3172 bar: within a percent of the
    // reference program's throat-based c* (2332.3 m/s). The frozen exponent of the same
    // chamber (1.199 instead of 1.145) would give 2294 m/s, 1.6 % below it.
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    m->reset();
    double T = T_SEED;
    ASSERT_TRUE(m->solveEquilibrium(T, 53.3172e5, true));
    EXPECT_NEAR(m->characteristicVelocity() / 2332.3, 1.0, 0.01);
}

TEST_F(EquilibriumSolver, NoIterationAllowedFailsAtOnce)
{
    auto m = hydrogenOxygenRocket();
    m->reset();
    const ScopedPreference noIteration(MAX_ITER_EQ, 0u);
    double T = 3000.0;
    EXPECT_FALSE(m->solveEquilibrium(T, 1e6, true));
    EXPECT_TRUE(flagRaised(flagsSP, code::SP10));
    EXPECT_EQ(T, 3000.0);
}

TEST_F(EquilibriumSolver, MeaninglessInputsEndTheSolveOrStartFromTheSeed)
{
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    m->reset();
    for (double p : {0.0, -1e5, std::nan("")}) {
        flagsSP = 0;
        double T = 3000.0;
        EXPECT_FALSE(m->solveEquilibrium(T, p, true));
        EXPECT_TRUE(flagRaised(flagsSP, code::SP10));
        EXPECT_EQ(T, 3000.0);
    }
    for (double guess : {0.0, -5.0, std::nan("")}) {
        double T = guess;
        m->reset();
        ASSERT_TRUE(m->solveEquilibrium(T, 53.3172e5, true));
        EXPECT_NEAR(T, 3383.84, 0.4);
    }
}

// A breakdown into non-finite numbers restarts the composition at the seed temperature
// (ln T included) and the solve still converges, without a code (not even the gap
// code of species evaluated at a temperature that is not a number).
TEST_F(EquilibriumSolver, NonFiniteStateRestartsFromTheSeed)
{
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    m->reset();
    m->species[2]->logMoles = std::nan("");
    m->species[2]->moles = std::nan("");
    double T = 3000.0;
    ASSERT_TRUE(m->solveEquilibrium(T, 53.3172e5, true));
    EXPECT_NEAR(T, 3383.84, 0.4);
    EXPECT_NEAR(m->logTemperature, std::log(T), 1e-12);
    EXPECT_EQ(flagsSP.load() & (code::SP00 | code::SP10 | code::SP14), 0u);

    // A guess so low that the first step overflows breaks down the same way.
    flagsSP = 0;
    m->reset();
    T = 1e-300;
    ASSERT_TRUE(m->solveEquilibrium(T, 53.3172e5, true));
    EXPECT_NEAR(T, 3383.84, 0.4);
    EXPECT_EQ(flagsSP.load() & (code::SP00 | code::SP10 | code::SP14), 0u);
}

// An element that no selected product can carry (here oxygen with only hydrogen
// species, or oxygen only in condensed water at a temperature where it cannot form)
// must end the solve with SP10, not restart the assembly for ever.
TEST_F(EquilibriumSolver, ElementWithoutCarrierEndsTheSolve)
{
    const std::vector<std::vector<std::string>> productSets = {{"H", "H2"}, {"H", "H2", "H2O(L)"}};
    for (const auto& products : productSets) {
        flagsSP = 0;
        auto m = buildMixture(products, {{"H2(L)", 0.2}, {"O2(L)", 0.8}}, {"H", "O", "E"});
        ASSERT_EQ(flagsL.load(), 0u);
        m->setReactantEnthalpy(298.15);
        m->reset();
        double T = T_SEED;
        // The solve runs on a thread of its own: one that restarts for ever is reported
        // here after a generous wait (the test then still waits for it, until its timeout).
        std::future<bool> solve = std::async(std::launch::async, [&] { return m->solveEquilibrium(T, 1e6, true); });
        ASSERT_EQ(solve.wait_for(std::chrono::minutes(2)), std::future_status::ready) << "the solve does not end";
        EXPECT_FALSE(solve.get());
        EXPECT_TRUE(flagRaised(flagsSP, code::SP10));
        EXPECT_TRUE(flagRaised(flagsSP, code::SP14));
        EXPECT_EQ(T, T_SEED);
    }
}

// A reactant of zero amount leaves its element in the list with a zero total: its
// species stay negligible, its condensed phases never form, and the solve converges
// through the whole expansion.
TEST_F(EquilibriumSolver, ElementOfAReactantWithoutAmount)
{
    auto m = buildMixture({"AL", "ALO", "ALOH", "AL2O", "ALO2", "AL(OH)3", "H", "H2", "H2O", "O", "O2", "OH", "HO2",
                           "H2O2", "AL(cr)", "AL(L)", "AL2O3(a)", "AL2O3(L)"},
                          {{"AL(cr)", 0.0}, {"O2(L)", 0.85}, {"H2(L)", 0.15}}, {"Al", "H", "O", "E"});
    ASSERT_EQ(flagsL.load(), 0u);
    ASSERT_EQ(m->elementTargets[0], 0.0);
    m->setReactantEnthalpy(298.15);
    m->reset();
    double T = T_SEED;
    ASSERT_TRUE(m->solveEquilibrium(T, 30e5, true));
    for (double ratio = 2.0; ratio < 1e5; ratio *= 2.0) {
        m->enableIons();
        ASSERT_TRUE(m->solveEquilibrium(T, 30e5 / ratio, false)) << ratio;
        EXPECT_TRUE(m->activeCondensed.empty()) << ratio;
        for (const auto& s : m->species) {
            if (s->elementCounts({"Al"})[0] > 0.0) {
                EXPECT_LT(s->moleFraction, 1e-6) << s->name << " at " << ratio;
            }
        }
    }
    EXPECT_LT(T, 1000.0);
}

TEST_F(EquilibriumSolver, TraceSpeciesAreCutToZeroAndReturn)
{
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    m->reset();
    double T = T_SEED;
    ASSERT_TRUE(m->solveEquilibrium(T, 53.3172e5, true));
    m->enableIons();
    ASSERT_TRUE(m->solveEquilibrium(T, 53.3172e5 / 1000.0, false));
    const Species* h2o2 = findSpecies(*m, "H2O2");
    EXPECT_EQ(h2o2->moles, 0.0);
    const double kept = h2o2->logMoles;
    EXPECT_LT(kept - m->logMoles, MIN_SP_LOG_N);
    EXPECT_GT(kept, -1e3) << "the cut species keeps its logarithm";
    // Back to the chamber: H2O2 returns at its share (about 1e-5).
    ASSERT_TRUE(m->solveEquilibrium(T, 53.3172e5, false));
    EXPECT_NEAR(h2o2->moleFraction, 0.00001, 0.5e-5);
    EXPECT_NEAR(T, 3383.84, 0.4);
}

} // namespace
