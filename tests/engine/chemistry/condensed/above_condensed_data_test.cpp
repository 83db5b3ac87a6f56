// Condensed products above the top of their data: stoichiometric beryllium and
// aluminium with liquid oxygen, whose liquid oxides (data ending at 6000 K) make up most
// of the products, run through a conical nozzle of area ratio 40 at chamber pressures
// where the chamber lies above those 6000 K.
//
// Expected figures: the printed results of the published equilibrium program for these
// cases with the same NASA Glenn data (given with the issue), and an independent
// equilibrium by element potentials and the nozzle by the mass flux of the isentrope
// (beryllia_by_hand.h), which reproduces those printed figures to their last digit.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../../kinetics/odk/starting_nozzle.h"
#include "../../support/quiet_engine.h"
#include "../../test_mixtures.h"
#include "beryllia_by_hand.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "databases/compatible_lists.h"
#include "engine/flow/ode.h"
#include "engine/flow/station_flow.h"
#include "nozzle/contour.h"
#include "oxide_propellants.h"
#include "propellant/mixture_loader.h"
#include "support/imported_databases.h"

namespace {

// Be(a) 36.036 / O2(L) 63.964 and AL(cr) 52.910 / O2(L) 47.090 by mass: one oxygen atom
// per beryllium atom, three per two aluminium atoms.
const std::vector<std::pair<std::string, double>> BERYLLIUM = {{"Be(a)", 36.036}, {"O2(L)", 63.964}};
const std::vector<std::pair<std::string, double>> ALUMINIUM = {{"AL(cr)", 52.910}, {"O2(L)", 47.090}};

// |value - printed| within half a unit of the printed figure's last digit.
void expectPrinted(double value, double printed, int decimals, const std::string& what)
{
    EXPECT_LE(std::fabs(value - printed), 0.5 * std::pow(10.0, -decimals) + 1e-9 * std::fabs(printed))
            << what << ": " << value << " against the printed " << printed;
}

// The hand calculation of beryllium and oxygen (see beryllia_by_hand.h): the gases of the
// data file made of Be and O, and the reactants' enthalpy from the same file (Be(a) by its
// fit at 298.15 K, O2(L) at its stored -12979 J/mol).
struct BerylliaByHand {
    beryllia::System system;
    double h0; // J/kg

    static std::string file() { return std::string(KAVRO_TEST_DATA_DIR) + "/import/thermo.inp"; }
    static double bBe() { return 360.36 / 9.012182; } // mol/kg
    static double bO() { return 2.0 * 639.64 / 31.9988; }

    BerylliaByHand()
        : system(file(), {"Be", "Be2", "BeO", "Be2O", "Be2O2", "Be3O3", "Be4O4", "O", "O2", "O3"}, bBe(), bO()), h0(0.0)
    {
        const auto records = beryllia::readRecords(file(), {"Be(a)", "O2(L)"});
        double cp, h, s;
        records.at("Be(a)").evaluate(298.15, cp, h, s);
        h0 = bBe() * h * beryllia::R * 298.15 + 0.5 * bO() * records.at("O2(L)").formationEnthalpy;
    }
};

class AboveCondensedData : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override { endQuietEngine(); }
};

} // namespace

