// A potassium nitrate / sucrose grain run as a user makes it, through the program's own
// loaders and the tab's run start: the species and reactants imported from the public
// NASA records, the propellant, grain and nozzle stored as their tabs store them. The
// chamber pressure of every burn point balances the gas the grain produces with the flow
// of the nozzle, worked by hand below; it stays inside the burn law's interval, so no
// range code is raised by the search's first trial (3 MPa, above the law); a law with
// n = 1 cannot give a result, and every law below it balances. A star grain burns to its
// burnout and is a result; a grain that burns nowhere, or not everywhere it has burning
// area, is not.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include "../../engine/support/worker_run.h"
#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "calculations/run_inputs.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "knsu_propellant.h"
#include "propellant/propellant_entry.h"
#include "stored_run_data.h"
#include "support/hand_balance.h"
#include "support/message_recorder.h"
#include "support/scoped_preference.h"

using namespace calc;
using hand_balance::HandBalance;

namespace {

// The grain: four tubes of 50 mm outside, 20 mm inside diameter and 100 mm length,
// burning on the bore and both ends. Its burning area (mm^2) after a burnt distance y:
// 4 [2 pi (10 + y)(100 - 2y) + 2 pi (25^2 - (10 + y)^2)], from 38327 at ignition to
// 43982 at y = 15 mm, where the web is burnt through.
//
// The star: one charge of 50 mm outside, a four-pointed port of 40 mm across its points
// and 10 mm across its inner vertices, 100 mm long, burning on the port only, 50 samples.
// Its area (mm^2) is the port's perimeter times the length, 100 x 8 x 16.84 = 13472 at
// ignition, falling to 0 where the inner vertices reach the case. "Star six": 100 mm
// outside, six points, 70 and 30 mm, 200 mm long, burning on the port and both ends:
// 200 x 12 x 23.25 + 2 (pi 50^2 - 6 x 35 x 15 sin 30) = 68364 at ignition.
const char* const grainJson
        = R"({"Tubes": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 100.0, 4], "Points": 100,)"
          R"( "Units": 0},)"
          R"( "Star": {"Comb_type": 1, "Geo_type": 2, "Parameters": [50.0, 40.0, 10.0, 100.0, 1, 4], "Points": 50,)"
          R"( "Units": 0},)"
          R"( "Star six": {"Comb_type": 0, "Geo_type": 2, "Parameters": [100.0, 70.0, 30.0, 200.0, 1, 6],)"
          R"( "Points": 50, "Units": 0}})";

// The nozzle: conical, 50 mm entrance, 20.8 mm throat (340 mm^2), 58.8 mm exit, 30 and
// 15 degrees, 100 stations. The throat is sized for about 2.3 MPa at the largest burning
// area with the law below (c* about 900 m/s, worked in the test).
//
// "Throat 12.708": the same cone with the throat that sizing for 2.2 MPa gives the tubes
// with the law r = 8.26 mm/s (p / 1 MPa)^-1 at their mean area over the burn, 4 x 2 pi x
// 1750 = 43982 mm^2 (also their area at burnout): the gas made there, rho r Ab = 1800 x
// 3.7545e-3 x 0.043982 = 0.2973 kg/s, passes a throat of mdot c*/p = 0.2973 x 938 /
// 2.2e6 = 1.268e-4 m^2 (12.71 mm) with c* near 938 m/s.
//
// "Star cone": a throat of 9.4 mm (69.4 mm^2), exit 26.6 mm, for the star: at ignition
// its Kn is 13472 / 69.4 = 194, and the balance (194 x 1.0069e-4 x 1800 x 900)^(1/0.681)
// lies near 4.1 MPa; the area then falls to 0 and the pressure with it.
const char* const nozzleJson
        = R"({"Cone": {"Options": [false, false, false, false], "Parameters": [50.0, 20.8, 58.8, 30.0, 15.0, 0.0,)"
          R"( 0.0], "Points": 100, "Type": 1, "Units": 0},)"
          R"( "Throat 12.708": {"Options": [false, false, false, false], "Parameters": [50.0, 12.708, 35.94, 30.0,)"
          R"( 15.0, 0.0, 0.0], "Points": 100, "Type": 1, "Units": 0},)"
          R"( "Star cone": {"Options": [false, false, false, false], "Parameters": [50.0, 9.4, 26.6, 30.0, 15.0,)"
          R"( 0.0, 0.0], "Points": 100, "Type": 1, "Units": 0},)"
          R"( "Throat 21.66": {"Options": [false, false, false, false], "Parameters": [50.0, 21.66, 58.8, 30.0,)"
          R"( 15.0, 0.0, 0.0], "Points": 100, "Type": 1, "Units": 0},)"
          R"( "Throat 12.04": {"Options": [false, false, false, false], "Parameters": [50.0, 12.04, 35.94, 30.0,)"
          R"( 15.0, 0.0, 0.0], "Points": 100, "Type": 1, "Units": 0},)"
          R"( "Throat 14.5": {"Options": [false, false, false, false], "Parameters": [50.0, 14.5, 40.0, 30.0,)"
          R"( 15.0, 0.0, 0.0], "Points": 100, "Type": 1, "Units": 0}})";

class KnsuGrainRun : public ::testing::Test {
public:
    void SetUp() override
    {
        calc_test::resetCalculationGlobals();
        setEngineMessageHandler([](const EngineMessage&) {});
        ASSERT_TRUE(data.importThermo("/calculations/knsu_thermo.inp"));
        ASSERT_TRUE(writeJsonFile(KINETICS, nlohmann::json::object()));
        data.app.write("Data/Grains.json", grainJson);
        data.app.write("Data/Nozzles.json", nozzleJson);
    }
    void TearDown() override
    {
        model.reset();
        setEngineMessageHandler({});
        calc_test::resetCalculationGlobals();
    }

