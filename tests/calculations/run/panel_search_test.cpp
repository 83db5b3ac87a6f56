// The optimisation panel's answers over every throat, judged by the calculation tab's
// grain runs on potassium nitrate / sucrose motors: a combustion time is met wherever
// some throat meets it, whatever the shape of the burn time over the throat (steps of
// the law, a negative exponent, n = 0 on a star), and the nozzle the panel writes burns
// the target in the tab; a time no throat gives is refused with the times the tab's own
// sweep of throats sees. The other targets answer with their figures: a pressure inside a
// gap of the law, a reference area of 0, a maximisation that leaves the law.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/flow/sizing_verdict.h"
#include "panel_fixture.h"

using namespace panel_test;

namespace {

// Pressures in MPa, a in mm/s.
const std::vector<NamedLaw> kLaws = {
        // The rate steps down at 2.2 MPa and up at 4.8 MPa.
        {"Step down", {{0.1, 2.2, 9.5, 0.3}, {2.2, 4.8, 6.8, 0.3}, {4.8, 200.0, 10.4, 0.3}}},
        // A negative exponent: a wider throat, a lower chamber, a faster burn.
        {"Negative", {{0.1, 200.0, 8.26, -0.3}}},
        // n = 0: 10 mm/s at any pressure.
        {"Flat", {{0.1, 200.0, 10.0, 0.0}}},
        // A gap from 1 to 2 MPa.
        {"Gap", {{0.1, 1.0, 8.26, 0.319}, {2.0, 200.0, 8.26, 0.319}}},
        // One interval that ends at 5 MPa.
        {"Low top", {{0.1, 5.0, 8.26, 0.319}}},
        // The published law of this propellant (R. Nakka), up to 11.2 MPa.
        {"Five intervals",
         {{0.103, 0.779, 10.708, 0.625},
          {0.779, 2.572, 8.763, -0.314},
          {2.572, 5.930, 7.852, -0.013},
          {5.930, 8.502, 3.907, 0.535},
          {8.502, 11.20, 9.653, 0.064}}},
};

// A six-pointed star of 84 mm, 44 and 20 mm across its points and inner vertices, 180 mm
// long, burning on its port (its area rises, then falls to 0 at burnout); two 50 x 20 x
// 200 mm BATES charges (progressive, 15 mm of web); four 50 x 20 x 100 mm tubes burning on
// their ends only (neutral: each 100 mm segment burns from both ends, 50 mm of web).
const char* const kGrains
        = R"({"Star": {"Comb_type": 1, "Geo_type": 2, "Parameters": [84.0, 44.0, 20.0, 180.0, 1, 6], "Points": 100,)"
          R"( "Units": 0},)"
          R"( "Tube base": {"Comb_type": 2, "Geo_type": 0, "Parameters": [50.0, 20.0, 100.0, 4], "Points": 100,)"
          R"( "Units": 0},)"
          R"( "BATES long": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 200.0, 2], "Points": 100,)"
          R"( "Units": 0}})";

class PanelSearch : public PanelFixture {
public:
    void SetUp() override { store(kLaws, kGrains); }

