// A kinetic run on a measured contour (the record's stations replaced after the nozzle
// choice, as a loaded measured contour replaces them): the starting set's conical nozzle
// with its divergent part flattened to the throat's area for a third of its length, then
// rising to the exit. The finite-rate flow cannot stay sonic along a flat part; its
// integration ends without a code, but its stations no longer carry the throat's mass
// flow, and the run is refused, naming the first such station.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "../support/quiet_engine.h"
#include "core/flags.h"
#include "engine/odk.h"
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

} // namespace

TEST_F(OdkStationFlow, AMeasuredContourThatLosesMassIsRefusedNamingTheStation)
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
    EXPECT_TRUE(odk.failed);
    EXPECT_TRUE(flagRaised(flagsODE, code::ODE10));
    // The integration itself raised no critical code: the judgement of its stations did.
    EXPECT_EQ(flagsODK.load() & (code::ODK00 | code::ODK01 | code::ODK02), 0u);
    const StationFlowFault& f = measured->flowFault;
    ASSERT_TRUE(f.any());
    EXPECT_TRUE(f.kinetic);
    EXPECT_EQ(f.figure, StationFlowFault::Figure::MassFlow);
    // The named station is the first that misses the throat's mass flow by more than
    // 1e-3, as the record itself shows, and it lies on the flat part.
    unsigned first = measured->stationCount;
    for (unsigned k = 0; k < measured->stationCount && first == measured->stationCount; ++k)
        if (!(std::fabs(massShare(*measured, k) - 1.0) <= 1e-3))
            first = k;
    ASSERT_LT(first, measured->stationCount);
    EXPECT_EQ(f.station, first);
    EXPECT_GT(f.station, measured->throatIndex);
    EXPECT_NEAR(f.value, massShare(*measured, first), 1e-12);
    EXPECT_EQ(f.x, measured->x[first]);
    EXPECT_NEAR(f.areaRatio, 1.0, 1e-9);
    EXPECT_GE(f.failingStations, 1u);
}
