// Chambers of a metal burning in oxygen whose products are the gas with one or two
// condensed phases of the metal and its oxide, every neutral product of the data file
// selected. Where the reactants are in the oxide's ratio (stoichiometric magnesium) or the
// metal's liquid shares the products with the oxide's (metal-rich beryllium), the phase
// rule fixes the temperature at the pressure and the state lies on a plateau of h(T).
//
// Expected figures: the independent minimisation of metal_oxide_by_hand.h, itself checked
// against the figures of the minimisation given with the issue of these cases.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/quiet_engine.h"
#include "../../test_mixtures.h"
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
// temperature derivatives of such a state are singular. Stoichiometric magnesium (from
// 10 bar down) and Be/O2 60/40 ended ODE10 until their stations could cross the point
// where the isentrope reaches the oxide's melting temperature with no freedom left (gas,
// both phases of the oxide, and the metal's liquid for beryllium), a plateau of one
// pressure; lean magnesium crosses the melting temperature on a plateau of one
// temperature.
TEST_F(MetalOxideChamber, TheNozzleAfterEveryKindOfChamberIsAFlow)
{
    struct Row {
        const char* what;
        MetalOxygen propellant;
        double bar;
    };
    const Row rows[] = {{"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 100.0},
                        {"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 300.0},
                        {"Mg/O2 70/30", magnesium(70.0), 50.0},
                        {"Mg/O2 70/30", magnesium(70.0), 100.0},
                        {"Mg/O2 40/60", magnesium(40.0), 10.0},
                        {"Mg/O2 40/60", magnesium(40.0), 50.0},
                        {"Be/O2 50/50", beryllium(50.0), 30.0},
                        {"Be/O2 50/50", beryllium(50.0), 100.0},
                        {"Be/O2 50/50", beryllium(50.0), 1000.0},
                        {"Be/O2 60/40", beryllium(60.0), 100.0}};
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

namespace {

// The equilibrium isentrope of the hand calculation from a chamber (h0, s) at pc: the
// mass flux rho u of the state of entropy s at p (rho = p/(N R T) of the gas, the
// condensed phases taking no volume; u from h0 - h), its largest value (the throat,
// found by golden section on ln p) and the supersonic pressure of a given flux. The
// states are looked for between lo and hi K.
struct HandIsentrope {
    const metal_oxide::System& hand;
    double h0, s, pc;

    double flux(const metal_oxide::State& st) const
    {
        return std::sqrt(2.0 * (h0 - st.h)) * st.p / (st.gasMoles * beryllia::R * st.T);
    }
    metal_oxide::State at(double p, double lo, double hi) const { return hand.ofEntropy(s, p, lo, hi); }
    // Looked for between `from` and `to` times pc (a chamber almost wholly condensed has
    // its throat within a few percent of pc).
    metal_oxide::State throat(double lo, double hi, double from = 0.3, double to = 0.95) const
    {
        auto f = [&](double lnP) { return flux(at(std::exp(lnP), lo, hi)); };
        const double g = 0.5 * (std::sqrt(5.0) - 1.0);
        double a = std::log(from * pc), b = std::log(to * pc);
        for (int it = 0; it < 60; ++it) {
            const double x1 = b - g * (b - a), x2 = a + g * (b - a);
            if (f(x1) > f(x2))
                b = x2;
            else
                a = x1;
        }
        return at(std::exp(0.5 * (a + b)), lo, hi);
    }
    // Between pLow and pHigh, where the flux falls with the pressure.
    metal_oxide::State supersonic(double target, double pLow, double pHigh, double lo, double hi) const
    {
        double a = std::log(pLow), b = std::log(pHigh);
        for (int it = 0; it < 60; ++it) {
            const double mid = 0.5 * (a + b);
            (flux(at(std::exp(mid), lo, hi)) < target ? a : b) = mid;
        }
        return at(std::exp(0.5 * (a + b)), lo, hi);
    }
};

double stationFraction(const RocketVariables& rv, const std::string& name, unsigned k)
{
    for (std::size_t j = 0; j < rv.speciesNames.size(); ++j)
        if (rv.speciesNames[j] == name)
            return rv.moleFractions[j][k];
    return NAN;
}

// The stations form one flow: each carries the throat's mass flow, at the chamber's
// entropy and its total enthalpy h + u^2/2.
void expectOneFlow(const RocketVariables& rv, const std::string& at)
{
    const unsigned t = rv.throatIndex;
    const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
    for (unsigned k = 0; k < rv.stationCount; ++k) {
        EXPECT_NEAR(rv.rho[k] * rv.u[k] * rv.area[k] / mdot, 1.0, 1e-3) << "station " << k << ", " << at;
        EXPECT_NEAR(rv.s[k], rv.chamberS, 1e-6 * std::fabs(rv.chamberS)) << "station " << k << ", " << at;
        EXPECT_NEAR(rv.h[k] + 0.5 * rv.u[k] * rv.u[k], rv.chamberH, 1e-6 * std::fabs(rv.chamberH))
                << "station " << k << ", " << at;
    }
}

const char* nozzleName(TestNozzle nozzle)
{
    return nozzle == TestNozzle::Conical25    ? "Conical 25"
            : nozzle == TestNozzle::TabCone40 ? "the tab's 40:1 cone"
                                              : "the 40:1 cone";
}

} // namespace

// Stoichiometric magnesium expands on the vaporisation curve of liquid magnesia, and
// metal-rich Be/O2 on the three-phase curve of the gas with liquid beryllium and liquid
// beryllia, until the curve reaches the oxide's melting temperature: there the oxide's
// solid joins, which leaves no freedom, and the nozzle widens at that one temperature and
// pressure while the liquid oxide freezes, its stations mixes of the two ends of the
// plateau; below, the solid oxide. Before, the stations there found no equilibrium (SP10)
// or no flow, and the runs ended ODE10. Be/O2 55/45 at 30 bar and 60/40 at 100 bar on
// "Conical 25" still ended ODE10: a station whose search fell on the invariant point's
// own pressure found each side's state there a hair across the transition, and neither
// was taken. Metal-rich titanium reaches such a point with three liquid oxides (at some
// 4014 K and 1.88 bar Ti2O3(L) forms as TiO(L) or Ti3O5(L) is used up; the row's
// `liquid` is the phase used up, `solid` the one formed and `metalPhase` the one present
// at both ends); before, its runs on "Conical 25" ended ODE10 with a station at 101 % of
// the throat's flow. Every figure is judged against the
// hand isentrope: c*, the throat, each station on the plateau (its temperature, pressure
// and condensed fractions from its area) and the exit; every station carries the
// throat's flow, the chamber's entropy and its enthalpy (h + u^2/2).
TEST_F(MetalOxideChamber, TheFlowCrossesTheOxidesInvariantPointAsTheHandIsentrope)
{
    struct Row {
        const char* what;
        MetalOxygen propellant;
        double bar;
        const char *solid, *liquid, *metalPhase;
        TestNozzle nozzle;
    };
    const Row rows[] = {
            {"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 1.0, "MgO(cr)", "MgO(L)", "", TestNozzle::Cone40},
            {"Mg/O2 stoichiometric", magnesium(MG_STOICHIOMETRIC), 10.0, "MgO(cr)", "MgO(L)", "", TestNozzle::Cone40},
            {"Be/O2 60/40", beryllium(60.0), 100.0, "BeO(b)", "BeO(L)", "Be(L)", TestNozzle::Cone40},
            {"Be/O2 60/40", beryllium(60.0), 100.0, "BeO(b)", "BeO(L)", "Be(L)", TestNozzle::Conical25},
            {"Be/O2 55/45", beryllium(55.0), 30.0, "BeO(b)", "BeO(L)", "Be(L)", TestNozzle::Conical25},
            {"Ti/O2 70/30", titanium(70.0), 10.0, "Ti2O3(L)", "TiO(L)", "Ti3O5(L)", TestNozzle::Conical25},
            {"Ti/O2 70/30", titanium(70.0), 100.0, "Ti2O3(L)", "Ti3O5(L)", "TiO(L)", TestNozzle::Conical25}};
    for (const Row& row : rows) {
        const std::string at = std::string(row.what) + " at " + std::to_string(static_cast<int>(row.bar)) + " bar on "
                + nozzleName(row.nozzle);
        double h0 = 0.0;
        const metal_oxide::System hand = row.propellant.hand(h0);
        const double pc = row.bar * 1e5;
        const metal_oxide::State chamber = hand.ofEnthalpy(h0, pc, 300.0, 6000.0);
        ASSERT_TRUE(chamber.valid) << at;
        const HandIsentrope line{hand, h0, chamber.s, pc};
        const auto plateau = hand.invariantPlateau(chamber.s, row.solid, row.liquid, row.metalPhase);
        ASSERT_TRUE(plateau.liquid.valid && plateau.solid.valid) << at;
        const metal_oxide::State throat = line.throat(plateau.T + 0.01, chamber.T + 1.0);
        const double throatFlux = line.flux(throat);

        flagsSP = 0;
        flagsODE = 0;
        const NozzleRun run = runNozzle(row.propellant.mixture(), pc, row.nozzle);
        const RocketVariables& rv = *run.rv;
        const unsigned t = rv.throatIndex, e = rv.stationCount - 1;
        const metal_oxide::State exit = line.supersonic(throatFlux * rv.area[t] / rv.area[e], 0.01 * plateau.p,
                                                        0.999 * plateau.p, plateau.T - 1000.0, plateau.T - 0.01);
        // Vacuum specific impulse (ambient 0): u_e + p_e A_e / mdot.
        const double ivac = std::sqrt(2.0 * (h0 - exit.h)) + exit.p * rv.area[e] / (throatFlux * rv.area[t]);
        std::printf("%s: %s in %.2f s; c* %.3f (by hand %.3f) m/s, Ivac %.3f (%.3f) m/s, throat %.1f Pa (%.1f), "
                    "exit %.2f K (%.2f) %.2f Pa (%.2f); invariant point %.3f K %.2f Pa\n",
                    at.c_str(), run.failed ? "failed" : "a result", run.seconds, run.cStar, pc / throatFlux, run.ivac,
                    ivac, rv.p[t], throat.p, rv.T[e], exit.T, rv.p[e], exit.p, plateau.T, plateau.p);
        ASSERT_FALSE(run.failed) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        EXPECT_FALSE(flagRaised(flagsODE, code::ODE10)) << at;
        EXPECT_NEAR(run.cStar, pc / throatFlux, 1e-3 * run.cStar) << at;
        EXPECT_NEAR(run.ivac, ivac, 1e-3 * ivac) << at;
        EXPECT_NEAR(rv.p[t], throat.p, 2e-3 * throat.p) << at;
        EXPECT_NEAR(rv.T[e], exit.T, 5e-4 * exit.T) << at;
        EXPECT_NEAR(rv.p[e], exit.p, 2e-3 * exit.p) << at;
        const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
        for (unsigned k = 0; k <= e; ++k) {
            EXPECT_NEAR(rv.rho[k] * rv.u[k] * rv.area[k] / mdot, 1.0, 1e-3) << "station " << k << ", " << at;
            EXPECT_NEAR(rv.s[k], chamber.s, 1e-6 * chamber.s) << "station " << k << ", " << at;
            EXPECT_NEAR(rv.h[k] + 0.5 * rv.u[k] * rv.u[k], h0, 1e-6 * std::fabs(h0) + 1.0)
                    << "station " << k << ", " << at;
        }

        // The stations on the plateau: the hand mix of the two ends that passes the
        // station's flux, V = u A / (rho u A)_throat, V linear in the solid end's share w.
        const double u = std::sqrt(2.0 * (h0 - plateau.liquid.h));
        const double vLiquid = plateau.liquid.gasMoles * beryllia::R * plateau.T / plateau.p;
        const double vSolid = plateau.solid.gasMoles * beryllia::R * plateau.T / plateau.p;
        auto amount = [](const metal_oxide::State& end, const std::string& name) {
            const auto it = end.condensed.find(name);
            return it == end.condensed.end() ? 0.0 : it->second;
        };
        int onPlateau = 0;
        for (unsigned k = t + 1; k <= e; ++k) {
            const double liquid = stationFraction(rv, row.liquid, k), solid = stationFraction(rv, row.solid, k);
            if (!(liquid > 0.0 && solid > 0.0))
                continue;
            ++onPlateau;
            const double w = (u * rv.area[k] / (throatFlux * rv.area[t]) - vLiquid) / (vSolid - vLiquid);
            const double all = (1.0 - w) * plateau.liquid.allMoles() + w * plateau.solid.allMoles();
            std::printf("  station %u: %.3f K, %.2f Pa", k, rv.T[k], rv.p[k]);
            EXPECT_GT(w, 0.0) << "station " << k << ", " << at;
            EXPECT_LT(w, 1.0) << "station " << k << ", " << at;
            EXPECT_NEAR(rv.T[k], plateau.T, 1e-4 * plateau.T) << "station " << k << ", " << at;
            EXPECT_NEAR(rv.p[k], plateau.p, 2e-3 * plateau.p) << "station " << k << ", " << at;
            for (const char* name : {row.liquid, row.solid, row.metalPhase}) {
                if (!*name)
                    continue;
                const double n = (1.0 - w) * amount(plateau.liquid, name) + w * amount(plateau.solid, name);
                std::printf(", %s %.5f (by hand %.5f)", name, stationFraction(rv, name, k), n / all);
                EXPECT_NEAR(stationFraction(rv, name, k), n / all, 2e-3) << name << ", station " << k << ", " << at;
            }
            std::printf("\n");
        }
        EXPECT_GT(onPlateau, 0) << at;
    }
}

// Magnesium off the oxide's ratio reaches the melting temperature of magnesia with a
// freedom left: the liquid freezes over a range of pressures at that one temperature, each
// station's split between the liquid and the solid set by the entropy. Lean, the flow
// reaches it after the throat. Rich Mg/O2 80/20 at 1 bar has its chamber exactly at the
// melting point, both phases in it, and freezes ahead of the throat; before, that chamber,
// found along the temperatures, held the two phases without holding them as a pair, its
// isentropic exponent was no number and the run ended without a throat. The figures
// against the hand isentrope: c*, the throat, each station on the plateau (its
// temperature, liquid fraction, and the flux of the hand state at its pressure through its
// area) and the exit.
TEST_F(MetalOxideChamber, MagnesiumOffTheOxidesRatioFreezesOnAPlateauOfOneTemperature)
{
    struct Row {
        const char* what;
        MetalOxygen propellant;
        double bar;
        TestNozzle nozzle;
    };
    const Row rows[] = {{"Mg/O2 40/60", magnesium(40.0), 10.0, TestNozzle::Cone40},
                        {"Mg/O2 80/20", magnesium(80.0), 1.0, TestNozzle::Conical25}};
    for (const Row& row : rows) {
        const std::string at = std::string(row.what) + " at " + std::to_string(static_cast<int>(row.bar)) + " bar on "
                + nozzleName(row.nozzle);
        const double pc = row.bar * 1e5;
        double h0 = 0.0;
        const metal_oxide::System hand = row.propellant.hand(h0);
        const metal_oxide::State chamber = hand.ofEnthalpy(h0, pc, 300.0, 6000.0);
        ASSERT_TRUE(chamber.valid) << at;
        const HandIsentrope line{hand, h0, chamber.s, pc};
        const double melting = hand.meltingPlateau(chamber.s, pc, "MgO(cr)", "MgO(L)").T;
        const metal_oxide::State throat = line.throat(melting - 500.0, chamber.T + 1.0);
        const double throatFlux = line.flux(throat);

        flagsSP = 0;
        flagsODE = 0;
        const NozzleRun run = runNozzle(row.propellant.mixture(), pc, row.nozzle);
        const RocketVariables& rv = *run.rv;
        const unsigned t = rv.throatIndex, e = rv.stationCount - 1;
        ASSERT_FALSE(run.failed) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        EXPECT_FALSE(flagRaised(flagsODE, code::ODE10)) << at;
        const metal_oxide::State exit = line.supersonic(throatFlux * rv.area[t] / rv.area[e], 0.5 * rv.p[e],
                                                        2.0 * rv.p[e], melting - 1000.0, melting - 0.01);
        std::printf("%s: c* %.3f (by hand %.3f) m/s, Ivac %.2f m/s, throat %.1f Pa (%.1f), exit %.2f K (%.2f) "
                    "%.2f Pa (%.2f)\n",
                    at.c_str(), run.cStar, pc / throatFlux, run.ivac, rv.p[t], throat.p, rv.T[e], exit.T, rv.p[e],
                    exit.p);
        EXPECT_NEAR(run.cStar, pc / throatFlux, 1e-3 * run.cStar) << at;
        EXPECT_NEAR(rv.p[t], throat.p, 2e-3 * throat.p) << at;
        EXPECT_NEAR(rv.T[e], exit.T, 5e-4 * exit.T) << at;
        EXPECT_NEAR(rv.p[e], exit.p, 2e-3 * exit.p) << at;
        expectOneFlow(rv, at);
        int onPlateau = 0;
        for (unsigned k = 0; k <= e; ++k) {
            const double liquid = stationFraction(rv, "MgO(L)", k), solid = stationFraction(rv, "MgO(cr)", k);
            if (!(liquid > 0.0 && solid > 0.0))
                continue;
            ++onPlateau;
            const metal_oxide::State st = hand.meltingPlateau(chamber.s, rv.p[k], "MgO(cr)", "MgO(L)");
            std::printf("  station %u: %.3f K, %.2f Pa, MgO(L) %.5f (by hand %.5f, %.3f K), flux share %.6f\n", k,
                        rv.T[k], rv.p[k], liquid, st.fraction("MgO(L)"), st.T,
                        line.flux(st) * rv.area[k] / (throatFlux * rv.area[t]));
            EXPECT_TRUE(st.valid) << "station " << k << ", " << at;
            EXPECT_NEAR(rv.T[k], st.T, 1e-4 * st.T) << "station " << k << ", " << at;
            EXPECT_NEAR(liquid, st.fraction("MgO(L)"), 2e-3) << "station " << k << ", " << at;
            EXPECT_NEAR(line.flux(st) * rv.area[k] / (throatFlux * rv.area[t]), 1.0, 2e-3)
                    << "station " << k << ", " << at;
        }
        EXPECT_GT(onPlateau, 0) << at;
    }
}

// Metal-rich beryllium expands on the three-phase curve of the gas with liquid beryllium
// and liquid beryllia down to the invariant point where beryllia freezes (2851 K, about
// 1.8 bar). With much beryllium (60/40) the beryllia's liquid is used up there and the
// flow goes on with the solid; with less (50/50, 52/48) the metal's liquid is used up
// first, and the flow then crosses the melting plateau of beryllia at 2851 K, its
// pressure falling while the liquid freezes. Before, on a straight cone of area ratio 40
// of 200 stations, 50/50 at 300 bar and 52/48 at 30 bar ended ODE10 (a station's
// equilibrium found no state from a pressure estimate past the invariant point, and the
// station solved again took no mix of the point's ends), and 60/40 at 200 bar ended ODE10
// with a station at 148.3 % of the throat's flow (the far end of the point's plateau);
// then 52/48 at 200 bar still ended ODE10 with a station at 79.5 % of it: the station
// after the first one on the invariant point's plateau, solved at that one's pressure,
// found the plateau's far end there, and the search from the throat found no state.
// Expected, by the independent minimisation: c* from the largest flux of the hand
// isentrope, and at every station after the throat the hand state of the chamber's
// entropy at the station's pressure (off the plateaus: its temperature and the flux that
// passes the throat's flow through the station's area), on the melting plateau the hand
// mix at the station's pressure, on the invariant point its temperature and pressure.
TEST_F(MetalOxideChamber, BerylliumFlowsFollowTheIsentropeAcrossBothPlateaus)
{
    struct Row {
        double share, bar;
    };
    const Row rows[] = {{50.0, 300.0}, {52.0, 30.0}, {52.0, 200.0}, {60.0, 200.0}};
    for (const Row& row : rows) {
        const std::string at = "Be/O2 " + std::to_string(static_cast<int>(row.share)) + " % at "
                + std::to_string(static_cast<int>(row.bar)) + " bar";
        const MetalOxygen propellant = beryllium(row.share);
        double h0 = 0.0;
        const metal_oxide::System hand = propellant.hand(h0);
        const double pc = row.bar * 1e5;
        const metal_oxide::State chamber = hand.ofEnthalpy(h0, pc, 300.0, 6000.0);
        ASSERT_TRUE(chamber.valid) << at;
        const HandIsentrope line{hand, h0, chamber.s, pc};
        const auto point = hand.invariantPlateau(chamber.s, "BeO(b)", "BeO(L)", "Be(L)");
        const metal_oxide::State throat = line.throat(point.T + 1.0, chamber.T + 1.0);
        const double throatFlux = line.flux(throat);

        flagsSP = 0;
        flagsODE = 0;
        const NozzleRun run = runNozzle(propellant.mixture(), pc, TestNozzle::TabCone40);
        const RocketVariables& rv = *run.rv;
        const unsigned t = rv.throatIndex, e = rv.stationCount - 1;
        std::printf("%s: %s, c* %.4f (by hand %.4f) m/s, exit %.3f K %.1f Pa; invariant point %.3f K %.1f Pa\n",
                    at.c_str(), run.failed ? "failed" : "a result", run.cStar, pc / throatFlux, rv.T[e], rv.p[e],
                    point.T, point.p);
        ASSERT_FALSE(run.failed) << at;
        EXPECT_FALSE(flagRaised(flagsODE, code::ODE10)) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        EXPECT_NEAR(run.cStar, pc / throatFlux, 1e-4 * run.cStar) << at;
        const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
        int invariant = 0, melting = 0;
        for (unsigned k = t + 1; k <= e; ++k) {
            const std::string station = "station " + std::to_string(k) + ", " + at;
            EXPECT_NEAR(rv.rho[k] * rv.u[k] * rv.area[k] / mdot, 1.0, 1e-3) << station;
            const bool metalLiquid = stationFraction(rv, "Be(L)", k) > 0.0;
            const bool liquid = stationFraction(rv, "BeO(L)", k) > 0.0, solid = stationFraction(rv, "BeO(b)", k) > 0.0;
            // At the point (the plateau's first end holds no solid yet, or at its
            // last station no liquid left).
            const bool atPoint = std::fabs(rv.T[k] - point.T) <= 1e-6 * point.T
                    && std::fabs(rv.p[k] - point.p) <= 2e-3 * point.p && metalLiquid;
            if (atPoint || (liquid && solid && metalLiquid)) {
                ++invariant;
                EXPECT_NEAR(rv.T[k], point.T, 1e-4 * point.T) << station;
                EXPECT_NEAR(rv.p[k], point.p, 2e-3 * point.p) << station;
                continue;
            }
            // The hand state of the station's pressure, looked for on the station's side of
            // the plateaus, within 3 K of it, else 30 K, else from the chamber down (the
            // hand search needs its bounds either side of a three-phase temperature).
            const bool above = rv.T[k] > point.T;
            auto handAt = [&]() {
                if (liquid && solid)
                    return hand.meltingPlateau(chamber.s, rv.p[k], "BeO(b)", "BeO(L)");
                for (double width : {3.0, 30.0}) {
                    try {
                        return line.at(rv.p[k], above ? std::max(rv.T[k] - width, point.T + 0.01) : rv.T[k] - width,
                                       above ? rv.T[k] + width : std::min(rv.T[k] + width, point.T - 0.01));
                    } catch (const std::runtime_error&) {
                    }
                }
                // Within a few kelvin above the point the bounds above leave no 5 K step of
                // the hand search between them: one step across the station's temperature.
                if (above) {
                    try {
                        return line.at(rv.p[k], rv.T[k] - 2.5, rv.T[k] + 2.5);
                    } catch (const std::runtime_error&) {
                    }
                }
                return line.at(rv.p[k], above ? point.T + 0.01 : 300.0, above ? chamber.T + 1.0 : point.T - 0.01);
            };
            const metal_oxide::State st = handAt();
            melting += liquid && solid ? 1 : 0;
            ASSERT_TRUE(st.valid) << station;
            EXPECT_NEAR(rv.T[k], st.T, 1e-4 * st.T) << station;
            EXPECT_NEAR(line.flux(st) * rv.area[k] / (throatFlux * rv.area[t]), 1.0, 1e-3) << station;
        }
        std::printf("  %d stations at the invariant point, %d on the melting plateau\n", invariant, melting);
        EXPECT_GT(invariant, 0) << at;
    }
}

// Next to the ratio beyond which no chamber with a gas exists at 750 bar (Be/O2 53.7/46.3
// lies beyond it), the Newton iteration converged on states of 1e-18 to 1e-20 mol of gas a
// kilogram, and once on one of 3e-8 mol at 5421.5 K where the independent minimisation
// has its state at 5415.87 K (53.62/46.38): a gas that small passes the convergence test
// whatever its amounts, and where a flow followed it its c* was a few tens of m/s, shown
// as a result. Expected: where the minimisation finds no state, the chamber is refused
// (SP10) saying that it has no state with a gas, and so is the run; where it finds one, the
// chamber is that state and the run is a result.
TEST_F(MetalOxideChamber, AChamberThatConvergedWithoutAGasIsNoState)
{
    struct Row {
        double share, bar;
    };
    for (const Row row : {Row{53.62, 750.0}, Row{53.67, 750.0}, Row{53.7, 750.0}}) {
        const std::string at = "Be/O2 " + std::to_string(row.share) + " % at " + std::to_string(row.bar) + " bar";
        const MetalOxygen propellant = beryllium(row.share);
        double h0 = 0.0;
        const metal_oxide::System hand = propellant.hand(h0);
        const double pc = row.bar * 1e5;
        bool exists = true;
        metal_oxide::State byHand;
        try {
            byHand = hand.ofEnthalpy(h0, pc, 300.0, 6000.0);
        } catch (const std::runtime_error&) {
            exists = false;
        }
        flagsSP = 0;
        auto m = propellant.mixture();
        ASSERT_TRUE(m) << at;
        m->reset();
        double T = T_SEED;
        const bool converged = m->solveEquilibrium(T, pc, true);
        ASSERT_EQ(converged, exists) << at;
        if (exists) {
            EXPECT_NEAR(T, byHand.T, 1e-6 * byHand.T) << at;
            EXPECT_NEAR(findSpecies(*m, "Be(L)")->moleFraction, byHand.fraction("Be(L)"), 1e-6) << at;
        } else {
            EXPECT_TRUE(flagRaised(flagsSP, code::SP10)) << at;
            EXPECT_TRUE(m->lastFailure.chamber) << at;
            EXPECT_TRUE(m->lastFailure.gasVanishesBelow) << at;
        }
        flagsSP = 0;
        flagsODE = 0;
        const NozzleRun run = runNozzle(propellant.mixture(), pc, TestNozzle::Conical25);
        EXPECT_EQ(run.failed, !exists) << at;
        if (exists) {
            const HandIsentrope line{hand, h0, byHand.s, pc};
            EXPECT_NEAR(run.cStar, pc / line.flux(line.throat(4000.0, byHand.T + 1.0, 0.9, 0.9999)), 1e-4 * run.cStar)
                    << at;
        }
    }
}