    // The propellant as the propellant tab stores it: 65 % potassium nitrate, 35 %
    // sucrose, 1.8 g/cm^3, one burn-law interval of 0.779 to 2.57 MPa with a in mm/s.
    void storePropellant(double a, double n) { storeLaw({{0.779, 2.57, a, n}}); }
    // The same propellant with the law's intervals given: pMin, pMax (MPa), a (mm/s), n.
    void storeLaw(const std::vector<VielleInterval>& intervals)
    {
        ASSERT_TRUE(writeJsonFile(PROPELLANT, nlohmann::json{{"KNSU", toJson(knsu::entry(intervals))}}));
    }

    // The tab's model over the program's loaders, with the three items chosen and the
    // form of a grain run.
    void choose(const char* grain = "Tubes", const char* nozzleName = "Cone")
    {
        model = std::make_unique<CalculationModel>(nullptr, defaultProviders());
        showViewMessages(nullptr, model->selectPropellant("KNSU", false));
        ASSERT_EQ(flagsL.load(), 0u);
        const NozzleSelection nozzle = model->selectNozzle(nozzleName);
        showViewMessages(nullptr, nozzle.messages);
        ASSERT_TRUE(nozzle.loaded);
        ASSERT_TRUE(showReported(nullptr, model->selectGrain(grain)));
        form.name = "KNSU";
        form.propellantIndex = 0;
        form.propellant = "KNSU";
        form.nozzleIndex = 1;
        form.nozzle = nozzleName;
        form.grainMode = true;
        form.grainIndex = 1;
        form.grain = grain;
        form.wallTemperature = "300";
        form.ambient = "0.1";
        form.frozenPosition = "0";
    }
    FormActions actions() { return FormActions(); }
    CalculationModel::Completion runToEnd(PreparedRun run)
    {
        return calc_test::runToEnd(*model, std::move(run), 120000);
    }

    calc_test::StoredRunData data;
    MessageRecorder messages;
    std::unique_ptr<CalculationModel> model;
    TabForm form;
};

} // namespace