    // The tab's burn times over throats from `from` to `to` mm, `step` apart (relative).
    std::vector<std::pair<double, double>> sweep(const std::string& law, const std::string& grain, double from,
                                                 double to, double step = 1.04)
    {
        std::vector<std::pair<double, double>> out;
        for (double d = from; d <= to; d *= step)
            if (const std::optional<double> tb = tabBurnTime(law, grain, d))
                out.emplace_back(d, *tb);
        return out;
    }
    // A throat (mm) on which the tab's grain run burns `target` within OPT_TOL: the sweep's
    // first crossing of the target, halved in ln d on the tab's own runs.
    std::optional<double> throatByOwnSearch(const std::string& law, const std::string& grain, double target,
                                            double from, double to)
    {
        const std::vector<std::pair<double, double>> times = sweep(law, grain, from, to);
        for (std::size_t i = 0; i < times.size(); ++i) {
            if (std::fabs(times[i].second - target) / target < OPT_TOL)
                return times[i].first;
            if (i + 1 == times.size() || (times[i].second > target) == (times[i + 1].second > target))
                continue;
            std::pair<double, double> a = times[i], b = times[i + 1];
            for (int step = 0; step < 20; ++step) {
                const double d = std::sqrt(a.first * b.first);
                const std::optional<double> tb = tabBurnTime(law, grain, d);
                if (!tb)
                    break;
                if (std::fabs(*tb - target) / target < OPT_TOL)
                    return d;
                ((*tb > target) == (a.second > target) ? a : b) = {d, *tb};
            }
        }
        return std::nullopt;
    }
};

} // namespace

