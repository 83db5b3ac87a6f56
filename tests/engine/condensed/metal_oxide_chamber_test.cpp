// Chambers of a metal burning in oxygen whose products are the gas with one or two
// condensed phases of the metal and its oxide, every neutral product of the data file
// selected. Where the reactants are in the oxide's ratio (stoichiometric magnesium) or the
// metal's liquid shares the products with the oxide's (metal-rich beryllium), the phase
// rule fixes the temperature at the pressure and the state lies on a plateau of h(T).
//
// Expected figures: the independent minimisation of metal_oxide_by_hand.h, itself checked
// against the figures of the minimisation given with the issue of these cases.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/quiet_engine.h"
#include "../test_mixtures.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "metal_oxygen.h"

namespace {

using metal_oxygen::aluminium;
using metal_oxygen::beryllium;
using metal_oxygen::magnesium;
using metal_oxygen::MetalOxygen;
using metal_oxygen::MG_STOICHIOMETRIC;
using metal_oxygen::titanium;
using metal_oxygen::zirconium;

class MetalOxideChamber : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override { endQuietEngine(); }
};

} // namespace

// Before, every row but the Be/O2 50/50 rows up to 100 bar ended SP10 (magnesium: the
// gases alone drove T to 0 K or went round to the limit); Be/O2 50/50 at 1000 bar was
// "converged" on a state whose gas had vanished (5840.53 K, no gas). The aluminium,
// titanium and zirconium rows were not checked against an independent minimum before.
TEST_F(MetalOxideChamber, EveryChamberIsTheIndependentMinimum)
{
    struct Row {
        const char* what;
        MetalOxygen propellant;
        double bar;
        double issueT; // K, the issue's figure of the minimisation (0: none given)
    };
    const Row rows[] = {
            {"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 1.0, 0.0},
            {"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 10.0, 3958.05},
            {"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 300.0, 0.0},
            {"Mg/O2 70/30", magnesium(70.0), 100.0, 4536.27},
            {"Mg/O2 40/60", magnesium(40.0), 10.0, 0.0},
            {"Be/O2 50/50", beryllium(50.0), 30.0, 0.0},
            {"Be/O2 50/50", beryllium(50.0), 100.0, 4141.56},
            {"Be/O2 50/50", beryllium(50.0), 1000.0, 0.0},
            {"Be/O2 60/40", beryllium(60.0), 100.0, 0.0},
            {"Be/O2 45/55", beryllium(45.0), 1000.0, 0.0},
            // On the melting point of magnesia (3100 K): the gas with its solid and liquid.
            {"Mg/O2 80/20", magnesium(80.0), 1.0, 0.0},
            // Metal-rich aluminium, titanium and zirconium: the gas with liquid alumina,
            // with two titanium oxides (TiO(L) and Ti3O5(L)), with liquid zirconia and,
            // at 100 bar, liquid zirconium.
            {"Al/O2 70/30", aluminium(70.0), 10.0, 0.0},
            {"Al/O2 70/30", aluminium(70.0), 100.0, 0.0},
            {"Al/O2 70/30", aluminium(70.0), 1000.0, 0.0},
            {"Ti/O2 70/30", titanium(70.0), 10.0, 0.0},
            {"Ti/O2 70/30", titanium(70.0), 100.0, 0.0},
            {"Zr/O2 80/20", zirconium(80.0), 10.0, 0.0},
            {"Zr/O2 80/20", zirconium(80.0), 100.0, 0.0},
            // Above 6000 K, the top of the liquids' data, each liquid extrapolated. Before,
            // a liquid could stay there but not form: Ti/O2 ended at 6291.885 K without
            // TiO(L), Zr/O2 at 6432.819 K without Zr(L), and stoichiometric Mg/O2 at
            // 1000 bar (6125.54 K) ended SP10.
            {"Ti/O2 70/30", titanium(70.0), 1000.0, 0.0},
            {"Zr/O2 80/20", zirconium(80.0), 1000.0, 0.0},
            {"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 1000.0, 0.0},
    };
    for (const Row& row : rows) {
        const std::string at = std::string(row.what) + " at " + std::to_string(static_cast<int>(row.bar)) + " bar";
        double h0 = 0.0;
        const metal_oxide::System hand = row.propellant.hand(h0);
        const metal_oxide::State st = hand.ofEnthalpy(h0, row.bar * 1e5, 300.0, 9000.0);
        ASSERT_TRUE(st.valid) << at;
        if (row.issueT > 0.0) {
            EXPECT_NEAR(st.T, row.issueT, 0.01) << "the hand calculation, " << at;
        }

        flagsSP = 0;
        auto m = row.propellant.mixture();
        ASSERT_TRUE(m);
        m->reset();
        double T = T_SEED;
        ASSERT_TRUE(m->solveEquilibrium(T, row.bar * 1e5, true)) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        std::printf("%-22s %6.0f bar: T %.3f (by hand %.3f)", row.what, row.bar, T, st.T);
        EXPECT_NEAR(T, st.T, 5e-4 * st.T) << at;
        for (const std::string& name : row.propellant.condensed) {
            const Species* s = findSpecies(*m, name);
            ASSERT_NE(s, nullptr) << name;
            const double engine = s->moles > 0.0 ? s->moleFraction : 0.0;
            if (engine > 0.0 || st.fraction(name) > 0.0)
                std::printf("  %s %.5f (%.5f)", name.c_str(), engine, st.fraction(name));
            EXPECT_NEAR(engine, st.fraction(name), 1e-3) << name << ", " << at;
        }
        std::printf("\n");
    }
}

// Metal-rich beryllium at 1000 bar above 50 % by mass: the gas with both liquids would
// need negative moles, so no chamber with a gas exists (the hand calculation finds none
// between 300 and 6000 K). The solve refuses it, saying that below the temperature it
// held it found no equilibrium with a gas at that pressure.
TEST_F(MetalOxideChamber, AChamberWithoutAGasIsRefusedSayingSo)
{
    const MetalOxygen propellant = beryllium(55.0);
    double h0 = 0.0;
    const metal_oxide::System hand = propellant.hand(h0);
    EXPECT_THROW(hand.ofEnthalpy(h0, 1000e5, 300.0, 6000.0), std::runtime_error);
    auto m = propellant.mixture();
    ASSERT_TRUE(m);
    m->reset();
    double T = T_SEED;
    EXPECT_FALSE(m->solveEquilibrium(T, 1000e5, true));
    EXPECT_TRUE(flagRaised(flagsSP, code::SP10));
    const Mixture::EquilibriumFailure& f = m->lastFailure;
    EXPECT_TRUE(f.gasVanishesBelow);
    // It held states with a gas down to near the three-phase temperature at 1000 bar
    // (which holds for any mixture ratio: the 45/55 chamber lies on it), each with more
    // than the propellant's enthalpy.
    const metal_oxide::State plateau = beryllium(45.0).hand(h0).ofEnthalpy(h0, 1000e5, 300.0, 6000.0);
    EXPECT_NEAR(f.heldTemperature, plateau.T, 0.01 * plateau.T);
}

// The nozzle after each kind of chamber is a flow: every station carries the throat's
// mass flow and the throat is sonic on the flow's own sound speed. Before, the runs
// after a chamber whose temperature the phase rule fixes (stoichiometric magnesium,
// beryllium with both liquids) ended with a station pressure that was no number: the
// temperature derivatives of such a state are singular. (Stoichiometric magnesium and
// Be/O2 60/40 still end ODE10 where their isentrope reaches the melting point of the
// oxide, a state of gas and two phases of one substance.)
TEST_F(MetalOxideChamber, TheNozzleAfterEveryKindOfChamberIsAFlow)
{
    struct Row {
        const char* what;
        MetalOxygen propellant;
        double bar;
    };
    const Row rows[] = {{"Mg/O2 70/30", magnesium(70.0), 50.0},
                        {"Mg/O2 40/60", magnesium(40.0), 50.0},
                        {"Be/O2 50/50", beryllium(50.0), 30.0},
                        {"Be/O2 50/50", beryllium(50.0), 100.0}};
    for (const Row& row : rows) {
        const std::string at = std::string(row.what) + " at " + std::to_string(static_cast<int>(row.bar)) + " bar";
        flagsSP = 0;
        flagsODE = 0;
        auto m = row.propellant.mixture();
        ASSERT_TRUE(m);
        const NozzleRun run = runNozzle(m, row.bar * 1e5);
        std::printf("%-22s %6.0f bar: %s, c* %.2f m/s, Ivac %.2f m/s, exit T %.1f K\n", row.what, row.bar,
                    run.failed ? "failed" : "a result", run.cStar, run.ivac, run.rv->T.back());
        ASSERT_FALSE(run.failed) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        const RocketVariables& rv = *run.rv;
        const unsigned t = rv.throatIndex;
        const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
        for (unsigned k = 0; k < rv.stationCount; ++k)
            EXPECT_NEAR(rv.rho[k] * rv.u[k] * rv.area[k] / mdot, 1.0, 1e-3) << "station " << k << ", " << at;
        EXPECT_NEAR(rv.u[t] / rv.soundSpeed[t], 1.0, 1e-3) << at;
    }
}

// Metal-rich titanium expands from the gas with TiO(L) and Ti3O5(L) to the gas with
// Ti2O3(L) and Ti3O5(L): at some 4010 K at 1.8 bar Ti2O3(L), half of each of the other
// two, becomes the cheaper phase and TiO(L) is used up. Before, the state after the
// chamber's at a lower pressure on its isentrope ended L01 with a box asking the user to
// remove one of the three oxides. Expected: the isentrope of the independent minimisation.
TEST_F(MetalOxideChamber, AnOxideMadeOfTheOtherTwoTakesThePlaceOfOne)
{
    const MetalOxygen propellant = titanium(70.0);
    double h0 = 0.0;
    const metal_oxide::System hand = propellant.hand(h0);
    const metal_oxide::State chamber = hand.ofEnthalpy(h0, 10e5, 300.0, 9000.0);
    ASSERT_TRUE(chamber.valid);
    ASSERT_EQ(chamber.condensed.count("TiO(L)"), 1u);
    auto m = propellant.mixture();
    ASSERT_TRUE(m);
    m->reset();
    double T = T_SEED;
    ASSERT_TRUE(m->solveEquilibrium(T, 10e5, true));
    for (double p : {1.9e5, 1.79e5, 1.2e5}) {
        const std::string at = " at " + std::to_string(p) + " Pa";
        const metal_oxide::State st = hand.ofEntropy(chamber.s, p, 3000.0, 4600.0);
        ASSERT_TRUE(st.valid) << at;
        flagsL = 0;
        double Ts = T;
        ASSERT_TRUE(m->solveEquilibrium(Ts, p, false)) << at;
        EXPECT_FALSE(flagRaised(flagsL, code::L01)) << at;
        EXPECT_NEAR(Ts, st.T, 5e-4 * st.T) << at;
        for (const std::string& name : propellant.condensed) {
            const Species* s = findSpecies(*m, name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_NEAR(s->moles > 0.0 ? s->moleFraction : 0.0, st.fraction(name), 1e-3) << name << at;
        }
        T = Ts;
    }
}