TEST_F(KnsuGrainRun, EveryPointBalancesByHandAndNoRangeCodeComesFromTheSearch)
{
    storePropellant(8.26, 0.319);
    choose();
    ASSERT_EQ(PRES_INITIAL_ESTIMATE, 3e6); // the first trial lies above the law's 2.57 MPa
    std::optional<PreparedRun> run = calc_test::shownStart(*model, form, actions());
    ASSERT_TRUE(run) << messages.texts().join("|").toStdString();
    const CalculationModel::Completion done = runToEnd(std::move(*run));
    // Kept: every exit of the burn solved too (SP10 would say one was not).
    ASSERT_EQ(done.outcome, RunOutcome::Succeeded)
            << "ODE " << flagsODE.load() << " V " << flagsV.load() << " SP " << flagsSP.load();
    const RocketVariables& r = *model->results[done.runIndex];

    // Every burning point balances the gas the grain makes, rho a p^n Ab, with the flow of
    // the throat, p At / c*, hence
    //   p = (Kn a rho c*)^(1/(1 - n)),  Kn = Ab / At,
    // with a = 8.26 mm/s at 1 MPa, i.e. 8.26e-3 m/s x (1e-6 Pa^-1)^0.319 = 1.00690e-4 in SI,
    // rho = 1800 kg/m^3, n = 0.319, and c* the nozzle's at that point. At ignition
    // (Ab = 38327 mm^2, Kn = 38327 / 339.8 = 112.8) with c* near 900 m/s:
    //   p = (112.8 x 1.00690e-4 x 1800 x 900)^(1/0.681) = (18400)^(1.4684), about 1.9 MPa.
    const double a = 8.26e-3 * std::pow(1e-6, 0.319), rho = 1800.0, n = 0.319;
    // The circle of the stored 20.8 mm throat (the tolerance holds the geometry's
    // 7-digit pi).
    const double At = r.area[r.throatIndex];
    EXPECT_NEAR(At, M_PI * 0.0104 * 0.0104, 1e-9);
    for (std::size_t i = 0; i + 1 < r.burnPoints; ++i) {
        SCOPED_TRACE(i);
        const double Kn = r.burnArea[i] / At;
        const double byHand = hand_balance::balance(Kn, a, n, rho, r.burnCStar[i]);
        EXPECT_NEAR(r.burnChamberPressure[i] / byHand, 1.0, 2e-3);
        // Inside the law's interval at every point of the burn.
        EXPECT_GT(r.burnChamberPressure[i], 0.779e6);
        EXPECT_LT(r.burnChamberPressure[i], 2.57e6);
    }
    // The first point by hand with a c* of 900 m/s, within the spread of c* (a few %).
    EXPECT_NEAR(r.burnChamberPressure[0] / hand_balance::balance(r.burnArea[0] / At, a, n, rho, 900.0), 1.0, 0.06);
    // The published combustion temperature of this propellant, 1720 K (R. Nakka, KNSU
    // theoretical performance, at 6.9 MPa; it hardly changes with pressure), within 4 %.
    EXPECT_NEAR(r.chamberT / 1720.0, 1.0, 0.04);
    // No range code: every balanced pressure lies in the law. The search's first trial,
    // 3 MPa, is no pressure of the burn.
    EXPECT_FALSE(flagRaised(flagsV, code::V00 | code::V01 | code::V02)) << flagsV.load();
}

TEST_F(KnsuGrainRun, ALawOfExponentOneGivesNoResult)
{
    // n = 1: the gas made, rho a p Ab, and the nozzle flow, p At / c*, both grow as p; no
    // pressure is a stable balance. The stored law is refused with its rule before the
    // run starts, and nothing joins the results.
    storePropellant(8.26, 1.0);
    choose();
    messages.clear();
    EXPECT_FALSE(calc_test::shownStart(*model, form, actions()));
    EXPECT_EQ(messages.texts(),
              QStringList({"Invalid Vielle parameters for propellant, grain combustion cannot be calculated"}));
    EXPECT_EQ(model->results.size(), 1u);
}

