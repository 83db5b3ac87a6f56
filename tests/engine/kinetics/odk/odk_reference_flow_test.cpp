// The kinetic run judged by an independent integration of the same finite-rate flow
// (finite_rate_reference.h: the conservation laws integrated with the area given, the
// mass flow bisected between a flow that chokes and one that turns back, the sonic
// point crossed on the velocity), through the same contour from the same chamber. A
// run's result must be that flow: its vacuum specific impulse within 3e-4 of the
// integration's (the two start differently: the run from equilibrium at the first
// station, the integration from the chamber's composition expanded without reacting,
// and they draw the curve between the stations differently). A run that gives no result
// must be one through which the integration finds no flow either.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/quiet_engine.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/kinetics/odk.h"
#include "finite_rate_reference.h"
#include "kinetic_cases.h"
#include "starting_nozzle.h"

namespace {

using namespace odk_test;

class OdkReferenceFlow : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override { endQuietEngine(); }
};

constexpr double RT = 0.05; // throat radius, m
const double AT = M_PI * RT * RT;

// A contour as radius over x, with its slope; stations at the given x.
struct Case {
    const char* name;
    std::function<double(double)> radius; // m
    std::function<double(double)> radiusSlope;
    std::vector<double> stations; // x, m, the throat at 0
    bool stationCurve; // the integration reads the stations (a measured contour) instead of the formula
};

// The smooth bell of kinetic_cases.h: r = rt (1 + k (x/L)^2) on each side, inlet 4,
// exit 25, convergent 0.1 m and divergent 0.5 m long.
double bellRadius(double x)
{
    const double k = x < 0.0 ? 1.0 : 4.0, L = x < 0.0 ? 0.1 : 0.5;
    return RT * (1.0 + k * (x / L) * (x / L));
}
double bellSlope(double x)
{
    const double k = x < 0.0 ? 1.0 : 4.0, L = x < 0.0 ? 0.1 : 0.5;
    return RT * 2.0 * k * x / (L * L);
}

// Stations spread unevenly (a fixed pseudo-random spacing), the throat at 0 included.
std::vector<double> unevenStations(unsigned convergent, unsigned divergent)
{
    std::vector<double> x;
    unsigned state = 12345u;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return 0.5 + ((state >> 8) % 1000) / 1000.0; // 0.5 .. 1.5
    };
    std::vector<double> gaps;
    double sum = 0.0;
    for (unsigned i = 0; i < convergent; ++i)
        sum += gaps.emplace_back(next());
    double at = -0.1;
    for (unsigned i = 0; i < convergent; ++i) {
        x.push_back(at);
        at += 0.1 * gaps[i] / sum;
    }
    x.push_back(0.0);
    gaps.clear();
    sum = 0.0;
    for (unsigned i = 0; i < divergent; ++i)
        sum += gaps.emplace_back(next());
    at = 0.0;
    for (unsigned i = 0; i < divergent; ++i) {
        at += 0.5 * gaps[i] / sum;
        x.push_back(at);
    }
    return x;
}

std::shared_ptr<RocketVariables> record(const std::vector<double>& x, const std::vector<double>& area)
{
    auto rv = std::make_shared<RocketVariables>();
    rv->x = x;
    rv->area = area;
    rv->stationCount = static_cast<uint32_t>(x.size());
    for (uint32_t k = 0; k < rv->stationCount; ++k)
        if (x[k] == 0.0)
            rv->throatIndex = k;
    rv->frozenIndex = rv->stationCount;
    rv->throatDiameter = 2.0 * RT;
    rv->throatCurvatureRadius = RT;
    rv->chamberPressure = 53.3172e5;
    rv->resizeStations();
    return rv;
}

} // namespace

