// A kinetic run on a measured contour (the record's stations replaced after the nozzle
// choice, as a loaded measured contour replaces them): the starting set's conical nozzle
// with its divergent part flattened to the throat's area for a third of its length, then
// rising to the exit. Along the flat the finite-rate flow is subsonic (the heat of its
// recombination accelerates it) and turns sonic where the area starts to grow. Whatever
// the solver reaches, the run shows one flow or none: a result whose every station
// carries the throat's mass flow, or a refusal naming the station that misses it most.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/quiet_engine.h"
#include "core/flags.h"
#include "engine/flow/ode.h"
#include "engine/kinetics/odk.h"
#include "finite_rate_reference.h"
#include "kinetic_cases.h"
#include "starting_nozzle.h"

namespace {

using namespace odk_test;

class OdkStationFlow : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override { endQuietEngine(); }
};

// Mass flow rho u A of station k over the throat's.
double massShare(const RocketVariables& rv, unsigned k)
{
    const unsigned t = rv.throatIndex;
    return rv.rho[k] * rv.u[k] * rv.area[k] / (rv.rho[t] * rv.u[t] * rv.area[t]);
}

// The divergent of the starting nozzle made flat (the throat's radius) up to `flat` of
// its length, then rising as the power 0.75 of the distance to the exit radius.
void flattenDivergent(RocketVariables& rv, double flat)
{
    const unsigned t = rv.throatIndex, n = rv.stationCount;
    const double rt = std::sqrt(rv.area[t] / M_PI);
    const double re = std::sqrt(rv.area[n - 1] / M_PI);
    const double L = rv.x[n - 1];
    for (unsigned k = t + 1; k < n; ++k) {
        const double s = rv.x[k] / L;
        const double r = s < flat ? rt : rt + (re - rt) * std::pow((s - flat) / (1.0 - flat), 0.75);
        rv.area[k] = M_PI * r * r;
    }
}

// A contour no flow from the chamber passes as a finite-rate flow: 100 mm throat at
// x = 0 after a convergent from area ratio 4 (radius rt (1 + (x/0.1)^2), stations 5 mm
// apart), then a bump to area ratio 1.04 at 8 mm and back down to the throat's area at
// 16 mm (stations 2 mm apart to 40 mm), then a rise to 10 at 0.3 m (10 mm apart).
std::shared_ptr<RocketVariables> bumpThenThroatArea()
{
    const double rt = 0.05, At = M_PI * rt * rt;
    auto rv = std::make_shared<RocketVariables>();
    for (int i = 0; i < 20; ++i) {
        const double x = -0.1 + 0.005 * i, r = 1.0 + (x / 0.1) * (x / 0.1);
        rv->x.push_back(x);
        rv->area.push_back(At * r * r);
    }
    rv->throatIndex = 20;
    for (int i = 0; i <= 46; ++i) {
        const double x = i < 20 ? 0.002 * i : 0.04 + 0.01 * (i - 20);
        double ratio = 1.0;
        if (x <= 0.008) {
            ratio = 1.0 + 0.04 * std::pow(std::sin(M_PI / 2 * x / 0.008), 2);
        } else if (x <= 0.016) {
            ratio = 1.0 + 0.04 * std::pow(std::cos(M_PI / 2 * (x - 0.008) / 0.008), 2);
        } else {
            const double r = 1.0 + (std::sqrt(10.0) - 1.0) * std::sin(M_PI / 2 * (x - 0.016) / (0.3 - 0.016));
            ratio = r * r;
        }
        rv->x.push_back(x);
        rv->area.push_back(At * ratio);
    }
    rv->stationCount = static_cast<uint32_t>(rv->x.size());
    rv->frozenIndex = rv->stationCount;
    rv->throatDiameter = 2.0 * rt;
    rv->throatCurvatureRadius = rt;
    rv->chamberPressure = 53.3172e5;
    rv->resizeStations();
    return rv;
}

} // namespace