TEST_F(KnsuGrainRun, StarGrainBurnsToItsEndAndIsAResult)
{
    // The star's area falls to 0 at burnout (the stored curve ends on an area of rounding
    // size, some 1e-8 m^2) and its pressure with it. The points whose balance would lie at
    // or below the ambient pressure, and the last one, have burnt out: they keep 0 and
    // add no time, and the burn before them is a result.
    struct Case {
        const char* what;
        const char* grain;
        const char* nozzle;
        const char* ambient; // MPa
        std::size_t burning; // points that burn, from the first
    };
    // In air the star's balance falls below 0.1 MPa after 48 points: (Kn a rho
    // c*)^(1/0.681) at the 49th, Kn = 590 / 69.4 = 8.5, is (8.5 x 1.0069e-4 x 1800 x
    // 900)^1.468, 40 kPa. In vacuum that point burns. The six-pointed star through the
    // 340 mm^2 cone falls below 0.1 MPa at its 48th point, Kn = 3849 / 340 = 11.3.
    const Case cases[] = {
            {"star, ambient 0.1 MPa", "Star", "Star cone", "0.1", 48},
            {"star, vacuum", "Star", "Star cone", "0", 49},
            {"six-pointed star burning on its ends too, ambient 0.1 MPa", "Star six", "Cone", "0.1", 47},
            {"six-pointed star burning on its ends too, vacuum", "Star six", "Cone", "0", 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calc_test::resetCalculationGlobals();
        storePropellant(8.26, 0.319);
        choose(c.grain, c.nozzle);
        form.ambient = c.ambient;
        std::optional<PreparedRun> run = calc_test::shownStart(*model, form, actions());
        ASSERT_TRUE(run) << messages.texts().join("|").toStdString();
        const CalculationModel::Completion done = runToEnd(std::move(*run));
        ASSERT_EQ(done.outcome, RunOutcome::Succeeded)
                << "ODE " << flagsODE.load() << " V " << flagsV.load() << " SP " << flagsSP.load();
        EXPECT_FALSE(flagRaised(flagsV, code::V02)) << "a burnout is no failed search";
        EXPECT_EQ(flagsODE.load() & (code::ODE05 | code::ODE06 | code::ODE07), 0u);
        const RocketVariables& r = *model->results[done.runIndex];
        const std::size_t n = r.burnPoints;
        ASSERT_EQ(n, 50u);
        EXPECT_LT(r.burnArea[n - 1], 1e-6 * r.burnArea[0]) << "the stored curve ends at burnout";
        const std::size_t last = c.burning - 1;
        const double ambient = c.ambient == std::string("0") ? 0.0 : 1e5;
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            if (i <= last) {
                EXPECT_GT(r.burnChamberPressure[i], ambient);
            } else {
                EXPECT_EQ(r.burnChamberPressure[i], 0.0);
                EXPECT_EQ(r.burnMassFlow[i], 0.0);
                EXPECT_EQ(r.burnThrust[i], 0.0);
                EXPECT_EQ(r.burnTimes[i], r.burnTimes[last]) << "the burnout adds no time";
            }
        }

        // The stored law, r = a p^0.319 with a = 8.26 mm/s at 1 MPa, 1.0069e-4 in SI; the
        // rate at a point's own pressure bounds the time its steps take (below).
        const double rho = 1800.0, a = hand_balance::siA(8.26, 0.319);
        auto rateAt = [&](std::size_t i) { return a * std::pow(r.burnChamberPressure[i], 0.319); };
        // Each burning point burns at the rate of the pressure its hand balance gives,
        // p = (Kn a rho c*)^(1/(1 - n)) from the grain's area, the throat and the point's
        // c*: r = a p^n. The balance holds to 2 PRES_TOL/(1 - n) of the pressure (the
        // search's tolerance on the throat area), so to n times that of the rate.
        const double At = r.area[r.throatIndex];
        auto rateByHand = [&](std::size_t i) {
            return a * std::pow(hand_balance::balance(r.burnArea[i] / At, a, 0.319, rho, r.burnCStar[i]), 0.319);
        };
        const double rateTolerance = 0.319 * 2.0 * PRES_TOL / (1.0 - 0.319);
        for (std::size_t i = 0; i <= last; ++i)
            EXPECT_NEAR(r.burnRate[i] / rateByHand(i), 1.0, rateTolerance) << i;
        // By hand over the points that burn, 1/49 of the web apart: a step of dy burns at
        // a rate between the rates at its ends, so it lasts between dy/r_max and dy/r_min;
        // the propellant burnt, dm = rho dy (A_i + A_i+1)/2; and the impulse it gives,
        // Isp dm with the step's mean Isp.
        double mass = 0.0, impulse = 0.0;
        for (std::size_t i = 0; i < last; ++i) {
            SCOPED_TRACE(i);
            const double dy = r.burnDistance[i + 1] - r.burnDistance[i];
            const double dt = r.burnTimes[i + 1] - r.burnTimes[i];
            EXPECT_GE(dt, dy / std::max(rateAt(i), rateAt(i + 1)) * (1.0 - 1e-12));
            EXPECT_LE(dt, dy / std::min(rateAt(i), rateAt(i + 1)) * (1.0 + 1e-12));
            const double dm = rho * dy * (r.burnArea[i] + r.burnArea[i + 1]) / 2.0;
            mass += dm;
            impulse += dm * (r.burnIsp[i] + r.burnIsp[i + 1]) / 2.0;
        }
        // The burn time shown runs from ignition at 0 over the web burnt, T = integral of
        // dy / r, here by the trapezoid rule on 1/r over the burning points with the rates
        // by hand: within the rates' tolerance, and the second-order difference of two
        // rules over the same points where the rate falls in the tail-off.
        EXPECT_EQ(r.burnTimes[0], 0.0);
        double timeByHand = 0.0;
        for (std::size_t i = 0; i < last; ++i)
            timeByHand += (r.burnDistance[i + 1] - r.burnDistance[i]) * (1.0 / rateByHand(i) + 1.0 / rateByHand(i + 1))
                    / 2.0;
        EXPECT_NEAR(r.burnTime / timeByHand, 1.0, rateTolerance);
        // The web burnt takes between web/r at the highest pressure of the burn and web/r
        // at the lowest.
        const auto pressures = r.burnChamberPressure.begin();
        const double highest = *std::max_element(pressures, pressures + static_cast<std::ptrdiff_t>(c.burning));
        const double lowest = *std::min_element(pressures, pressures + static_cast<std::ptrdiff_t>(c.burning));
        const double web = r.burnDistance[last];
        EXPECT_GT(r.burnTime, web / (a * std::pow(highest, 0.319)));
        EXPECT_LT(r.burnTime, web / (a * std::pow(lowest, 0.319)));
        // The gas the nozzle passed over the burn, mean mass flow x burn time, is the
        // propellant burnt: each point balances within PRES_TOL (4e-4), and the two
        // trapezoid sums (over time, over distance) differ at second order.
        EXPECT_NEAR(r.runMassFlow * r.burnTime / mass, 1.0, 2e-3);
        // The total impulse, mean thrust x burn time, is the propellant burnt times its
        // mean specific impulse (weighted by the propellant of each step).
        EXPECT_NEAR(r.thrust * r.burnTime / impulse, 1.0, 5e-3);
        if (ambient == 0.0) {
            // In vacuum the Isp hardly changes over the burn (1565 to 1619 m/s, under 4 %),
            // so the time mean shown is the same within that spread.
            EXPECT_NEAR(r.thrust * r.burnTime / (mass * r.specificImpulse), 1.0, 0.04);
        }
    }
}

