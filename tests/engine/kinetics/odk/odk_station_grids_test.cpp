// Kinetic runs on the starting data set's configuration (the liquid hydrogen/oxygen
// propellant with the H2/O2 mechanism, 53.3 bar, the conical nozzle of exit area ratio
// 25) on station grids from the default 200 up to a hundred times finer. The flow does
// not depend on the grid the user picks: every grid converges, the exit figures agree,
// and the mass flow is the same at the exit as at the throat on every grid, however many
// integration steps the grid asks for. And the
// throat-position test: a run whose smallest area stays beside the
// throat station says so (ODK06) and keeps its results.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "../../support/quiet_engine.h"
#include "core/curves.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/kinetics/odk.h"
#include "kinetic_cases.h"
#include "starting_nozzle.h"

namespace {

using namespace odk_test;

class OdkStationGrids : public ::testing::Test {
protected:
    void SetUp() override
    {
        startQuietEngine();
        savedThroatIterations = MAX_ITER_THROAT_ODK;
    }
    void TearDown() override
    {
        MAX_ITER_THROAT_ODK = savedThroatIterations;
        endQuietEngine();
    }
    uint32_t savedThroatIterations = 0;
};

struct GridRun {
    double exitT = 0.0;
    double exitP = 0.0;
    double vacuumIsp = 0.0;
    double massError = 0.0; // exit mass flow over the throat's, less 1
    double exitRho = 0.0;
    uint32_t codes = 0;
    bool failed = true;
    unsigned passes = 0;
    double seconds = 0.0;
};

GridRun kineticRun(const std::shared_ptr<RocketVariables>& rv, double rateFactor)
{
    flagsODK = 0;
    ODK odk(hydrogenOxygenKinetic(rateFactor, true), rv, false, false);
    const auto start = std::chrono::steady_clock::now();
    odk.calculateIAC();
    GridRun r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned e = rv->stationCount - 1;
    r.exitT = rv->T[e];
    r.exitP = rv->p[e];
    r.exitRho = rv->rho[e];
    r.massError = rv->massFlow[e] / rv->massFlow[rv->throatIndex] - 1.0;
    r.vacuumIsp = vacuumIsp(*rv);
    r.codes = flagsODK.load() & ALL_ODK;
    r.failed = odk.failed;
    r.passes = odk.passesDone.load();
    return r;
}

TEST_F(OdkStationGrids, TheFlowDoesNotDependOnTheStationCount)
{
    const uint32_t grids[] = {200, 2000, 20000};
    GridRun runs[3];
    for (int i = 0; i < 3; ++i) {
        runs[i] = kineticRun(startingConicalNozzle(grids[i]), 1.0);
        std::printf("%6u stations: exit T %.4f K, exit p %.3f Pa, vacuum Isp %.4f m/s, exit/throat mass flow - 1 "
                    "%.2e, codes 0x%x, %u passes, %.2f s\n",
                    grids[i], runs[i].exitT, runs[i].exitP, runs[i].vacuumIsp, runs[i].massError, runs[i].codes,
                    runs[i].passes, runs[i].seconds);
        EXPECT_FALSE(runs[i].failed) << grids[i];
        EXPECT_EQ(runs[i].codes & (code::ODK01 | code::ODK05 | code::ODK07), 0u) << grids[i];
        // The integrator resolves the density to ABS_TOL (kg/m3) at each step, a
        // relative error the largest at the exit, where the density is smallest; the
        // mass flow must hold to a couple of such steps on every grid, not to a number
        // of them that grows with the grid.
        const double resolved = 2.0 * ABS_TOL / runs[i].exitRho;
        EXPECT_LT(std::fabs(runs[i].massError), resolved) << grids[i] << " stations";
        if (i == 2) {
            // The finer grids sample the same flow: their exit state agrees to the same.
            EXPECT_LT(std::fabs(runs[2].exitP / runs[1].exitP - 1.0), resolved);
        }
    }
    // The stations only sample one flow: its exit state is the same on every grid.
    for (int i = 1; i < 3; ++i) {
        EXPECT_NEAR(runs[i].exitT / runs[0].exitT, 1.0, 1e-5) << grids[i] << " stations";
        EXPECT_NEAR(runs[i].vacuumIsp / runs[0].vacuumIsp, 1.0, 1e-5) << grids[i] << " stations";
    }
}

TEST_F(OdkStationGrids, EveryStationCarriesTheThroatMassFlowAndThePressuresConverge)
{
    // The flow is steady: rho u A is the same at every station, the throat's included.
    // Between the switch stations the pressure is given and the area integrated, so
    // there a station carries the throat's mass flow only as far as the given pressure
    // is the one at which the flow reaches the nozzle's area; that is held to
    // POINT_TOL_ODK. And the stations only sample one flow: the pressure at a fixed
    // place settles as the grid is refined, to within what the iteration resolves.
    const uint32_t grids[] = {200, 2000, 20000, 100000};
    constexpr int gridCount = 4;
    // Just past the convergent switch station on the fine grids (just ahead of it on
    // the coarsest), and in the supersonic part short of the divergent one; m.
    const double places[] = {-13.4e-3, 10.6e-3};
    constexpr int placeCount = 2;
    double lnp[gridCount][placeCount];
    for (int i = 0; i < gridCount; ++i) {
        auto rv = startingConicalNozzle(grids[i]);
        const GridRun run = kineticRun(rv, 1.0);
        const unsigned t = rv->throatIndex;
        double worst = 0.0;
        unsigned worstStation = 0;
        for (unsigned k = 0; k < rv->stationCount; ++k) {
            const double error = std::fabs(rv->massFlow[k] / rv->massFlow[t] - 1.0);
            if (!(error <= worst)) {
                worst = error;
                worstStation = k;
            }
        }
        for (int j = 0; j < placeCount; ++j)
            lnp[i][j] = std::log(interpolate(rv->p, rv->x, places[j]));
        const unsigned s1 = rv->convergentSwitchIndex, s2 = rv->divergentSwitchIndex;
        std::printf("%6u stations: largest |station/throat mass flow - 1| %.2e at x = %.4f mm; p %.1f Pa at s1 "
                    "(x = %.4f mm), %.1f Pa at s2 (x = %.4f mm), %.1f Pa at x = -13.4 mm; %u passes, %.2f s\n",
                    grids[i], worst, rv->x[worstStation] * 1e3, rv->p[s1], rv->x[s1] * 1e3, rv->p[s2], rv->x[s2] * 1e3,
                    std::exp(lnp[i][0]), run.passes, run.seconds);
        ASSERT_FALSE(run.failed) << grids[i];
        EXPECT_EQ(run.codes & (code::ODK01 | code::ODK05 | code::ODK07), 0u) << grids[i];
        EXPECT_LE(worst, POINT_TOL_ODK) << grids[i] << " stations, at x = " << rv->x[worstStation];
    }
    // From 2,000 stations on (the 200 stations lie 4 mm apart, too far to place a
    // pressure between them to that accuracy), each refinement moves the pressure at a
    // place by no more than the iteration resolves, and the finest one moves it least.
    for (int j = 0; j < placeCount; ++j) {
        double change[gridCount - 1];
        for (int i = 0; i + 1 < gridCount; ++i) {
            change[i] = std::fabs(lnp[i + 1][j] - lnp[i][j]);
            std::printf("x = %.1f mm, %u to %u stations: ln p moves %.2e\n", places[j] * 1e3, grids[i], grids[i + 1],
                        change[i]);
            if (i > 0) {
                EXPECT_LE(change[i], POINT_TOL_ODK)
                        << "x = " << places[j] << ", " << grids[i] << " to " << grids[i + 1];
            }
        }
        EXPECT_LT(change[2], change[1]) << "x = " << places[j];
    }
}

TEST_F(OdkStationGrids, ASmoothBellConvergesWithoutIterationLimitsOnEveryGrid)
{
    // The same smooth bell (area ratio 4 to 25, throat radius of curvature 50 mm at
    // 53.3 bar) sampled by 200 to 20,000 stations: its iteration converges on every
    // grid, so no iteration limit is reached (ODK05 passes, ODK06 throat, ODK07
    // near-throat points), and the grids sample one flow: the vacuum specific impulse
    // agrees to 1e-5.
    const uint32_t grids[] = {200, 2000, 20000};
    double isp200 = 0.0;
    for (const uint32_t n : grids) {
        auto rv = std::make_shared<RocketVariables>();
        smoothNozzle(*rv, n / 5, n - n / 5 - 1);
        rv->chamberPressure = 53.3172e5;
        ASSERT_EQ(rv->stationCount, n);
        const GridRun run = kineticRun(rv, 1.0);
        std::printf("bell on %6u stations: vacuum Isp %.6f m/s, codes 0x%x, %u passes, %.2f s\n", n, run.vacuumIsp,
                    run.codes, run.passes, run.seconds);
        ASSERT_FALSE(run.failed) << n;
        EXPECT_EQ(run.codes & (code::ODK05 | code::ODK06 | code::ODK07), 0u) << n << " stations";
        if (n == 200)
            isp200 = run.vacuumIsp;
        EXPECT_NEAR(run.vacuumIsp / isp200, 1.0, 1e-5) << n << " stations";
    }
}

TEST_F(OdkStationGrids, ThroatStationOffTheSmallestAreaIsReported)
{
    // A nearly frozen flow (rates divided by 1e6) is sonic where its area is smallest.
    // Its iteration first meets the throat area with the smallest area a tenth of a
    // station or so beside the throat station; the throat-position corrections then
    // bring it onto the station.
    ASSERT_EQ(THROATPOS_TOL_ODK, 0.001);
    struct Case {
        const char* name;
        uint32_t throatIterations;
        bool odk06;
    };
    const Case cases[] = {{"no throat-position correction allowed", 0, true},
                          {"the default throat-position corrections", savedThroatIterations, false}};
    for (const Case& c : cases) {
        MAX_ITER_THROAT_ODK = c.throatIterations;
        auto rv = startingConicalNozzle(200);
        const GridRun r = kineticRun(rv, 1e-6);
        const unsigned t = rv->throatIndex;
        const double offset = rv->odkMinAreaX - rv->x[t];
        const double spacing = offset >= 0.0 ? rv->x[t + 1] - rv->x[t] : rv->x[t] - rv->x[t - 1];
        std::printf("%s: smallest area %.4f of a station from the throat, throat Mach %.5f, codes 0x%x\n", c.name,
                    offset / spacing, rv->mach[t], r.codes);
        // The run keeps its results either way.
        EXPECT_FALSE(r.failed) << c.name;
        EXPECT_EQ(r.codes & ~code::ODK06, 0u) << c.name;
        EXPECT_TRUE(std::isfinite(r.exitT) && r.exitT > 0.0) << c.name;
        EXPECT_EQ(flagRaised(flagsODK, code::ODK06), c.odk06) << c.name;
        if (c.odk06) {
            EXPECT_GT(std::fabs(offset), THROATPOS_TOL_ODK * spacing) << c.name;
            EXPECT_LT(std::fabs(offset), 0.5 * spacing) << c.name;
            // The throat station is then visibly not the sonic point.
            EXPECT_GT(std::fabs(rv->mach[t] - 1.0), 1e-3) << c.name;
        } else {
            // On the station to a small part of its spacing: the throat is sonic.
            EXPECT_LE(std::fabs(offset), 0.01 * spacing) << c.name;
            EXPECT_NEAR(rv->mach[t], 1.0, 1e-3) << c.name;
        }
    }
}

} // namespace
