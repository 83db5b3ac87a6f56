// A kinetic run on a measured contour (the record's stations replaced after the nozzle
// choice, as a loaded measured contour replaces them): the starting set's conical nozzle
// with its divergent part flattened to the throat's area for a third of its length, then
// rising to the exit. Along the flat the finite-rate flow is subsonic (the heat of its
// recombination accelerates it) and turns sonic where the area starts to grow. Whatever
// the solver reaches, the run shows one flow or none: a result whose every station
// carries the throat's mass flow, or a refusal naming the station that misses it most.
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