TEST_F(KnsuGrainRun, EveryLawBelowExponentOneBalances)
{
    // The tubes through the 12.708 mm throat sized for their mean area at 2.2 MPa with
    // n = -1. Every law below passes through the same rate at 2.2 MPa, 8.26 / 2.2 =
    // 3.7545 mm/s; at every point the gas the grain makes balances the nozzle flow at
    //   p = (Kn a rho c*)^(1/(1 - n)),  Kn = Ab / At,
    // with c* that point's own, p At / mdot. The balance is found to PRES_TOL of the
    // throat area, Ar/At = (p/pc)^(1 - n), so to PRES_TOL/(1 - n) of the pressure.
    const double r22 = 8.26 / 2.2; // mm/s at 2.2 MPa
    const double twoIntervalsA = r22 / std::sqrt(2.2); // n = 0.5 above 2 MPa
    struct Case {
        const char* what;
        std::vector<VielleInterval> law; // MPa, mm/s
    };
    const Case cases[] = {
            {"n = -1, a = 8.26", {{0.779, 2.57, 8.26, -1.0}}},
            {"n = -0.5", {{0.1, 10.0, r22 / std::pow(2.2, -0.5), -0.5}}},
            {"n = 0.3", {{0.1, 10.0, r22 / std::pow(2.2, 0.3), 0.3}}},
            {"n = 0.9", {{0.1, 10.0, r22 / std::pow(2.2, 0.9), 0.9}}},
            // A plateau: the same rate at every pressure, p = Kn a rho c*.
            {"n = 0", {{0.1, 10.0, r22, 0.0}}},
            // Continuous at 2 MPa (a2 2^0.5 = a1 / 2): the area grows by 15 % over the burn,
            // and the balance crosses from the first interval into the second.
            {"n = -1 below 2 MPa, n = 0.5 above",
             {{0.1, 2.0, twoIntervalsA * std::pow(2.0, 1.5), -1.0}, {2.0, std::nullopt, twoIntervalsA, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calc_test::resetCalculationGlobals();
        storeLaw(c.law);
        choose("Tubes", "Throat 12.708");
        std::optional<PreparedRun> run = calc_test::shownStart(*model, form, actions());
        ASSERT_TRUE(run) << messages.texts().join("|").toStdString();
        const CalculationModel::Completion done = runToEnd(std::move(*run));
        ASSERT_EQ(done.outcome, RunOutcome::Succeeded)
                << "ODE " << flagsODE.load() << " V " << flagsV.load() << " SP " << flagsSP.load();
        EXPECT_FALSE(flagRaised(flagsV, code::V02));
        const RocketVariables& r = *model->results[done.runIndex];
        const double At = r.area[r.throatIndex];
        EXPECT_NEAR(At, M_PI * 0.006354 * 0.006354, 1e-10); // the stored 12.708 mm throat
        bool below2 = false, above2 = false;
        for (std::size_t i = 0; i < r.burnPoints; ++i) {
            SCOPED_TRACE(i);
            const double p = r.burnChamberPressure[i];
            ASSERT_GT(p, 0.0);
            const VielleInterval& law = c.law[hand_balance::intervalAt(c.law, p)];
            const double n = law.n;
            const double cStar = p * At / r.burnMassFlow[i];
            const double byHand
                    = hand_balance::balance(r.burnArea[i] / At, hand_balance::siA(law.a, n), n, 1800.0, cStar);
            EXPECT_NEAR(p / byHand, 1.0, 2.0 * PRES_TOL / (1.0 - n));
            below2 = below2 || p < 2e6;
            above2 = above2 || p > 2e6;
        }
        if (c.law.size() > 1) {
            EXPECT_TRUE(below2 && above2) << "both intervals of the law burn";
        }
        // The last point has the mean area the throat was sized for, with c* = 938 m/s;
        // with n = -1, p goes as c*^(1/2), so a c* within 6 % of it keeps the balance
        // within 3 % of 2.2 MPa.
        if (c.law[0].n == -1.0 && c.law.size() == 1) {
            EXPECT_NEAR(r.burnArea[r.burnPoints - 1], 0.043982, 1e-6);
            EXPECT_NEAR(r.burnChamberPressure[r.burnPoints - 1] / 2.2e6, 1.0, 0.03);
        }
    }
}

TEST_F(KnsuGrainRun, GrainRunsThatCannotBurnFail)
{
    // A point with burning area that finds no balance, and a grain that burns nowhere
    // above the ambient pressure, give no result: ODE07, nothing joins the results.
    struct Case {
        const char* what;
        std::vector<VielleInterval> law;
        const char* ambient; // MPa
        bool unbalanced; // V02 at a point
    };
    const Case cases[] = {
            // A rate so high that the tubes would balance above the highest pressure of a
            // real chamber (10 GPa): (Kn a rho c*)^(1/(1 - n)) with Kn = 112.8, a = 20000
            // mm/s at 1 MPa (0.244 in SI), c* near 900 m/s, is some 2e11 Pa. No point balances.
            {"no balance below the highest chamber pressure", {{0.1, 10.0, 20000.0, 0.319}}, "0.1", true},
            // Every balance, near 1.9 MPa, lies below an ambient pressure of 5 MPa.
            {"burning only below the ambient pressure", {{0.1, 10.0, 8.26, 0.319}}, "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calc_test::resetCalculationGlobals();
        storeLaw(c.law);
        choose();
        form.ambient = c.ambient;
        std::optional<PreparedRun> run = calc_test::shownStart(*model, form, actions());
        ASSERT_TRUE(run) << messages.texts().join("|").toStdString();
        const CalculationModel::Completion done = runToEnd(std::move(*run));
        EXPECT_EQ(done.outcome, RunOutcome::CriticalError);
        EXPECT_TRUE(flagRaised(flagsODE, code::ODE07)) << flagsODE.load();
        EXPECT_EQ(flagRaised(flagsV, code::V02), c.unbalanced);
        EXPECT_EQ(model->results.size(), 1u);
    }
}

// Laws whose rate steps at an interval limit, run on BATES tubes as a motor burns them:
// the chamber fills from the ambient pressure to the first balance it meets, follows it
// while it exists, and sits at a limit where the rate steps down. Every point is one of
// its hand balances, the first the lowest; the result does not depend on the solver's
// first estimate of the chamber pressure.
TEST_F(KnsuGrainRun, LawsThatStepAtALimitBurnAsAMotorDoes)
{
    struct Case {
        const char* what;
        std::vector<VielleInterval> law; // MPa, mm/s
        const char* nozzle;
        double firstEstimate; // Pa
        // A higher balance at ignition that a filling chamber never reaches (not asked of
        // the five intervals, whose throat was sized for another area).
        std::optional<bool> twoBalancesAtIgnition;
        bool sitsAtALimit;
    };
    const std::vector<VielleInterval> stepUp{{0.1, 2.0, 8.26, 0.319}, {2.0, 200.0, 12.0, 0.2}};
    const std::vector<VielleInterval> stepDown{{0.1, 2.0, 8.26, 0.319}, {2.0, 200.0, 6.0, 0.319}};
    // The published potassium nitrate / sucrose law (R. Nakka): up at three limits, down
    // at 8.502 MPa.
    const std::vector<VielleInterval> fiveIntervals{{0.103, 0.779, 10.708, 0.625},
                                                    {0.779, 2.572, 8.763, -0.314},
                                                    {2.572, 5.930, 7.852, -0.013},
                                                    {5.930, 8.502, 3.907, 0.535},
                                                    {8.502, 11.20, 9.653, 0.064}};
    const Case cases[] = {
            {"step up, first estimate 0.5 MPa", stepUp, "Throat 21.66", 0.5e6, true, false},
            {"step up, first estimate 3 MPa", stepUp, "Throat 21.66", 3e6, true, false},
            {"step up, first estimate 10 MPa", stepUp, "Throat 21.66", 10e6, true, false},
            {"step down", stepDown, "Throat 21.66", 3e6, false, true},
            {"five intervals", fiveIntervals, "Throat 12.04", 3e6, std::nullopt, false},
            {"five intervals, first estimate 10 MPa", fiveIntervals, "Throat 12.04", 10e6, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calc_test::resetCalculationGlobals();
        storeLaw(c.law);
        choose("Tubes", c.nozzle);
        const ScopedPreference firstEstimate(PRES_INITIAL_ESTIMATE, c.firstEstimate);
        std::optional<PreparedRun> run = calc_test::shownStart(*model, form, actions());
        ASSERT_TRUE(run) << messages.texts().join("|").toStdString();
        const CalculationModel::Completion done = runToEnd(std::move(*run));
        ASSERT_EQ(done.outcome, RunOutcome::Succeeded)
                << "ODE " << flagsODE.load() << " V " << flagsV.load() << " SP " << flagsSP.load();
        const RocketVariables& r = *model->results[done.runIndex];
        const double At = r.area[r.throatIndex];
        std::optional<HandBalance> previous;
        bool sat = false;
        std::optional<double> madeAtLimit; // kg/s
        std::size_t stepsAtLimit = 0;
        double burnt = 0.0, passed = 0.0;
        for (std::size_t i = 0; i + 1 < r.burnPoints; ++i) {
            SCOPED_TRACE(i);
            const double p = r.burnChamberPressure[i];
            const double Kn = r.burnArea[i] / At;
            const std::vector<HandBalance> balances
                    = hand_balance::handBalances(c.law, Kn, 1800.0, p * At / r.burnMassFlow[i]);
            ASSERT_FALSE(balances.empty());
            const std::optional<HandBalance> here = hand_balance::matching(balances, p, c.law, PRES_TOL);
            ASSERT_TRUE(here) << "pc " << p << " is no balance of the point";
            if (i == 0) {
                // Filling from the ambient pressure, the chamber stops at the lowest balance.
                EXPECT_EQ(here->pressure, balances.front().pressure);
                if (c.twoBalancesAtIgnition) {
                    EXPECT_EQ(balances.size() > 1, *c.twoBalancesAtIgnition);
                }
            } else {
                // The balance the chamber was on still exists: it stays on it.
                for (const HandBalance& b : balances) {
                    if (b.interval == previous->interval && b.atLimit == previous->atLimit) {
                        EXPECT_EQ(here->interval, b.interval);
                        EXPECT_EQ(here->atLimit, b.atLimit);
                    }
                }
            }
            if (here->atLimit) {
                sat = true;
                // The rate that passes the nozzle, between the two laws' rates at the limit.
                const VielleInterval& below = c.law[here->interval - 1];
                const VielleInterval& above = c.law[here->interval];
                const double L = here->pressure;
                const double r1 = hand_balance::siA(below.a, below.n) * std::pow(L, below.n);
                const double r2 = hand_balance::siA(above.a, above.n) * std::pow(L, above.n);
                EXPECT_GT(r.burnRate[i], std::min(r1, r2));
                EXPECT_LT(r.burnRate[i], std::max(r1, r2));
                // One chamber at one pressure passes one flow: the gas the grain makes
                // there, rho r Ab (kg/s), is the same at every point that sits at the limit,
                // whatever its burning area.
                const double made = 1800.0 * r.burnRate[i] * r.burnArea[i];
                if (!madeAtLimit)
                    madeAtLimit = made;
                EXPECT_NEAR(made / *madeAtLimit, 1.0, 1e-9);
            }
            const double dy = r.burnDistance[i + 1] - r.burnDistance[i];
            const double dm = 1800.0 * dy * (r.burnArea[i] + r.burnArea[i + 1]) / 2.0;
            const double dmPassed
                    = (r.burnTimes[i + 1] - r.burnTimes[i]) * (r.burnMassFlow[i] + r.burnMassFlow[i + 1]) / 2.0;
            if (here->atLimit && r.burnChamberPressure[i + 1] == here->pressure) {
                // A step held at the limit from end to end: its time comes from the web
                // burnt, dt = dy / r with r Ab fixed, and the gas the throat passes over it
                // (the flow of the chamber at the limit, solved on its own stations) is the
                // propellant the step burns, kg.
                ++stepsAtLimit;
                EXPECT_NEAR(dmPassed / dm, 1.0, 1e-9);
            }
            previous = here;
            burnt += dm;
            passed += dmPassed;
        }
        EXPECT_EQ(sat, c.sitsAtALimit);
        EXPECT_EQ(stepsAtLimit > 0, c.sitsAtALimit) << "a limit holds the chamber over whole steps";
        // Mass flow x time is the propellant burnt, rho the integral of A dy, to the
        // second-order difference of the two trapezoid sums.
        EXPECT_NEAR(passed / burnt, 1.0, 2e-3);
    }
}

// Laws whose intervals overlap run as typed: the later interval holds within its own
// limits, the earlier one around it. Each is read by hand as the intervals it runs, and
// every point of the tab's grain run is a hand balance of that reading, with its rate.
// On a 14.5 mm throat (165 mm^2) the tubes' Kn runs from 38327/165 = 232 to 266, and
// the 8.26 mm/s law balances at (Kn 1.007e-4 x 1800 x c*)^(1/0.681), 5.2 to 6.8 MPa
// for c* from 900 to 940 m/s; with a = 12 the balance is (12/8.26)^(1/0.681) = 1.73
// times higher, 9.1 MPa or more.
//  - [2, 3) a 20 inside [1, 10) a 8.26: every point balances by the outer law between 3
//    and 10 MPa (a run that extended the inner law above 3 MPa would balance near
//    20 MPa).
//  - Three nested, [3, 5) a 20 in [2, 8) a 12 in [1, 10) a 8.26: the chamber fills with
//    a surplus up to 8 MPa, where the rate steps down from the 12 law (surplus) to the
//    8.26 law (deficit): it sits at 8 MPa.
TEST_F(KnsuGrainRun, NestedIntervalsBurnAsTyped)
{
    struct Case {
        const char* what;
        std::vector<VielleInterval> typed; // as stored, MPa and mm/s
        std::vector<VielleInterval> byHand; // the same law as it runs
        std::size_t holding; // the interval of byHand of every point, or the one above its limit
        bool atLimit;
    };
    const Case cases[] = {
            {"[2, 3) inside [1, 10)",
             {{1.0, 10.0, 8.26, 0.319}, {2.0, 3.0, 20.0, 0.319}},
             {{1.0, 2.0, 8.26, 0.319}, {2.0, 3.0, 20.0, 0.319}, {3.0, 10.0, 8.26, 0.319}},
             2,
             false},
            {"three nested",
             {{1.0, 10.0, 8.26, 0.319}, {2.0, 8.0, 12.0, 0.319}, {3.0, 5.0, 20.0, 0.319}},
             {{1.0, 2.0, 8.26, 0.319},
              {2.0, 3.0, 12.0, 0.319},
              {3.0, 5.0, 20.0, 0.319},
              {5.0, 8.0, 12.0, 0.319},
              {8.0, 10.0, 8.26, 0.319}},
             4,
             true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calc_test::resetCalculationGlobals();
        storeLaw(c.typed);
        choose("Tubes", "Throat 14.5");
        std::optional<PreparedRun> run = calc_test::shownStart(*model, form, actions());
        ASSERT_TRUE(run) << messages.texts().join("|").toStdString();
        const CalculationModel::Completion done = runToEnd(std::move(*run));
        ASSERT_EQ(done.outcome, RunOutcome::Succeeded) << "ODE " << flagsODE.load() << " V " << flagsV.load();
        const RocketVariables& r = *model->results[done.runIndex];
        const double At = r.area[r.throatIndex];
        for (std::size_t i = 0; i + 1 < r.burnPoints; ++i) {
            SCOPED_TRACE(i);
            const double p = r.burnChamberPressure[i];
            const double Kn = r.burnArea[i] / At;
            const std::vector<HandBalance> balances
                    = hand_balance::handBalances(c.byHand, Kn, 1800.0, p * At / r.burnMassFlow[i]);
            const std::optional<HandBalance> here = hand_balance::matching(balances, p, c.byHand, PRES_TOL);
            ASSERT_TRUE(here) << "pc " << p << " is no balance of the law as typed";
            EXPECT_EQ(here->interval, c.holding);
            EXPECT_EQ(here->atLimit, c.atLimit);
            if (!here->atLimit) {
                EXPECT_NEAR(r.burnRate[i] / hand_balance::rateAt(c.byHand, p), 1.0, 1e-9);
            }
        }
        EXPECT_FALSE(flagRaised(flagsV, code::V00) || flagRaised(flagsV, code::V01)) << "inside the law";
    }
}