// The table of the issue. Before the change the rows from 120 bar on ended without a
// result (SP10): liquid beryllia left the equilibrium 50 K above the 6000 K top of its
// data, the gases alone were then cooler than 6000 K, it came back, and the solve cycled
// to its iteration limit.
TEST_F(AboveCondensedData, BerylliumAndOxygenMatchThePrintedFiguresAtEveryPressure)
{
    struct Row {
        double bar;
        double T, ivac, cStar; // printed: K to 2 decimals, m/s to 2 decimals (0: not given)
    };
    const Row rows[] = {{70, 5824.39, 2736.32, 0.0},
                        {100, 6040.10, 2699.36, 0.0},
                        {120, 6157.61, 2677.40, 1205.12},
                        {150, 6308.79, 2647.10, 0.0},
                        {300, 6839.01, 2519.08, 0.0}};
    const BerylliaByHand hand;
    double slowest = 0.0;
    for (const Row& row : rows) {
        const std::string at = " at " + std::to_string(static_cast<int>(row.bar)) + " bar";
        flagsSP = 0;
        flagsODE = 0;
        auto m = oxidePropellant(BERYLLIUM, {"Be", "O"});
        ASSERT_TRUE(m);
        const NozzleRun run = runNozzle(m, row.bar * 1e5);
        slowest = std::max(slowest, run.seconds);
        ASSERT_FALSE(run.failed) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        EXPECT_FALSE(flagRaised(flagsODE, code::ODE08)) << at;
        // Above 6000 K the liquid (and some gases) are extrapolated, and said to be.
        EXPECT_EQ(flagRaised(flagsSP, code::SP02), row.T > 6000.0) << at;
        const RocketVariables& rv = *run.rv;
        const beryllia::Nozzle nz = beryllia::expand(hand.system, hand.h0, row.bar * 1e5, 40.0, 3000.0, 9000.0);
        std::printf("%5.0f bar: T %.3f (printed %.2f, by hand %.3f)  c* %.3f (%.3f)  Ivac %.3f (printed %.2f, by hand "
                    "%.3f)  exit T %.3f (%.3f)  BeO(L) %.5f/%.5f (%.5f/%.5f)  %.3f s\n",
                    row.bar, rv.chamberT, row.T, nz.chamber.T, run.cStar, nz.cStar, run.ivac, row.ivac, nz.ivac,
                    rv.T.back(), nz.exit.T, fraction(rv, "BeO(L)", false), fraction(rv, "BeO(L)", true),
                    nz.chamber.fraction("BeO(L)"), nz.exit.fraction("BeO(L)"), run.seconds);
        expectPrinted(rv.chamberT, row.T, 2, "chamber T" + at);
        expectPrinted(run.ivac, row.ivac, 2, "Ivac" + at);
        if (row.cStar > 0.0)
            expectPrinted(run.cStar, row.cStar, 2, "c*" + at);
        // The figures the print does not give, against the hand calculation: the nozzle's
        // stations sample the flux, so c* and the exit state agree to about 1e-5.
        EXPECT_NEAR(run.cStar / nz.cStar, 1.0, 2e-5) << "c*" << at;
        EXPECT_NEAR(rv.T.back() / nz.exit.T, 1.0, 2e-5) << "exit T" << at;
        EXPECT_TRUE(nz.chamber.liquid && nz.exit.liquid) << at;
        EXPECT_NEAR(fraction(rv, "BeO(L)", false), nz.chamber.fraction("BeO(L)"), 1e-5) << at;
        EXPECT_NEAR(fraction(rv, "BeO(L)", true), nz.exit.fraction("BeO(L)"), 1e-5) << at;
        EXPECT_NEAR(fraction(rv, "BeO", false), nz.chamber.fraction("BeO"), 1e-5) << at;
        EXPECT_NEAR(fraction(rv, "O", true), nz.exit.fraction("O"), 1e-5) << at;
    }
    std::printf("slowest row %.3f s\n", slowest);
}

TEST_F(AboveCondensedData, AluminiumAndOxygenMatchThePrintedChamberTemperatures)
{
    // Printed: 5796.24 K at 300 bar (both converged before), 6146.82 K at 600 bar, and
    // 6876.01 K, the top of the printed range, at 2000 bar.
    const std::pair<double, double> rows[] = {{300, 5796.24}, {600, 6146.82}, {2000, 6876.01}};
    for (const auto& [bar, printed] : rows) {
        const std::string at = " at " + std::to_string(static_cast<int>(bar)) + " bar";
        flagsSP = 0;
        flagsODE = 0;
        auto m = oxidePropellant(ALUMINIUM, {"Al", "O"});
        ASSERT_TRUE(m);
        const NozzleRun run = runNozzle(m, bar * 1e5);
        std::printf("%5.0f bar: T %.3f (printed %.2f)  c* %.3f  Ivac %.3f  exit T %.3f  AL2O3(L) %.5f/%.5f\n", bar,
                    run.rv->chamberT, printed, run.cStar, run.ivac, run.rv->T.back(),
                    fraction(*run.rv, "AL2O3(L)", false), fraction(*run.rv, "AL2O3(L)", true));
        ASSERT_FALSE(run.failed) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        expectPrinted(run.rv->chamberT, printed, 2, "chamber T" + at);
        EXPECT_GT(fraction(*run.rv, "AL2O3(L)", false), 0.25) << at;
    }
}