TEST_F(OdkReferenceFlow, AResultIsTheFlowAnIndependentIntegrationFinds)
{
    // A noisy bell: the bell's radius with a 0.1 % pseudo-random error at each station,
    // the throat kept narrowest, as a measured contour comes.
    std::vector<double> noisyX = unevenStations(30, 120);
    std::vector<double> noise(noisyX.size(), 0.0);
    unsigned state = 777u;
    for (std::size_t k = 0; k < noise.size(); ++k) {
        state = state * 1103515245u + 12345u;
        noise[k] = noisyX[k] == 0.0 ? 0.0 : 1e-3 * (((state >> 8) % 2001) / 1000.0 - 1.0);
    }
    const Case cases[] = {
            {"smooth bell, 200 uneven stations", bellRadius, bellSlope, unevenStations(40, 159), false},
            {"noisy bell, 151 uneven stations", nullptr, nullptr, noisyX, true},
    };
    for (const Case& c : cases) {
        std::vector<double> area;
        for (std::size_t k = 0; k < c.stations.size(); ++k) {
            const double r = c.radius ? c.radius(c.stations[k]) : bellRadius(c.stations[k]) * (1.0 + noise[k]);
            area.push_back(std::max(M_PI * r * r, AT * (c.stations[k] == 0.0 ? 1.0 : 1.0 + 2e-6)));
        }
        auto rv = record(c.stations, area);
        flagsODK = 0;
        flagsODE = 0;
        ODK odk(hydrogenOxygenKinetic(), rv, false, false);
        const auto start = std::chrono::steady_clock::now();
        odk.calculateIAC();
        const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        finite_rate::Contour contour;
        if (c.stationCurve) {
            contour = finite_rate::stationContour(rv->x, rv->area, 0.0);
        } else {
            contour.area = [&c](double x) { return M_PI * c.radius(x) * c.radius(x); };
            contour.slope = [&c](double x) { return 2.0 * M_PI * c.radius(x) * c.radiusSlope(x); };
            contour.start = rv->x.front();
            contour.exit = rv->x.back();
        }
        auto reference = hydrogenOxygenKinetic();
        const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
        const finite_rate::Flow flow = finite_rate::integrate(*reference, contour, chamber);
        std::printf("%s: run %s, vacuum Isp %.4f m/s (%.2f s); integration %s, %.4f m/s, mass flow %.6f kg/s\n", c.name,
                    odk.failed ? "failed" : "a result", vacuumIsp(*rv), runSeconds,
                    flow.found ? "found a flow" : "found no flow", flow.vacuumIsp, flow.massFlow);
        if (odk.failed) {
            EXPECT_FALSE(flow.found) << c.name << ": the run gave no result where a flow exists";
            continue;
        }
        ASSERT_TRUE(flow.found) << c.name;
        EXPECT_NEAR(vacuumIsp(*rv) / flow.vacuumIsp, 1.0, 3e-4) << c.name;
        const unsigned t = rv->throatIndex;
        EXPECT_NEAR(rv->massFlow[t] / flow.massFlow, 1.0, 3e-4) << c.name;
        for (unsigned k = 0; k < rv->stationCount; ++k)
            EXPECT_NEAR(rv->massFlow[k] / rv->massFlow[t], 1.0, 1e-3) << c.name << ", station " << k;
    }
}