TEST_F(OdkStationFlow, ANarrowingBackToTheThroatAreaIsRefusedAtItsNarrowestStation)
{
    // Past the bump the supersonic flow slows as the area narrows back to the throat's;
    // a finite-rate flow, whose entropy grows as it reacts, needs more area than the
    // throat to pass there. The independent integration finds no flow through it, and
    // the run is refused naming the narrowest station of the narrowing, found here from
    // the contour: the one of least area after the bump.
    auto rv = bumpThenThroatArea();
    const unsigned t = rv->throatIndex;
    unsigned peak = t + 1;
    while (rv->area[peak + 1] > rv->area[peak])
        ++peak;
    unsigned narrowest = peak;
    for (unsigned k = peak; k < rv->stationCount; ++k)
        if (rv->area[k] < rv->area[narrowest])
            narrowest = k;
    ASSERT_NEAR(rv->x[narrowest], 0.016, 1e-12);

    flagsODE = 0;
    flagsODK = 0;
    ODK odk(hydrogenOxygenKinetic(), rv, false, false);
    odk.calculateIAC();
    ASSERT_TRUE(odk.failed);
    // No way finds a flow, and the near-throat points of the first ways stall at their
    // limit in the first round: those ways are set aside there, before their pass budget
    // ends, and only the second round runs them to the end. The whole run takes 208
    // passes under the FMA and the plain math variants alike, and with the chamber
    // pressure moved by up to 1e-14; a run whose stalled ways waited for their budget
    // takes 266. The bound lies halfway.
    EXPECT_LE(odk.passesDone.load(), 237u);
    EXPECT_TRUE(flagRaised(flagsODE, code::ODE10));
    EXPECT_EQ(flagsODK.load() & code::criticalKineticCodes, 0u);
    const StationFlowFault& f = rv->flowFault;
    ASSERT_TRUE(f.any());
    EXPECT_TRUE(f.kinetic);
    EXPECT_EQ(f.figure, StationFlowFault::Figure::MassFlow);
    EXPECT_EQ(f.station, narrowest);
    EXPECT_EQ(f.x, rv->x[narrowest]);
    EXPECT_NEAR(f.areaRatio, 1.0, 1e-12);
    EXPECT_NEAR(f.value, massShare(*rv, narrowest), 1e-12);
    EXPECT_LT(f.value, 1.0 - 1e-3);
    std::printf("refused at station %u (x = %.4f m, area ratio %.6f), carrying %.5f of the throat's flow\n", f.station,
                f.x, f.areaRatio, f.value);

    auto reference = hydrogenOxygenKinetic();
    const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
    const finite_rate::Flow flow
            = finite_rate::integrate(*reference, finite_rate::stationContour(rv->x, rv->area, 0.0), chamber);
    EXPECT_FALSE(flow.found) << "the integration passes with vacuum Isp " << flow.vacuumIsp;

    // What the refusal may advise: a flow that keeps the throat's entropy passes every
    // station as wide as the throat (in equilibrium, or frozen at or before the throat);
    // one frozen between the throat and the narrowing has lost that and may not.
    struct Model {
        const char* name;
        int frozenFrom; // station; -1 in equilibrium
        bool passes;
    };
    const Model models[] = {{"equilibrium", -1, true},
                            {"frozen from the first station", 0, true},
                            {"frozen from the throat", static_cast<int>(t), true},
                            {"frozen three stations past the throat", static_cast<int>(t) + 3, false}};
    for (const Model& model : models) {
        flagsODE = 0;
        auto stations = bumpThenThroatArea();
        auto m = hydrogenOxygenKinetic();
        std::unique_ptr<ODE> run = model.frozenFrom < 0
                ? std::make_unique<ODE>(m, stations, false, false)
                : std::make_unique<ODE>(m, stations, static_cast<uint32_t>(model.frozenFrom), false, false);
        run->calculateIAC();
        EXPECT_EQ(!run->failed, model.passes) << model.name;
    }
}