// The chamber at 120 bar, composition and all, against the independent minimisation with
// the liquid's fit carried past its 6000 K top.
TEST_F(AboveCondensedData, ChamberIsTheIndependentGibbsMinimum)
{
    const BerylliaByHand hand;
    const beryllia::State st = hand.system.ofEnthalpy(hand.h0, 120e5, 3000.0, 9000.0);
    ASSERT_TRUE(st.liquid);
    ASSERT_GT(st.T, 6000.0);
    auto m = oxidePropellant(BERYLLIUM, {"Be", "O"});
    ASSERT_TRUE(m);
    m->reset();
    double T = T_SEED;
    ASSERT_TRUE(m->solveEquilibrium(T, 120e5, true));
    EXPECT_NEAR(T, st.T, 1e-6 * st.T);
    EXPECT_TRUE(flagRaised(flagsSP, code::SP02));
    for (const char* name : {"BeO(L)", "BeO", "Be", "O", "O2", "Be2O", "Be2O2", "Be3O3"}) {
        const Species* s = findSpecies(*m, name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_NEAR(s->moleFraction, st.fraction(name), 1e-7 + 1e-6 * st.fraction(name)) << name;
    }
    // The lower phases of beryllia are out of range and absent.
    for (const char* name : {"BeO(a)", "BeO(b)", "Be(L)", "Be(a)", "Be(b)"})
        EXPECT_EQ(findSpecies(*m, name)->moles, 0.0) << name;
}

// A phase that the database continues above its data gives way there to that entry: here
// a second liquid entry of beryllia that takes over from 6000 K but is not among the
// products. The chamber at 120 bar then has no settled condensed set (the gases alone are
// cooler than 6000 K, the liquid is hotter): the solve must end with SP10 well before its
// iteration limit and say which phase, at what temperature, and which phase would carry
// on.
TEST_F(AboveCondensedData, AnUnsettledPhaseEndsTheSolveEarlyNamingIt)
{
    nlohmann::json hot = wholeThermoFile().species.at("BeO(L)");
    hot["Intervals"][0]["T_int"] = {6000.0, 9000.0};
    auto m = oxidePropellant(BERYLLIUM, {"Be", "O"}, {{"BeO(hot)", hot}});
    ASSERT_TRUE(m);
    ASSERT_EQ(findSpecies(*m, "BeO(L)")->higherPhase, "BeO(hot)");
    ASSERT_EQ(MAX_ITER_EQ, 8000u);
    m->reset();
    double T = T_SEED;
    EXPECT_FALSE(m->solveEquilibrium(T, 120e5, true));
    EXPECT_EQ(T, T_SEED);
    EXPECT_TRUE(flagRaised(flagsSP, code::SP10));
    const Mixture::EquilibriumFailure& f = m->lastFailure;
    EXPECT_EQ(f.reason, Mixture::EquilibriumFailure::Reason::PhasesUnsettled);
    EXPECT_LT(f.iterations, MAX_ITER_EQ / 4);
    EXPECT_EQ(f.species, "BeO(L)");
    EXPECT_EQ(f.dataTop, 6000.0);
    EXPECT_EQ(f.higherPhase, "BeO(hot)");
    EXPECT_TRUE(f.chamber);
    EXPECT_EQ(f.pressure, 120e5);
    // It entered below the top of its data (the gases alone, cooler) and last left
    // more than 50 K above it.
    EXPECT_LT(f.temperature, 6000.0);
    EXPECT_GT(f.leftAt, 6050.0);
    std::printf("ended after %u iterations, entering at %.1f K, leaving at %.1f K\n", f.iterations, f.temperature,
                f.leftAt);

    // The whole product list of the database (the liquid is the top phase) settles.
    auto whole = oxidePropellant(BERYLLIUM, {"Be", "O"});
    whole->reset();
    T = T_SEED;
    flagsSP = 0;
    EXPECT_TRUE(whole->solveEquilibrium(T, 120e5, true));
    EXPECT_NEAR(T, 6157.61, 0.005);
}

// The products only know their database's next phase: the loader notes it for every
// condensed product, the top phase has none.
TEST_F(AboveCondensedData, TheLoaderNotesTheNextPhaseOfEveryCondensedProduct)
{
    auto m = oxidePropellant(BERYLLIUM, {"Be", "O"});
    ASSERT_TRUE(m);
    const std::pair<const char*, const char*> phases[]
            = {{"BeO(a)", "BeO(b)"}, {"BeO(b)", "BeO(L)"}, {"BeO(L)", ""}, {"Be(a)", "Be(b)"},
               {"Be(b)", "Be(L)"},   {"Be(L)", ""},        {"BeO", ""}};
    for (const auto& [name, next] : phases)
        EXPECT_EQ(findSpecies(*m, name)->higherPhase, next) << name;
}

// Above 500 bar the chamber is almost wholly liquid (BeO(L) above 0.99 of the moles)
// and expands with an isentropic exponent of a few hundredths: it chokes within a few
// percent of its pressure, where the flux of its isentrope rises and falls within a
// fraction of a percent of ln p. Each row is a result whose stations carry the throat's
// mass flow, and its c* and vacuum specific impulse are those of the independent nozzle
// (the largest flux of the isentrope, searched up to 0.9999 of the chamber pressure, and
// the exit where the flux is the throat's over 40).
TEST_F(AboveCondensedData, NearlyAllLiquidChambersExpandAsOneFlow)
{
    const BerylliaByHand hand;
    for (double bar : {550.0, 600.0, 700.0, 800.0, 1000.0}) {
        const std::string at = " at " + std::to_string(static_cast<int>(bar)) + " bar";
        flagsSP = 0;
        flagsODE = 0;
        auto m = oxidePropellant(BERYLLIUM, {"Be", "O"});
        ASSERT_TRUE(m);
        const NozzleRun run = runNozzle(m, bar * 1e5);
        ASSERT_FALSE(run.failed) << at;
        EXPECT_FALSE(flagRaised(flagsODE, code::ODE10)) << at;
        // From 600 bar on the flow is found by solving the stations again: the limits
        // the first solves reached stay raised, so that the run tells it (the species
        // codes are those of the states it reports: SP02, the liquid above its data).
        if (bar >= 600.0) {
            EXPECT_TRUE(flagRaised(flagsODE, code::ODE00 | code::ODE01)) << at;
        }
        EXPECT_TRUE(flagRaised(flagsSP, code::SP02)) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        const RocketVariables& rv = *run.rv;
        EXPECT_GT(fraction(rv, "BeO(L)", false), 0.99) << at;
        const unsigned t = rv.throatIndex;
        const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
        for (unsigned k = 0; k < rv.stationCount; ++k)
            EXPECT_NEAR(rv.rho[k] * rv.u[k] * rv.area[k] / mdot, 1.0, 1e-3) << "station " << k << at;
        EXPECT_NEAR(rv.u[t] / rv.soundSpeed[t], 1.0, 1e-3) << at;
        const beryllia::Nozzle nz = beryllia::expand(hand.system, hand.h0, bar * 1e5, 40.0, 3000.0, 9000.0, 0.9999);
        std::printf("%5.0f bar: c* %.4f (by hand %.4f)  Ivac %.4f (by hand %.4f)  throat at %.5f pc (%.5f)\n", bar,
                    run.cStar, nz.cStar, run.ivac, nz.ivac, rv.p[t] / (bar * 1e5), nz.throat.p / (bar * 1e5));
        EXPECT_NEAR(run.cStar / nz.cStar, 1.0, 1e-5) << "c*" << at;
        EXPECT_NEAR(run.ivac / nz.ivac, 1.0, 1e-5) << "Ivac" << at;
    }
}

// The chambers from 300 to 500 bar, every 10 bar, each from the usual start: at 350,
// 400 and 460 bar the Newton iteration went round near the all-liquid state (7447 K)
// until its iteration limit. Every one is the independent minimum, so the figures run
// smoothly with the pressure.
TEST_F(AboveCondensedData, EveryChamberFrom300To500BarIsTheIndependentMinimum)
{
    const BerylliaByHand hand;
    auto m = oxidePropellant(BERYLLIUM, {"Be", "O"});
    ASSERT_TRUE(m);
    for (int bar = 300; bar <= 500; bar += 10) {
        const std::string at = " at " + std::to_string(bar) + " bar";
        flagsSP = 0;
        m->reset();
        double T = T_SEED;
        ASSERT_TRUE(m->solveEquilibrium(T, bar * 1e5, true)) << at;
        const beryllia::State st = hand.system.ofEnthalpy(hand.h0, bar * 1e5, 3000.0, 9000.0);
        ASSERT_TRUE(st.liquid) << at;
        EXPECT_NEAR(T, st.T, 1e-6 * st.T) << at;
        EXPECT_NEAR(findSpecies(*m, "BeO(L)")->moleFraction, st.fraction("BeO(L)"), 1e-5) << at;
        EXPECT_NEAR(findSpecies(*m, "BeO")->moleFraction, st.fraction("BeO"), 1e-6) << at;
        if (bar == 350) {
            // The figures of the independent minimisation as the issue of this case gave them.
            EXPECT_NEAR(T, 6971.52, 0.0005 * 6971.52);
            EXPECT_NEAR(findSpecies(*m, "BeO(L)")->moleFraction, 0.9151, 1e-3);
        }
    }
}

namespace {

// The stored cone of the starting data ("Conical 25": 30/15 degree half-angles, area
// ratio 25, 200 stations) and a 45/15 degree cone of area ratio 40, as the nozzle tab
// builds them, at the given chamber pressure.
std::shared_ptr<RocketVariables> storedCone(double chamberPressure)
{
    auto rv = odk_test::startingConicalNozzle(200);
    rv->chamberPressure = chamberPressure;
    return rv;
}

std::shared_ptr<RocketVariables> steepCone(double chamberPressure)
{
    auto rv = odk_test::tabConicalNozzle(
            200, ConicalParameters{200.0, 100.0, 100.0 * std::sqrt(40.0), 45.0, 15.0, 0.0, 50.0},
            ConicalOptions{false, false, false, true});
    rv->chamberPressure = chamberPressure;
    return rv;
}

struct OneFlow {
    bool failed = true;
    double worstShare = 0.0; // largest |rho u A / (rho u A)_t - 1| over the stations
    double throatMach = 0.0;
    double cStar = 0.0; // m/s
};

OneFlow runOn(const std::shared_ptr<RocketVariables>& rv)
{
    flagsSP = 0;
    flagsODE = 0;
    auto m = oxidePropellant(BERYLLIUM, {"Be", "O"});
    ODE ode(m, rv, false, false);
    ode.calculateIAC();
    OneFlow out;
    out.failed = ode.failed;
    const unsigned t = rv->throatIndex;
    const double mdot = rv->rho[t] * rv->u[t] * rv->area[t];
    for (unsigned k = 0; k < rv->stationCount; ++k)
        out.worstShare = std::max(out.worstShare, std::fabs(rv->rho[k] * rv->u[k] * rv->area[k] / mdot - 1.0));
    out.throatMach = rv->u[t] / rv->soundSpeed[t];
    out.cStar = rv->chamberPressure * rv->area[t] / mdot;
    return out;
}

} // namespace

// Near 580 bar the chamber is some 99.9 % liquid beryllia and its kinetic energy at the
// entrance (area ratio 4) is a few joules per kilogram. The runs at 579 and 585 bar ended
// ODE10 on both cones: the first solve of the entrance station reached its iteration
// limit, and solving the stations again failed far down the nozzle, where each station's
// search started back at the throat and the equilibrium, left at the station before, did
// not find the throat's state again. Every pressure of the band is a flow: each station
// carries the throat's mass flow within the solve's 1e-4, and c* is that of the
// independent nozzle (the largest flux of the isentrope).
TEST_F(AboveCondensedData, TheBandNear580BarIsOneFlowAtEveryPressure)
{
    const BerylliaByHand hand;
    for (int bar = 575; bar <= 595; ++bar) {
        // The steep cone at the two pressures and those next to them.
        const bool steepToo = std::abs(bar - 579) <= 1 || std::abs(bar - 585) <= 1;
        for (bool steep : {false, true}) {
            if (steep && !steepToo)
                continue;
            const std::string at = std::string(steep ? " on the 45/15 cone" : " on Conical 25") + " at "
                    + std::to_string(bar) + " bar";
            const OneFlow run = runOn(steep ? steepCone(bar * 1e5) : storedCone(bar * 1e5));
            ASSERT_FALSE(run.failed) << at;
            EXPECT_FALSE(flagRaised(flagsODE, code::ODE10)) << at;
            EXPECT_LE(run.worstShare, flow::stationSolveTolerance) << at;
            EXPECT_NEAR(run.throatMach, 1.0, flow::stationSolveTolerance) << at;
            if (bar == 579 || bar == 585) {
                const beryllia::Nozzle nz
                        = beryllia::expand(hand.system, hand.h0, bar * 1e5, 25.0, 3000.0, 9000.0, 0.9999);
                EXPECT_NEAR(run.cStar / nz.cStar, 1.0, 1e-5) << "c*" << at;
            }
        }
    }
}

// Between 500 and 570 bar the first solves formed a flow within the judgement's 1e-3
// but not within the station solve's 1e-4 (6.9e-4 of the mass flow at the entrance, the
// throat at Mach 0.99924, at 560 bar on Conical 25): the stations are solved again to it.
TEST_F(AboveCondensedData, StationsNearTheThroatMeetTheSolveTolerance)
{
    for (int bar = 500; bar <= 570; bar += 5) {
        for (bool steep : {false, true}) {
            const std::string at = std::string(steep ? " on the 45/15 cone" : " on Conical 25") + " at "
                    + std::to_string(bar) + " bar";
            const OneFlow run = runOn(steep ? steepCone(bar * 1e5) : storedCone(bar * 1e5));
            ASSERT_FALSE(run.failed) << at;
            EXPECT_LE(run.worstShare, flow::stationSolveTolerance) << at;
            EXPECT_NEAR(run.throatMach, 1.0, flow::stationSolveTolerance) << at;
        }
    }
}

// The condensed products per volume of gas: n_L M_BeO p / (N R T) of the independent
// chamber (n_L the liquid's and N the gas's moles per kilogram), against the program's,
// and SP18 raised by a run exactly where it is above 300 kg/m^3. The pressures lie on
// either side of the crossing (about 420 bar), none within 3 % of it.
TEST_F(AboveCondensedData, CondensedVolumeWarningEitherSideOfItsThreshold)
{
    const BerylliaByHand hand;
    const double molarMassBeO = (9.012182 + 15.9994) * 1e-3; // kg/mol
    for (double bar : {300.0, 380.0, 400.0, 440.0, 470.0, 520.0}) {
        const std::string at = " at " + std::to_string(static_cast<int>(bar)) + " bar";
        const double p = bar * 1e5;
        const beryllia::State st = hand.system.ofEnthalpy(hand.h0, p, 3000.0, 9000.0);
        ASSERT_TRUE(st.liquid) << at;
        const double byHand = st.liquidMoles * molarMassBeO * p / (st.gasMoles * beryllia::R * st.T);
        ASSERT_GT(std::fabs(byHand / 300.0 - 1.0), 0.03) << at;
        auto m = oxidePropellant(BERYLLIUM, {"Be", "O"});
        m->reset();
        double T = T_SEED;
        ASSERT_TRUE(m->solveEquilibrium(T, p, true)) << at;
        m->equilibriumProperties(T);
        EXPECT_NEAR(condensedMassPerGasVolume(*m) / byHand, 1.0, 1e-4) << at;

        const OneFlow run = runOn(storedCone(p));
        ASSERT_FALSE(run.failed) << at;
        EXPECT_EQ(flagRaised(flagsSP, code::SP18), byHand > 300.0) << at << ": " << byHand << " kg/m^3";
    }
}