namespace {

// A throat as measured contours come: the convergent r = rt (1 + (x/0.1)^2) from A/At 4
// over 0.1 m, then 3.3 mm of constant area (or of an area rising by `rise` of the
// throat's per metre), then a radius growing linearly to A/At 25 at x = 0.4 m.
double flatThroatArea(double x, double rise)
{
    if (x < 0.0) {
        const double r = 1.0 + (x / 0.1) * (x / 0.1);
        return AT * r * r;
    }
    constexpr double flat = 0.0033, length = 0.4;
    const double r = 1.0 + 4.0 * std::max(0.0, x - flat) / (length - flat);
    return AT * std::max(r * r, 1.0 + rise * x);
}

// n stations spread evenly: a fifth on the convergent from -0.1 m, the throat at 0, the
// rest on the divergent to 0.4 m.
std::shared_ptr<RocketVariables> flatThroatRecord(unsigned n, double rise)
{
    const unsigned convergent = n / 5, divergent = n - convergent - 1;
    std::vector<double> x;
    for (unsigned i = 0; i < convergent; ++i)
        x.push_back(-0.1 + 0.1 * i / convergent);
    x.push_back(0.0);
    for (unsigned i = 1; i <= divergent; ++i)
        x.push_back(0.4 * i / divergent);
    std::vector<double> area;
    for (const double xi : x)
        area.push_back(flatThroatArea(xi, rise));
    return record(x, area);
}

struct FlatRun {
    bool failed = true;
    double vacuumIsp = 0.0;
    double worstMassFlow = 0.0; // largest |station mass flow / throat's - 1|
    unsigned passes = 0;
    unsigned attempts = 0; // ways of running tried
    uint32_t codes = 0; // ODK codes raised
    OdkWay way = OdkWay::None; // the way of running that gave the result
};

FlatRun kineticRun(const std::shared_ptr<RocketVariables>& rv)
{
    flagsODK = 0;
    flagsODE = 0;
    ODK odk(hydrogenOxygenKinetic(), rv, false, false);
    odk.calculateIAC();
    FlatRun run;
    run.failed = odk.failed;
    run.vacuumIsp = vacuumIsp(*rv);
    run.passes = odk.passesDone.load();
    run.attempts = odk.attemptsMade;
    run.codes = flagsODK.load();
    run.way = rv->odkWay;
    const unsigned t = rv->throatIndex;
    for (unsigned k = 0; k < rv->stationCount; ++k)
        run.worstMassFlow = std::max(run.worstMassFlow, std::fabs(rv->massFlow[k] / rv->massFlow[t] - 1.0));
    return run;
}

// The kinetic run through rv's stations beside the independent integration through the
// same stations, both printed.
struct RunBesideIntegration {
    FlatRun run;
    finite_rate::Flow flow;
};

RunBesideIntegration runBesideIntegration(const std::shared_ptr<RocketVariables>& rv)
{
    RunBesideIntegration both;
    both.run = kineticRun(rv);
    auto reference = hydrogenOxygenKinetic();
    const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
    both.flow = finite_rate::integrate(*reference, finite_rate::stationContour(rv->x, rv->area, 0.0), chamber);
    std::printf("run %s, vacuum Isp %.4f m/s, mass flow %.6f kg/s, worst station %.2e; integration %s, %.4f m/s, "
                "%.6f kg/s\n",
                both.run.failed ? "failed" : "a result", both.run.vacuumIsp, rv->massFlow[rv->throatIndex],
                both.run.worstMassFlow, both.flow.found ? "a flow" : "no flow", both.flow.vacuumIsp,
                both.flow.massFlow);
    return both;
}

// The run is a result and the flow the independent integration finds through the same
// stations: its mass flow and vacuum Isp within 3e-4, every station within 1e-3 of the
// throat's mass flow.
// Returns the run, for what else it must show.
FlatRun expectTheIntegratedFlow(const std::shared_ptr<RocketVariables>& rv)
{
    const auto [run, flow] = runBesideIntegration(rv);
    EXPECT_TRUE(flow.found);
    EXPECT_FALSE(run.failed);
    if (!flow.found || run.failed)
        return run;
    EXPECT_NEAR(rv->massFlow[rv->throatIndex] / flow.massFlow, 1.0, 3e-4);
    EXPECT_NEAR(run.vacuumIsp / flow.vacuumIsp, 1.0, 3e-4);
    EXPECT_LT(run.worstMassFlow, 1e-3);
    return run;
}

} // namespace

TEST_F(OdkReferenceFlow, AFlatOrSlowlyRisingThroatIsPassed)
{
    // The flow stays subsonic along a throat of constant area (its recombination heat
    // accelerates it) and turns sonic past the plateau's end; along a throat whose area
    // rises slowly it turns sonic just past the narrowest station. Either way the run
    // must give the flow the independent integration finds through the same stations.
    const struct {
        const char* name;
        double rise; // of the throat area per metre along the throat
        unsigned stations;
    } cases[] = {
            {"flat throat, 200 stations", 0.0, 200},
            {"flat throat, 2,000 stations", 0.0, 2000},
            {"throat rising 1e-3 per mm, 200 stations", 1.0, 200},
            {"throat rising 1e-3 per mm, 2,000 stations", 1.0, 2000},
    };
    for (const auto& c : cases) {
        auto rv = flatThroatRecord(c.stations, c.rise);
        const FlatRun run = kineticRun(rv);
        auto reference = hydrogenOxygenKinetic();
        const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
        const finite_rate::Flow flow
                = finite_rate::integrate(*reference, finite_rate::stationContour(rv->x, rv->area, 0.0), chamber);
        std::printf("%s: run %s, vacuum Isp %.4f m/s; integration %.4f m/s\n", c.name,
                    run.failed ? "failed" : "a result", run.vacuumIsp, flow.vacuumIsp);
        ASSERT_TRUE(flow.found) << c.name;
        ASSERT_FALSE(run.failed) << c.name;
        EXPECT_NEAR(run.vacuumIsp / flow.vacuumIsp, 1.0, 3e-4) << c.name;
        EXPECT_LT(run.worstMassFlow, 1e-3) << c.name;
    }
}