// Combustion times some throat meets: the panel meets each, and the calculation tab's
// grain run on the nozzle it writes (its throat, and its exit where adapted) burns the
// target within OPT_TOL. Before each row, the tab's own sweep of throats shows a throat
// whose motor burns the target within OPT_TOL, so the target can be met.
TEST_F(PanelSearch, EveryCombustionTimeSomeThroatMeetsIsMet)
{
    struct Row {
        const char* what;
        const char* law;
        const char* grain;
        double target; // s
        bool adaptExit;
        double from, to; // the test's sweep, mm
    };
    const Row rows[] = {
            // The exit adapted to the chamber the motor runs at, not to its tail-off.
            {"step down, star, 1.8 s, exit adapted", "Step down", "Star", 1.8, true, 13.0, 17.0},
            {"step down, star, 1.8 s, throat alone", "Step down", "Star", 1.8, false, 13.0, 17.0},
            // Three throats burn 2.48 s: the time falls, then rises again over the throat.
            {"step down, star, 2.48 s", "Step down", "Star", 2.48, true, 16.0, 30.0},
            // A negative exponent: the time falls as the throat widens.
            {"negative exponent, star, 3.06 s", "Negative", "Star", 3.06, true, 18.0, 26.0},
            // n = 0: the throat sets where the star's tail-off ends the burn.
            {"n = 0, star, 2.3 s", "Flat", "Star", 2.3, true, 30.0, 45.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(throatByOwnSearch(row.law, row.grain, row.target, row.from, row.to))
                << "the test's own search finds no throat that burns the target";

        PanelForm form;
        form.target = optTarget::CombustionTime;
        form.value = row.target;
        form.adaptExit = row.adaptExit;
        const OptimisationCompletion done = panel(row.law, row.grain, form);
        ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
        EXPECT_TRUE(done.summary.contains("Combustion time target met")) << done.summary.toStdString();
        const double throat = done.writeBack.throatDiameter;
        ASSERT_EQ(done.writeBack.exitDiameter.has_value(), row.adaptExit);
        const double exit = row.adaptExit ? *done.writeBack.exitDiameter : std::min(3.0 * throat, 79.0);
        const std::shared_ptr<RocketVariables> r = tabRun(row.law, row.grain, throat, exit);
        ASSERT_TRUE(r) << "the tab keeps no run on the written nozzle";
        EXPECT_LT(std::fabs(r->burnTime - row.target) / row.target, OPT_TOL) << r->burnTime << " s";
        if (row.adaptExit) {
            // Adapted to a chamber above the ambient pressure: wider than the throat.
            EXPECT_GT(exit, throat);
        }
    }
}

// Times no crossing of the target gives, worked by hand: a throat within OPT_TOL is enough.
// On a neutral grain the chamber holds one pressure p over the burn, which burns the web w
// in w / (a p^n); with n = 0 every throat burns w / a.
//   flat stretch: BATES, w = 15 mm, 10 mm/s: every throat burns 1.5 s; 1.51 s is 0.67 % off.
//   end of the range: the law ends at 5 MPa, so the shortest time is that at 5 MPa,
//     50 / (8.26 5^0.319) s; 0.8 % below it only throats at the narrow end (p from about
//     4.98 to 5 MPa) come within OPT_TOL.
//   both sides of a jump: the star's tail-off ends its burn at one of its 100 burn-back
//     points, so its time rises with the throat in steps of a percent or two; with the
//     law that steps down, grain runs on the panel's cone burn 1.3919 s on a 12.315 mm
//     throat and 1.4173 s on a 12.352 mm one, across such a step: 1.4045 s, their middle,
//     lies 0.9 % from either side and the continuous stretches beside it rise away.
TEST_F(PanelSearch, TimesMetOnlyWithinTheToleranceAreMet)
{
    const double shortest = 50.0 / (8.26 * std::pow(5.0, 0.319));
    struct Row {
        const char* what;
        const char* law;
        const char* grain;
        double target; // s
        double top; // the law's top, Pa
    };
    const Row rows[] = {
            {"a flat stretch", "Flat", "BATES long", 1.51, 200e6},
            {"the narrow end of the range", "Low top", "Tube base", 0.992 * shortest, 5e6},
            {"both sides of a jump", "Step down", "Star", 1.4045, 200e6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PanelForm form;
        form.target = optTarget::CombustionTime;
        form.value = row.target;
        const OptimisationCompletion done = panel(row.law, row.grain, form);
        if (done.outcome != OptimisationOutcome::Succeeded) {
            ADD_FAILURE() << done.reason.toStdString();
            continue;
        }
        const std::shared_ptr<RocketVariables> r
                = tabRun(row.law, row.grain, done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
        if (!r) {
            ADD_FAILURE() << "the tab keeps no run on the written nozzle";
            continue;
        }
        EXPECT_LT(std::fabs(r->burnTime - row.target) / row.target, OPT_TOL) << r->burnTime << " s";
        for (std::size_t i = 0; i < r->burnPoints; ++i)
            EXPECT_LT(r->burnChamberPressure[i], row.top) << i;
    }
}

// n = 0 (10 mm/s at any pressure): every throat from about 1 to 35 mm burns the 15 mm web
// of the BATES charges in 1.5 s. The panel takes the throat nearest the one the law's own
// inversion sizes, and for a law that burns the mean rate at every pressure of its
// interval (0.1 to 200 MPa) that is the middle in ln p, sqrt(0.1 x 200) = 4.472 MPa: the
// throat that passes the gas of the mean burning area there, by hand, not one whose motor
// sits at the law's ceiling.
TEST_F(PanelSearch, WithNZeroTheThroatOfTheMiddleOfTheLawIsTaken)
{
    const double p = std::sqrt(0.1e6 * 200e6);
    const double byHand = throatByHand("Flat", "BATES long", p);
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 1.5;
    const OptimisationCompletion done = panel("Flat", "BATES long", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    EXPECT_NEAR(done.writeBack.throatDiameter / byHand, 1.0, 5e-3) << done.writeBack.throatDiameter << " mm";
    const std::shared_ptr<RocketVariables> r
            = tabRun("Flat", "BATES long", done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    EXPECT_LT(std::fabs(r->burnTime - 1.5) / 1.5, OPT_TOL);
    // BATES is progressive: its chamber rises over the burn around the middle's 4.5 MPa.
    for (std::size_t i = 0; i < r->burnPoints; ++i) {
        EXPECT_GT(r->burnChamberPressure[i], 1e6) << i;
        EXPECT_LT(r->burnChamberPressure[i], 20e6) << i;
    }
    // The verdict says why this throat among the many.
    EXPECT_TRUE(done.summary.contains("Throats from")) << done.summary.toStdString();
    EXPECT_TRUE(done.summary.contains("that puts the chamber at 4.472 Mpa, the middle of the burn law's interval from "
                                      "0.1 Mpa to 200 Mpa, where the rate does not change with the pressure (n = 0)"))
            << done.summary.toStdString();
}

// Where several throats meet the time, the panel takes the one nearest the throat the law's
// own inversion sizes: the mean rate the time needs (the web over the time) gives a chamber
// pressure by the law, and the throat passes the gas of the reference area (the mean
// burning area) at that pressure with the c* of the tab's run there. No throat between the
// two burns the time on the tab's grain run: walking from the written throat towards the
// inversion's in steps of 0.3 % (after the first 0.3 %, where the tolerance's edge may lie),
// every throat misses the target by more than the tolerance.
TEST_F(PanelSearch, OfSeveralThroatsTheOneNearestTheLawsInversionIsTaken)
{
    for (const double target : {2.48, 2.6}) {
        SCOPED_TRACE(target);
        const double rate = curveOf("Star").y.back() / target * 1000.0; // mm/s
        // 9.5 (p/1 MPa)^0.3 = rate holds in the first interval (below 2.2 MPa).
        const double p = std::pow(rate / 9.5, 1.0 / 0.3) * 1e6;
        ASSERT_LT(p, 2.2e6);
        const double inversion = throatByHand("Step down", "Star", p);

        PanelForm form;
        form.target = optTarget::CombustionTime;
        form.value = target;
        const OptimisationCompletion done = panel("Step down", "Star", form);
        ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
        const double written = done.writeBack.throatDiameter;
        const std::optional<double> own = tabBurnTime("Step down", "Star", written);
        ASSERT_TRUE(own);
        EXPECT_LT(std::fabs(*own - target) / target, OPT_TOL);
        const double steps = std::log(inversion / written) / std::log(1.003);
        ASSERT_LT(std::fabs(steps), 40.0) << "written " << written << " mm, the inversion's " << inversion << " mm";
        const double step = steps > 0.0 ? 1.003 : 1.0 / 1.003;
        for (int k = 2; k <= static_cast<int>(std::fabs(steps)); ++k) {
            const double d = written * std::pow(step, k);
            const std::optional<double> tb = tabBurnTime("Step down", "Star", d);
            if (tb) {
                EXPECT_GT(std::fabs(*tb - target) / target, 0.95 * OPT_TOL)
                        << "a throat of " << d << " mm burns " << *tb << " s";
            }
        }
    }
}

// The sweep goes on well past the last throat whose motor stays inside the law (to a
// throat half as wide), and a refusal names the range it looked at: 0.6 s on BATES with
// the law that ends at 5 MPa is shorter than any throat burns inside the law, and the
// narrowest throat searched is at most 0.75 times as wide (across) as the narrowest whose
// motor is a result.
TEST_F(PanelSearch, ARefusalNamesARangeWellPastTheLaw)
{
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 0.6;
    const OptimisationCompletion done = panel("Low top", "BATES long", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    ASSERT_EQ(v.outcome, SizingVerdict::Outcome::BurnTimeMissed) << done.reason.toStdString();
    ASSERT_GT(v.burningFrom, 0.0);
    EXPECT_LT(diameterMmOf(v.searchedFrom), 0.75 * diameterMmOf(v.burningFrom));
    EXPECT_TRUE(done.reason.contains(
            QString("No throat from %1 mm").arg(QString::number(diameterMmOf(v.searchedFrom), 'g', 4))))
            << done.reason.toStdString();
    // The tab's run on the narrowest throat searched rises above the law's top.
    const std::shared_ptr<RocketVariables> r
            = tabRun("Low top", "BATES long", diameterMmOf(v.searchedFrom), 3.0 * diameterMmOf(v.searchedFrom));
    if (r) {
        double highest = 0.0;
        for (std::size_t i = 0; i < r->burnPoints; ++i)
            highest = std::max(highest, r->burnChamberPressure[i]);
        EXPECT_GE(highest, 5e6);
    }
}

// A time no throat gives: the tab's sweep from 12 to 70 mm burns at most about 3 s, so
// 4 s is refused, naming the longest time and the nearest with its throat, which the
// tab's runs confirm.
TEST_F(PanelSearch, ATimeNoThroatGivesIsRefusedWithTheTimesOverTheWholeRange)
{
    const std::vector<std::pair<double, double>> times = sweep("Step down", "Star", 12.0, 70.0);
    ASSERT_FALSE(times.empty());
    const auto longest = std::max_element(times.begin(), times.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_LT(longest->second, 4.0 * (1.0 - OPT_TOL));

    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = 4.0;
    const OptimisationCompletion done = panel("Step down", "Star", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    const QString& text = done.reason;
    EXPECT_TRUE(text.contains("No throat from")) << text.toStdString();
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    EXPECT_EQ(v.outcome, SizingVerdict::Outcome::BurnTimeMissed);
    ASSERT_GT(v.burningTo, 0.0) << "some throats burn a result: " << text.toStdString();
    const double nearest = v.nearestTime, throat = diameterMmOf(v.nearestThroat);
    // The refusal names the times over the range and the nearest with its throat.
    EXPECT_TRUE(
            text.contains(QString("it burns from %1 s to %2 s; the nearest, %3 s, with a throat of %4 mm.")
                                  .arg(QString::number(v.shortestTime, 'g', 4), QString::number(v.longestTime, 'g', 4),
                                       QString::number(nearest, 'g', 4), QString::number(throat, 'g', 4))))
            << text.toStdString();
    // The longest time over the whole range is the nearest to 4 s; the tab's sweep sees no
    // longer one (within the 4 % steps of its throats), and its run on the named throat
    // burns the named time.
    EXPECT_NEAR(v.longestTime, nearest, 1e-3 * nearest);
    EXPECT_GE(nearest, longest->second * (1.0 - 2e-3));
    EXPECT_LT(nearest, 4.0 * (1.0 - OPT_TOL));
    const std::optional<double> tb = tabBurnTime("Step down", "Star", throat);
    ASSERT_TRUE(tb);
    EXPECT_NEAR(*tb / nearest, 1.0, 2e-3);
    EXPECT_TRUE(text.contains("No nozzle was written"));
}

// 2.3 s on the star with the law that steps down: no throat burns it within OPT_TOL, and
// the star's tail-off makes the time jump by a percent or two between neighbouring throats.
// The nearest the refusal names is at least as near as what the tab burns on a 23.7 mm
// throat (found by hand among the tab's runs), the tab burns the named time on the named
// throat, and a jump is put down to the law's step only where the law steps: across
// 2.2 MPa or 4.8 MPa, which the tab's runs on either side of it straddle.
TEST_F(PanelSearch, ARefusalNamesTheTrueNearestAndAStepOnlyWhereTheLawSteps)
{
    const double target = 2.3;
    const std::optional<double> byHand = tabBurnTime("Step down", "Star", 23.7);
    ASSERT_TRUE(byHand);
    PanelForm form;
    form.target = optTarget::CombustionTime;
    form.value = target;
    const OptimisationCompletion done = panel("Step down", "Star", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    ASSERT_EQ(v.outcome, SizingVerdict::Outcome::BurnTimeMissed) << done.reason.toStdString();
    EXPECT_GE(std::fabs(v.nearestTime - target), OPT_TOL * target);
    EXPECT_LE(std::fabs(v.nearestTime - target), std::fabs(*byHand - target) * (1.0 + 1e-3))
            << v.nearestTime << " s named, the tab burns " << *byHand << " s on 23.7 mm";
    const std::optional<double> named = tabBurnTime("Step down", "Star", diameterMmOf(v.nearestThroat));
    ASSERT_TRUE(named);
    EXPECT_NEAR(*named / v.nearestTime, 1.0, 2e-3);
    if (v.jumps) {
        const double d = diameterMmOf(v.jumpThroat);
        const std::shared_ptr<RocketVariables> narrow = tabRun("Step down", "Star", d * 0.999, 3.0 * d);
        const std::shared_ptr<RocketVariables> wide = tabRun("Step down", "Star", d * 1.001, 3.0 * d);
        ASSERT_TRUE(narrow && wide);
        auto range = [](const RocketVariables& r) {
            double lo = 1e300, hi = 0.0;
            for (std::size_t i = 0; i < r.burnPoints; ++i)
                if (r.burnChamberPressure[i] > 0.0) {
                    lo = std::min(lo, r.burnChamberPressure[i]);
                    hi = std::max(hi, r.burnChamberPressure[i]);
                }
            return std::pair{lo, hi};
        };
        const auto [nLo, nHi] = range(*narrow);
        const auto [wLo, wHi] = range(*wide);
        bool straddles = false;
        for (const double limit : {2.2e6, 4.8e6})
            straddles = straddles || ((nLo < limit) != (wLo < limit)) || ((nHi < limit) != (wHi < limit));
        EXPECT_EQ(done.reason.contains("the burn law's rate steps"), straddles) << done.reason.toStdString();
    }
}

// A pressure target inside the law's gap (1 to 2 MPa): the chamber of a progressive grain
// rises through 1 MPa keeping the lower interval's law, so the throat sized with that law
// at 1.5 MPa holds the motor at the target where its burning area passes the reference
// area, as the tab's grain run on the written nozzle shows.
TEST_F(PanelSearch, APressureInsideAGapOfTheLawIsJudgedByTheMotor)
{
    PanelForm form;
    form.target = optTarget::ChamberPressure;
    form.value = 1.5;
    const OptimisationCompletion done = panel("Gap", "BATES long", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Succeeded) << done.reason.toStdString();
    const std::shared_ptr<RocketVariables> r
            = tabRun("Gap", "BATES long", done.writeBack.throatDiameter, *done.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    const std::vector<std::pair<double, double>> crossings = crossingBrackets(*r, curveOf("BATES long").mean);
    EXPECT_FALSE(crossings.empty());
    for (const auto& [lo, hi] : crossings) {
        // Between the two points around the crossing, within the balance's tolerance.
        EXPECT_GE(1.5e6, lo * (1.0 - 3e-3));
        EXPECT_LE(1.5e6, hi * (1.0 + 3e-3));
    }
}

// A star burns out to no surface: its final and its smallest combustion areas are 0,
// which sizes no throat. Every target is refused at the start, naming OPT_AREA, the rule
// and the area.
TEST_F(PanelSearch, AReferenceAreaOfZeroIsRefusedAtTheStartNamingOptArea)
{
    for (const int rule : {1, 2}) {
        for (const int target : {optTarget::ChamberPressure, optTarget::CombustionTime, optTarget::Thrust}) {
            SCOPED_TRACE(rule * 10 + target);
            OPT_AREA = rule;
            PanelForm form;
            form.target = target;
            form.value = target == optTarget::ChamberPressure ? 3.0 : 1.8;
            const OptimisationCompletion done = panel("Step down", "Star", form);
            ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
            EXPECT_TRUE(done.reason.contains("OPT_AREA")) << done.reason.toStdString();
            EXPECT_TRUE(done.reason.contains(rule == 1 ? "final combustion area, 0 mm²"
                                                       : "smallest combustion area, 0 mm²"))
                    << done.reason.toStdString();
        }
    }
}

// A thrust maximisation up to 11 MPa with the law that ends at 11.2 MPa: the optimum's
// motor leaves the law (the star's area rises past its reference area, and its chamber
// with it), and the refusal names a "Max Pc" whose optimum keeps it inside; the panel with
// that Max Pc finds the optimum, and the tab's run on what it writes stays below 11.2 MPa.
TEST_F(PanelSearch, AMaximisationThatLeavesTheLawNamesTheMaxPcThatKeepsItInside)
{
    PanelForm form;
    form.target = optTarget::Thrust;
    form.minPressure = 1.0;
    form.maxPressure = 11.0;
    const OptimisationCompletion refused = panel("Five intervals", "Star", form);
    ASSERT_EQ(refused.outcome, OptimisationOutcome::Failed);
    ASSERT_TRUE(refused.verdict);
    EXPECT_EQ(refused.verdict->outcome, SizingVerdict::Outcome::AboveLaw);
    const double inside = refused.verdict->insideMaxPressure / 1e6; // MPa
    EXPECT_TRUE(refused.reason.contains(QString("With a \"Max Pc\" of %1 Mpa").arg(QString::number(inside, 'g', 4))))
            << refused.reason.toStdString();
    EXPECT_GT(inside, 0.0);
    EXPECT_LT(inside, 11.0);
    form.maxPressure = inside;
    const OptimisationCompletion met = panel("Five intervals", "Star", form);
    ASSERT_EQ(met.outcome, OptimisationOutcome::Succeeded) << met.reason.toStdString();
    const std::shared_ptr<RocketVariables> r
            = tabRun("Five intervals", "Star", met.writeBack.throatDiameter, *met.writeBack.exitDiameter);
    ASSERT_TRUE(r);
    for (std::size_t i = 0; i < r->burnPoints; ++i)
        EXPECT_LT(r->burnChamberPressure[i], 11.2e6) << i;
}

// A pressure target the motor meets at one crossing of the reference area and misses at
// another: the star passes its mean area on the rise of its area (at the target) and on
// the fall (on the law's upper branch). The refusal quotes the crossing that misses, the
// pressure the tab's grain run on the hand-sized throat shows there, not the one at the
// target. The throat: At = Aref rho r(pt) c*/pt, with c* of the tab's run at pt.
TEST_F(PanelSearch, APressureRefusalQuotesTheCrossingThatMisses)
{
    const double pt = 3.5e6;
    PanelForm form;
    form.target = optTarget::ChamberPressure;
    form.value = 3.5;
    const OptimisationCompletion done = panel("Step down", "Star", form);
    ASSERT_EQ(done.outcome, OptimisationOutcome::Failed);
    ASSERT_TRUE(done.verdict);
    const SizingVerdict& v = *done.verdict;
    ASSERT_EQ(v.outcome, SizingVerdict::Outcome::PressureMissed);
    ASSERT_LT(v.missedCrossing, v.crossings.size());
    const double settles = v.crossings[v.missedCrossing].pressure; // Pa
    EXPECT_TRUE(done.reason.contains(QString("settles at %1 Mpa").arg(QString::number(settles / 1e6, 'g', 4))))
            << done.reason.toStdString();

    // The rate of the interval from 2.2 to 4.8 MPa, 6.8 (3.5)^0.3 mm/s.
    const double throat = throatByHand("Step down", "Star", pt);
    const std::shared_ptr<RocketVariables> r = tabRun("Step down", "Star", throat, 3.0 * throat);
    ASSERT_TRUE(r);
    // The crossings of the tab's run, and the one that misses the target.
    const double tolerance = 2.0 * PRES_TOL / (1.0 - 0.3) + 1e-3;
    bool quoted = false;
    for (const auto& [lo, hi] : crossingBrackets(*r, curveOf("Star").mean)) {
        const bool atTarget = pt >= lo * (1.0 - tolerance) && pt <= hi * (1.0 + tolerance);
        const bool named = settles >= lo * (1.0 - tolerance) && settles <= hi * (1.0 + tolerance);
        quoted = quoted || (named && !atTarget);
    }
    EXPECT_TRUE(quoted) << done.reason.toStdString();
    EXPECT_GT(std::fabs(settles / pt - 1.0), tolerance);
}
