// The box of a run whose nozzle station found no equilibrium advises only what works
// when tried: it advises the frozen model with its freezing station before that station
// (frozen stations solve no equilibrium of their own), and that run is tried on the case
// that raised the box.
//
// The case: metal-rich Be/O2 52/48 by mass at 200 bar on a straight cone of area ratio 40
// (the tab's, 200 stations), which reaches the beryllia invariant point (2851 K, 1.8 bar)
// near area ratio 15. With the equilibrium's iteration limit lowered to 100 (MAX_ITER_EQ;
// the default is 8000) a station there finds no equilibrium, even when solved again by
// bracketing, and the run ends ODE10.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../../engine/chemistry/condensed/metal_oxygen.h"
#include "../../engine/support/quiet_engine.h"
#include "calculations/run_judgement.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "support/scoped_preference.h"

namespace {

class StationAdvice : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override { endQuietEngine(); }
};

bool says(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(StationAdvice, FrozenBeforeAStationWithoutEquilibriumIsAFlow)
{
    const ScopedPreference<uint32_t> iterations(MAX_ITER_EQ, 100u);
    const metal_oxygen::MetalOxygen propellant = metal_oxygen::beryllium(52.0);
    constexpr double PC = 200e5;

    flagsSP = 0;
    flagsODE = 0;
    const std::shared_ptr<Mixture> m = propellant.mixture();
    ASSERT_TRUE(m);
    const NozzleRun failed = runNozzle(m, PC, TestNozzle::TabCone40);
    ASSERT_TRUE(failed.failed);
    ASSERT_TRUE(flagRaised(flagsODE, code::ODE10));
    const StationFlowFault& fault = failed.rv->flowFault;
    ASSERT_TRUE(fault.equilibriumFailed);
    ASSERT_GT(fault.station, fault.throatIndex);
    const std::string box = calc::failedRunExplanation({true, failed.rv.get(), m.get(), {}}).toStdString();
    EXPECT_TRUE(says(box, "did not converge")) << box;
    EXPECT_TRUE(says(box, "run it with the freezing station before this one")) << box;

    // The advice tried: the frozen model frozen at the station before, and at the throat.
    for (const uint32_t freezing : {fault.station - 1, fault.throatIndex}) {
        const std::string at = "frozen from station " + std::to_string(freezing + 1);
        flagsSP = 0;
        flagsODE = 0;
        auto rv = tabCone40();
        rv->chamberPressure = PC;
        rv->frozenIndex = freezing;
        ODE ode(propellant.mixture(), rv, freezing, false, false);
        ode.calculateIAC();
        EXPECT_FALSE(ode.failed) << at;
        EXPECT_FALSE(flagRaised(flagsODE, code::ODE10)) << at;
        EXPECT_FALSE(flagRaised(flagsSP, code::SP10)) << at;
        const unsigned t = rv->throatIndex;
        const double mdot = rv->rho[t] * rv->u[t] * rv->area[t];
        for (unsigned k = 0; k < rv->stationCount; ++k)
            EXPECT_NEAR(rv->rho[k] * rv->u[k] * rv->area[k] / mdot, 1.0, 1e-3) << "station " << k + 1 << ", " << at;
    }
}