TEST_F(OdkReferenceFlow, AFlatThroatGivesOneFlowOnEveryGrid)
{
    // The same flat-throat contour on grids a few hundred times apart: the plateau holds
    // no station beside the throat on the coarsest, one on 200, over a hundred on the
    // finest.
    // Nor may the passes grow with the plateau's station count (a correction crossing the
    // plateau a few stations per pass, some 130 of them on 20,000): the flat throat on
    // 20,000 stations must settle within half the first round's passes. The passes move
    // with the last bit of the math library's exp and log, so the bound leaves room:
    // 8, 6, 8 and 23 passes on the four grids with glibc's FMA variants and its plain
    // ones alike, where four times the passes on 200 stations left one pass to spare.
    const unsigned grids[] = {60, 200, 2000, 20000};
    double lowest = 0.0, highest = 0.0;
    for (const unsigned n : grids) {
        const FlatRun run = kineticRun(flatThroatRecord(n, 0.0));
        std::printf("%u stations: run %s, vacuum Isp %.6f m/s, worst mass flow %.2e, %u passes\n", n,
                    run.failed ? "failed" : "a result", run.vacuumIsp, run.worstMassFlow, run.passes);
        ASSERT_FALSE(run.failed) << n << " stations";
        EXPECT_LT(run.worstMassFlow, 1e-3) << n << " stations";
        lowest = lowest == 0.0 ? run.vacuumIsp : std::min(lowest, run.vacuumIsp);
        highest = std::max(highest, run.vacuumIsp);
        if (n == 20000) {
            EXPECT_LT(run.passes, ODK::FIRST_ROUND_PASSES / 2);
        }
    }
    EXPECT_LT(highest / lowest - 1.0, 1e-5);
}

namespace {

// A measured contour from the test data: x in m and A/At, the throat at x = 0.
std::shared_ptr<RocketVariables> measuredContour(const std::string& file)
{
    std::ifstream in(std::string(KAVRO_TEST_DATA_DIR) + "/engine/" + file);
    std::vector<double> x, area;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double xi = 0.0, ratio = 0.0;
        if (!(fields >> xi >> ratio))
            return nullptr;
        x.push_back(xi);
        area.push_back(ratio * AT);
    }
    return x.empty() ? nullptr : record(x, area);
}

// A stored measured contour and what makes it hard to run.
struct MeasuredContour {
    const char* file;
    const char* why;
};

// The run through a stored measured contour, expected to give the integrated flow.
FlatRun expectTheIntegratedFlow(const MeasuredContour& c)
{
    const auto rv = measuredContour(c.file);
    EXPECT_TRUE(rv) << c.file;
    if (!rv)
        return {};
    const FlatRun run = expectTheIntegratedFlow(rv);
    std::printf("%s: %u passes, %u ways, codes 0x%x\n", c.file, run.passes, run.attempts, run.codes);
    return run;
}

} // namespace

TEST_F(OdkReferenceFlow, AWayThatDoesNotSettleIsGivenUpForOneThatDoes)
{
    // Measured contours on which the first way of running does not settle, each for its
    // own reason. The flow exists (the independent integration finds it) and the run
    // must give it, by the throat of no length, having given up the first way long
    // before the first round's budget of passes would have (it took 109 passes on the
    // first contour and 164 on the second when only the budget did; the third took 119
    // in four ways when the throat of no length came last). Now 49, 23 and 26 passes with
    // glibc's FMA math variants, 49, 23 and 25 with its plain ones.
    const MeasuredContour contours[] = {
            // The convergent ends nearly flat and the wall rises steeply after the throat:
            // the throat correction drives the throat station's area miss away from the
            // flow's smallest area, which settles a fraction of a spacing before it.
            {"wavy_contour_steep_throat.txt", "throat miss driven away"},
            // The smallest area jumps between two places as the mass flow is scaled back
            // and forth onto the throat's area.
            {"noisy_contour_two_smallest_areas.txt", "smallest area in two places"},
            // The first way's pressures near the crowded throat drive its integration to
            // a stop in the convergent (ODK01).
            {"wavy_contour_crowded_throat.txt", "integration stopped"},
    };
    for (const MeasuredContour& c : contours) {
        SCOPED_TRACE(c.why);
        const FlatRun run = expectTheIntegratedFlow(c);
        EXPECT_GT(run.attempts, 1u);
        EXPECT_LT(run.passes, ODK::FIRST_ROUND_PASSES);
    }
}