TEST_F(OdkStationFlow, ACrowdedNoisyPairOfStationsAfterTheThroatLeavesTheFlowAsItIs)
{
    // The smooth bell of 200 stations with the station nearest x = 0.12 m (supersonic,
    // area ratio near 12) replaced by two 11 um apart, measured off the bell by -e and
    // +e: a wiggle of the wall that short moves the flow by nothing the run shows, so
    // the vacuum specific impulse is the bell's to 1e-5. A curve drawn through the
    // crowded pair by one polynomial swings far off the stations between their
    // neighbours, and a narrowing it draws there can stop the supersonic flow.
    auto bell = std::make_shared<RocketVariables>();
    smoothNozzle(*bell, 40, 159);
    bell->chamberPressure = 53.3172e5;
    ODK smooth(hydrogenOxygenKinetic(), bell, false, false);
    smooth.calculateIAC();
    ASSERT_FALSE(smooth.failed);
    const double bellIsp = vacuumIsp(*bell);
    for (const double e : {1e-3, 2e-3}) {
        auto rv = std::make_shared<RocketVariables>();
        smoothNozzle(*rv, 40, 159);
        std::vector<double> x, area;
        const double x0 = 0.12, rt = 0.05;
        auto bellArea = [rt](double at) {
            const double r = rt * (1.0 + 4.0 * (at / 0.5) * (at / 0.5));
            return M_PI * r * r;
        };
        for (unsigned k = 0; k < rv->stationCount; ++k) {
            if (std::fabs(rv->x[k] - x0) < 1e-3)
                continue;
            if (rv->x[k] > x0 && (x.empty() || x.back() < x0)) {
                x.push_back(x0);
                area.push_back(bellArea(x0) * (1.0 - e));
                x.push_back(x0 + 11e-6);
                area.push_back(bellArea(x0 + 11e-6) * (1.0 + e));
            }
            x.push_back(rv->x[k]);
            area.push_back(rv->area[k]);
        }
        rv->x = x;
        rv->area = area;
        rv->stationCount = static_cast<uint32_t>(x.size());
        rv->frozenIndex = rv->stationCount;
        rv->chamberPressure = 53.3172e5;
        rv->resizeStations();
        flagsODE = 0;
        flagsODK = 0;
        ODK odk(hydrogenOxygenKinetic(), rv, false, false);
        odk.calculateIAC();
        ASSERT_FALSE(odk.failed) << "e " << e;
        EXPECT_NEAR(vacuumIsp(*rv) / bellIsp, 1.0, 1e-5) << "e " << e;
    }
}

TEST_F(OdkStationFlow, AMeasuredContourIsOneFlowOrARefusalNamingItsWorstStation)
{
    // The stored contour first: a result whose stations carry the throat's flow.
    auto stored = startingConicalNozzle(200);
    {
        ODK odk(hydrogenOxygenKinetic(), stored, false, false);
        odk.calculateIAC();
        ASSERT_FALSE(odk.failed);
        EXPECT_FALSE(flagRaised(flagsODE, code::ODE10));
        EXPECT_FALSE(stored->flowFault.any());
        for (unsigned k = 0; k < stored->stationCount; ++k)
            EXPECT_NEAR(massShare(*stored, k), 1.0, 1e-4) << "station " << k;
    }

    flagsODE = 0;
    auto measured = startingConicalNozzle(200);
    flattenDivergent(*measured, 0.3);
    ODK odk(hydrogenOxygenKinetic(), measured, false, false);
    odk.calculateIAC();
    unsigned worst = 0;
    for (unsigned k = 1; k < measured->stationCount; ++k)
        if (!(std::fabs(massShare(*measured, k) - 1.0) <= std::fabs(massShare(*measured, worst) - 1.0)))
            worst = k;
    const StationFlowFault& f = measured->flowFault;
    if (!odk.failed) {
        EXPECT_FALSE(f.any());
        EXPECT_LE(std::fabs(massShare(*measured, worst) - 1.0), 1e-3) << "station " << worst;
        return;
    }
    // Refused: by the judgement of its stations (the integration raised no critical code),
    // naming the worst one as the record shows it.
    EXPECT_TRUE(flagRaised(flagsODE, code::ODE10));
    EXPECT_EQ(flagsODK.load() & (code::ODK00 | code::ODK01 | code::ODK02), 0u);
    ASSERT_TRUE(f.any());
    EXPECT_TRUE(f.kinetic);
    EXPECT_EQ(f.figure, StationFlowFault::Figure::MassFlow);
    EXPECT_EQ(f.station, worst);
    EXPECT_NEAR(f.value, massShare(*measured, worst), 1e-12);
    EXPECT_EQ(f.x, measured->x[worst]);
    EXPECT_GE(f.failingStations, 1u);
}
