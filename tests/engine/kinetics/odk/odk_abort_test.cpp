// The abort of a kinetic run from another thread, as the calculation tab asks for it, at
// several moments of a run that retries (a noisy measured-like bell that takes minutes):
// the run stops soon after, raises no critical code and makes no final pass, whatever it
// was doing. The time it takes to stop is printed, and bounded only generously (a
// loaded machine must not fail the test); how soon it stops is the benchmark's to say.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/kinetic_abort.h"
#include "../../support/quiet_engine.h"
#include "../../support/worker_run.h"
#include "core/flags.h"
#include "engine/kinetics/odk.h"
#include "kinetic_cases.h"
#include "starting_nozzle.h"

namespace {

using namespace odk_test;

class OdkAbort : public ::testing::Test {
protected:
    void SetUp() override { startQuietEngine(); }
    void TearDown() override
    {
        abortFlag = 0;
        endQuietEngine();
    }
};

// The stored bell: x in m and A/At, the throat (100 mm across) at x = 0.
std::shared_ptr<RocketVariables> slowNoisyBell()
{
    constexpr double throatRadius = 0.05; // m
    const double throatArea = M_PI * throatRadius * throatRadius;
    std::ifstream in(std::string(KAVRO_TEST_DATA_DIR) + "/engine/slow_noisy_bell.txt");
    auto rv = std::make_shared<RocketVariables>();
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double x = 0.0, ratio = 0.0;
        if (!(fields >> x >> ratio))
            return nullptr;
        if (x == 0.0)
            rv->throatIndex = static_cast<uint32_t>(rv->x.size());
        rv->x.push_back(x);
        rv->area.push_back(ratio * throatArea);
    }
    rv->stationCount = static_cast<uint32_t>(rv->x.size());
    rv->frozenIndex = rv->stationCount;
    rv->throatDiameter = 2.0 * throatRadius;
    rv->throatCurvatureRadius = throatRadius;
    rv->chamberPressure = 53.3172e5;
    rv->resizeStations();
    return rv->stationCount > 0 ? rv : nullptr;
}

} // namespace

TEST_F(OdkAbort, ARunThatRetriesStopsAtTheAbortWithoutACriticalCode)
{
    // Moments of the run, each reached by the passes it has made: during the equilibrium
    // start (no pass yet), in its first way, and in the ways after it. A first round of
    // three passes sets every way aside before it settles, so the run goes through all of
    // them and then again through those set aside, each from its equilibrium start.
    const uint32_t moments[] = {0, 1, 4, 7, 12, 15};
    for (const uint32_t passes : moments) {
        SCOPED_TRACE(std::to_string(passes) + " passes");
        flagsODK = 0;
        flagsODE = 0;
        flagsSP = 0;
        abortFlag = 0;
        auto rv = slowNoisyBell();
        ASSERT_TRUE(rv);
        ODK odk(hydrogenOxygenKinetic(), rv, false, false);
        odk.settings.firstRoundPasses = 3;
        const kinetic_abort::AbortedRun aborted = kinetic_abort::abortAfter(odk, passes);
        ASSERT_TRUE(aborted.reached) << "the moment was not reached within ten minutes";
        ASSERT_FALSE(aborted.endedBefore)
                << "the run ended by itself before the moment: " << (odk.failed ? "failed" : "a result") << " after "
                << odk.passesDone.load() << " passes, " << odk.attemptsMade << " ways, ODK 0x" << std::hex
                << flagsODK.load() << ", ODE 0x" << flagsODE.load();
        std::printf("abort after %u passes (made %u, %u ways): stopped %.3f s later, codes ODK 0x%x ODE 0x%x SP 0x%x\n",
                    passes, odk.passesDone.load(), odk.attemptsMade, aborted.latency, flagsODK.load(), flagsODE.load(),
                    flagsSP.load());
        EXPECT_TRUE(aborted.stopped) << "the run went on for two minutes after the abort";
        EXPECT_LT(aborted.latency, 30.0);
        EXPECT_EQ(flagsODK.load() & code::criticalKineticCodes, 0u);
        EXPECT_EQ(flagsODE.load() & code::criticalFlowCodes, 0u);
        EXPECT_EQ(flagsSP.load() & code::SP10, 0u);
        EXPECT_FALSE(odk.failed);
        EXPECT_FALSE(odk.integrator.active());
        for (const double mach : rv->mach)
            EXPECT_EQ(mach, 0.0) << "no final pass";
    }
}

TEST_F(OdkAbort, TheEquilibriumStartOfALargeNozzleStopsAtTheAbort)
{
    // The equilibrium flow the run starts from takes a while on 20,000 stations; the
    // abort ends it between stations. Asked before the run, it leaves the stations past
    // the throat unsolved; asked from another thread at once, the run ends soon after.
    auto rv = odk_test::startingConicalNozzle(20000);
    abortFlag = 1;
    ODK preset(hydrogenOxygenKinetic(), rv, false, false);
    preset.calculateIAC();
    EXPECT_EQ(rv->T.back(), 0.0) << "the equilibrium start went on to the exit";
    EXPECT_EQ(preset.passesDone.load(), 0u);
    EXPECT_FALSE(preset.failed);
    EXPECT_EQ(flagsODK.load() & code::criticalKineticCodes, 0u);
    EXPECT_EQ(flagsODE.load() & code::criticalFlowCodes, 0u);

    abortFlag = 0;
    flagsODK = 0;
    flagsODE = 0;
    rv = odk_test::startingConicalNozzle(20000);
    ODK odk(hydrogenOxygenKinetic(), rv, false, false);
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        odk.calculateIAC();
        ended = true;
    });
    const Clock::time_point asked = Clock::now();
    abortFlag = 1;
    const bool stopped = worker_run::waitFor([&] { return ended.load(); }, 120000);
    const double latency = std::chrono::duration<double>(Clock::now() - asked).count();
    worker.join();
    std::printf("abort at the start of a run on 20,000 stations: stopped %.3f s later\n", latency);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(odk.failed);
    EXPECT_EQ(flagsODK.load() & code::criticalKineticCodes, 0u);
    for (const double mach : rv->mach)
        ASSERT_EQ(mach, 0.0) << "no final pass";
}