TEST_F(OdkReferenceFlow, NearThroatPointsThatKeepMissingSettleInTheFirstWay)
{
    // Near-throat stations whose corrections keep missing what they correct. Before each
    // cure, every round of the near-throat points ended at its limit and the first way
    // was set aside (84 passes in two ways on the first contour, 73 on the second, 54 on
    // the third). The run must now give the flow the independent integration finds in
    // its first way, within the first round's budget: 43, 46 and 41 passes with glibc's
    // FMA math variants and its plain ones alike (the passes move with the last bit of
    // exp and log, so the bound is the budget, not half of it).
    const MeasuredContour contours[] = {
            // A station right beside the throat whose estimated sensitivity is far off,
            // corrected from its measured response: the station 0.89 mm before the throat,
            // whose miss stayed near twice the tolerance while its sensitivity estimate
            // grew 90-fold;
            {"dip_contour_stalled_throat_points.txt", "a miss that crawls"},
            // the station 0.68 mm before the throat, whose miss swung between +2.9e-5 and
            // -2.9e-5, each correction twice the step its area asked for.
            {"noisy_contour_swinging_throat_point.txt", "a miss that swings"},
            // The throat's pressure creeps towards the flow's smallest area on every pass,
            // and the convergent stations' misses drift with the mass flow: ten of them
            // passed their tolerance by up to 17 % in turn until the round's limit; they
            // are now corrected together once the round goes on.
            {"noisy_contour_creeping_throat.txt", "misses that drift together"},
    };
    for (const MeasuredContour& c : contours) {
        SCOPED_TRACE(c.why);
        const FlatRun run = expectTheIntegratedFlow(c);
        EXPECT_EQ(run.attempts, 1u);
        EXPECT_EQ(run.codes & code::ODK07, 0u);
        EXPECT_LT(run.passes, ODK::FIRST_ROUND_PASSES);
    }
}

TEST_F(OdkReferenceFlow, ASwitchStationBesideTheThroatOfNoLengthSettles)
{
    // Contours whose first way gives no result and whose divergent switch station, the
    // station after the throat, lies within the windows of the given curve between the throat and the next station,
    // from which the throat of no length takes its mass flow. Before that way kept the
    // pressures past the switch station between passes, the mass flow followed the flow
    // the last pass integrated out of the switch station, and the switch station's miss
    // swung (63 passes in two ways on the first contour, 53 on the second). The passes
    // move with the last bit of the math library's exp and log: 37 and 23 here with
    // glibc's FMA variants and its plain ones alike, 59 on the first contour on another
    // machine with FMA. What must hold is the flow, found by a later way within the
    // first round's budget.
    const MeasuredContour contours[] = {
            // The station after the throat lies 1.65 mm past it, 12 % above its area.
            {"wavy_contour_switch_beside_throat.txt", "a long step out of the throat"},
            // The wall rises 35 % in the 3.5 mm after the throat.
            {"noisy_contour_two_smallest_areas.txt", "a steep wall after the throat"},
    };
    for (const MeasuredContour& c : contours) {
        SCOPED_TRACE(c.why);
        const FlatRun run = expectTheIntegratedFlow(c);
        EXPECT_GT(run.attempts, 1u);
        EXPECT_LT(run.passes, ODK::FIRST_ROUND_PASSES);
    }
}

TEST_F(OdkReferenceFlow, TheRecordNamesTheWayThatGaveTheResult)
{
    // The way that gives a result follows from the contour: a throat of constant area is
    // taken by the flat-throat way, the first tried on it; the starting set's cone, whose
    // area grows at once past its throat fillet, by the plain way, the first tried there;
    // a measured contour on which the plain way does not settle by the throat of no
    // length (see AWayThatDoesNotSettleIsGivenUpForOneThatDoes). A run that gives no
    // result names none, whatever the record named before.
    const struct {
        const char* name;
        std::function<std::shared_ptr<RocketVariables>()> contour;
        OdkWay way;
    } cases[] = {
            {"flat throat, 200 stations", [] { return flatThroatRecord(200, 0.0); }, OdkWay::FlatThroat},
            {"starting cone, 100 stations", [] { return startingConicalNozzle(100); }, OdkWay::Plain},
            {"measured wavy bell, steep throat", [] { return measuredContour("wavy_contour_steep_throat.txt"); },
             OdkWay::ThroatOfNoLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rv = c.contour();
        ASSERT_TRUE(rv);
        const FlatRun run = kineticRun(rv);
        ASSERT_FALSE(run.failed);
        EXPECT_EQ(run.way, c.way);
        EXPECT_EQ(run.attempts > 1, c.way == OdkWay::ThroatOfNoLength);
        // The same record through a nozzle the run refuses (the throat first).
        rv->throatIndex = 0;
        const FlatRun refused = kineticRun(rv);
        EXPECT_TRUE(refused.failed);
        EXPECT_EQ(refused.way, OdkWay::None);
    }
}

namespace {

// The convergent of the hand-built contours below: r = rt (1 + (x/0.1)^2) on 12 stations
// from -80 mm to -5 mm.
void shortConvergent(std::vector<double>& x, std::vector<double>& area)
{
    for (int i = 0; i < 12; ++i) {
        const double xi = -0.08 + 0.075 * i / 11.0;
        const double r = 1.0 + (xi / 0.1) * (xi / 0.1);
        x.push_back(xi);
        area.push_back(AT * r * r);
    }
}

// A flat throat whose last station is followed by a long stretch without stations, as a
// measured contour may come: the convergent r = rt (1 + (x/0.1)^2) on 12 stations from
// -80 mm to -5 mm, the throat at 0 and the plateau's stations at 2, 6 and 10 mm, then none
// until 35 mm, from where a station every 10 mm to 295 mm on the radius rt (1 + 4 (x -
// 0.033)/m).
std::shared_ptr<RocketVariables> flatThroatBeforeAGap()
{
    std::vector<double> x, area;
    shortConvergent(x, area);
    for (const double xi : {0.0, 0.002, 0.006, 0.010}) {
        x.push_back(xi);
        area.push_back(AT);
    }
    for (int i = 0; i < 27; ++i) {
        const double xi = 0.035 + 0.01 * i;
        const double r = 1.0 + 4.0 * (xi - 0.033);
        x.push_back(xi);
        area.push_back(AT * r * r);
    }
    return record(x, area);
}

} // namespace

TEST_F(OdkReferenceFlow, AFlatThroatBeforeALongGapCarriesTheThroatsFlow)
{
    // The flow turns sonic past the plateau's end, somewhere in the 25 mm without a
    // station, where the wall is no narrower than the throat: its sonic area is the
    // throat's, and its mass flow the one the throat chokes at. A flow that turned sonic
    // through a smaller area than any station's would carry less, every station agreeing
    // with it, and leave the nozzle faster.
    expectTheIntegratedFlow(flatThroatBeforeAGap());
}

namespace {

// A throat followed by one long interval in which the area more than doubles, as a
// measured contour with few stations after a sharp throat may come: the convergent
// r = rt (1 + (x/0.1)^2) on 12 stations from -80 mm to -5 mm, the throat at 0, then the
// cone r = rt (1 + 20 x/m) (45 degrees) with its first station at 25 mm (A/At 2.25)
// and one every 10 mm to 295 mm (A/At 46).
std::shared_ptr<RocketVariables> throatBeforeALongRise()
{
    std::vector<double> x, area;
    shortConvergent(x, area);
    x.push_back(0.0);
    area.push_back(AT);
    for (int i = 0; i < 28; ++i) {
        const double xi = 0.025 + 0.01 * i;
        const double r = 1.0 + 20.0 * xi;
        x.push_back(xi);
        area.push_back(AT * r * r);
    }
    return record(x, area);
}

} // namespace

TEST_F(OdkReferenceFlow, ALongRiseAfterTheThroatIsFollowedAlongTheWall)
{
    // The flow turns supersonic and expands to more than twice the throat's area between
    // the throat and the next station. Its pressure there is known only at the two
    // stations; a flow driven by a pressure drawn through them alone leaves the wall
    // between them (by a fifth of the area on measured contours), and with it the
    // nozzle's exit state. The run must give the flow that follows the wall, the one the
    // independent integration finds.
    expectTheIntegratedFlow(throatBeforeALongRise());
    // A measured contour whose wall grows by 48 % over the 4.8 mm after the throat: a
    // pressure drawn through the two stations put its vacuum Isp 3.4e-4 from the
    // integration's.
    const auto measured = measuredContour("noisy_contour_rise_after_throat.txt");
    ASSERT_TRUE(measured);
    expectTheIntegratedFlow(measured);
}
