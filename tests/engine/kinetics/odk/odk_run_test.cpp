// Kinetic runs end to end. Without reactions the kinetic flow is the frozen flow of
// the first station's composition; on the perfect gas it must reproduce the frozen run
// (and the closed-form nozzle flow). With the hydrogen/oxygen mechanism the exit state
// lies between the frozen and the equilibrium runs, and moves to either limit as the
// rates are made very fast or very slow.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "../../flow/ode/perfect_gas.h"
#include "../../support/quiet_engine.h"
#include "../../support/worker_run.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/ode.h"
#include "engine/kinetics/odk.h"
#include "finite_rate_reference.h"
#include "kinetic_cases.h"
#include "support/scoped_preference.h"

namespace {

using namespace odk_test;

constexpr uint32_t CRITICAL_ODK = code::ODK00 | code::ODK01 | code::ODK02;

class OdkRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        startQuietEngine();
        savedGlobal = MAX_ITER_GLOBAL;
        savedMfTol = MF_TOL_ODK;
        savedConv = CONV_COND;
        savedIterOde = MAX_ITER_ODE;
    }
    void TearDown() override
    {
        MAX_ITER_GLOBAL = savedGlobal;
        MF_TOL_ODK = savedMfTol;
        CONV_COND = savedConv;
        MAX_ITER_ODE = savedIterOde;
        endQuietEngine();
    }
    uint32_t savedGlobal = 0;
    double savedMfTol = 0.0;
    double savedConv = 0.0;
    uint32_t savedIterOde = 0;
};

std::shared_ptr<RocketVariables> perfectGasRecord()
{
    auto rv = std::make_shared<RocketVariables>();
    smoothNozzle(*rv, 15, 35, 0.05, 4.0, 16.0, 0.1, 0.4);
    rv->chamberPressure = 2e6;
    rv->chamberT = perfect_gas::TC;
    return rv;
}

TEST_F(OdkRun, PerfectGasReproducesTheFrozenRun)
{
    // The frozen run's stations converge in ln p to CONV_COND, which at low Mach
    // numbers moves the velocity by about 1e-4; both runs are made tighter here so the
    // comparison measures the kinetic integration, not that tolerance.
    CONV_COND = 1e-9;
    MAX_ITER_ODE = 50;
    auto frozen = perfectGasRecord();
    {
        ODE ode(perfect_gas::mixture(), frozen, 0u, false, false);
        ode.calculateIAC();
        ASSERT_FALSE(ode.failed);
    }
    auto kinetic = perfectGasRecord();
    ODK odk(perfect_gas::mixture(), kinetic, false, false);
    odk.calculateIAC();
    EXPECT_EQ(flagsODK.load() & ALL_ODK, 0u) << "codes " << flagsODK.load();

    for (unsigned k = 0; k < kinetic->stationCount; ++k) {
        const double ratio = kinetic->area[k] / kinetic->area[kinetic->throatIndex];
        const double M = k == kinetic->throatIndex ? 1.0 : perfect_gas::machAt(ratio, k > kinetic->throatIndex);
        auto rel = [](double a, double b) { return std::fabs(a / b - 1.0); };
        EXPECT_LT(rel(kinetic->T[k], frozen->T[k]), 1e-4) << "station " << k;
        EXPECT_LT(rel(kinetic->p[k], frozen->p[k]), 1e-4) << "station " << k;
        EXPECT_LT(rel(kinetic->u[k], frozen->u[k]), 1e-4) << "station " << k;
        EXPECT_LT(rel(kinetic->mach[k], frozen->u[k] / frozen->soundSpeed[k]), 1e-4) << "station " << k;
        // And the closed-form flow of the perfect gas.
        EXPECT_LT(rel(kinetic->T[k], perfect_gas::TC * perfect_gas::temperatureRatio(M)), 1e-6) << "station " << k;
        EXPECT_LT(rel(kinetic->p[k], kinetic->chamberPressure * perfect_gas::pressureRatio(M)), 1e-6)
                << "station " << k;
        EXPECT_LT(rel(kinetic->mach[k], M), 1e-6) << "station " << k;
        // Frozen and isentropic: the chamber entropy at every station.
        EXPECT_LT(rel(kinetic->s[k], kinetic->chamberS), 1e-7) << "station " << k;
    }
}

struct Bracket {
    double T, isp;
    uint32_t codes;
    unsigned passes;
};

std::shared_ptr<RocketVariables> hydrogenOxygenRecord()
{
    auto rv = std::make_shared<RocketVariables>();
    smoothNozzle(*rv, 15, 35);
    rv->chamberPressure = 53.3172e5;
    return rv;
}

Bracket equilibriumRun(bool frozen)
{
    auto rv = hydrogenOxygenRecord();
    auto m = hydrogenOxygenKinetic(1.0, false);
    flagsODE = 0;
    if (frozen) {
        ODE ode(m, rv, 0u, false, false);
        ode.calculateIAC();
        EXPECT_FALSE(ode.failed);
    } else {
        ODE ode(m, rv, false, false);
        ode.calculateIAC();
        EXPECT_FALSE(ode.failed);
    }
    return {rv->T[rv->stationCount - 1], vacuumIsp(*rv), flagsODE.load(), 0};
}

Bracket kineticRun(double rateFactor, std::shared_ptr<RocketVariables> rv = hydrogenOxygenRecord())
{
    flagsODK = 0;
    ODK odk(hydrogenOxygenKinetic(rateFactor, true), rv, false, false);
    odk.calculateIAC();
    return {rv->T[rv->stationCount - 1], vacuumIsp(*rv), flagsODK.load() & ALL_ODK, odk.passesDone.load()};
}

TEST_F(OdkRun, HydrogenOxygenLiesBetweenFrozenAndEquilibriumAndApproachesBoth)
{
    const Bracket eq = equilibriumRun(false);
    const Bracket fr = equilibriumRun(true);
    const Bracket nominal = kineticRun(1.0);
    const Bracket fast = kineticRun(1e3);
    const Bracket slow = kineticRun(1e-6);
    std::printf("exit T: frozen %.2f, kinetic %.2f (x1e3 %.2f, /1e6 %.2f), equilibrium %.2f K\n", fr.T, nominal.T,
                fast.T, slow.T, eq.T);
    std::printf("vacuum Isp: frozen %.2f, kinetic %.2f (x1e3 %.2f, /1e6 %.2f), equilibrium %.2f m/s\n", fr.isp,
                nominal.isp, fast.isp, slow.isp, eq.isp);
    std::printf("iteration passes: %u, %u, %u\n", nominal.passes, fast.passes, slow.passes);
    // The equilibrium end is the published case at exit area ratio 25 (1468.16 K,
    // vacuum Isp 4348.5 m/s), so the bracket does not rest on our solvers alone.
    EXPECT_NEAR(eq.T, 1468.16, 0.5);
    EXPECT_NEAR(eq.isp, 4348.5, 1.0);
    EXPECT_EQ(nominal.codes, 0u);
    EXPECT_EQ(fast.codes, 0u);
    EXPECT_EQ(slow.codes, 0u);

    // Where each run lies on the way from frozen (0) to equilibrium (1).
    auto shareT = [&](const Bracket& b) { return (b.T - fr.T) / (eq.T - fr.T); };
    auto shareIsp = [&](const Bracket& b) { return (b.isp - fr.isp) / (eq.isp - fr.isp); };
    ASSERT_GT(eq.T - fr.T, 100.0) << "recombination heats the equilibrium expansion";
    ASSERT_GT(eq.isp - fr.isp, 50.0);
    EXPECT_GT(shareT(nominal), 0.0);
    EXPECT_LT(shareT(nominal), 1.0);
    EXPECT_GT(shareIsp(nominal), 0.0);
    EXPECT_LT(shareIsp(nominal), 1.0);
    // Much faster chemistry comes close to equilibrium, much slower close to frozen.
    EXPECT_GT(shareT(fast), 0.98);
    EXPECT_GT(shareIsp(fast), 0.98);
    EXPECT_GT(shareT(fast), shareT(nominal));
    EXPECT_LT(shareT(slow), 0.02);
    EXPECT_LT(shareIsp(slow), 0.02);
    EXPECT_GT(shareT(slow), -0.005);
    EXPECT_GT(shareIsp(slow), -0.005);
}

TEST_F(OdkRun, StationOutputsFollowEachStationsOwnComposition)
{
    auto rv = hydrogenOxygenRecord();
    const Bracket nominal = kineticRun(1.0, rv);
    ASSERT_EQ(nominal.codes, 0u);
    auto m = hydrogenOxygenKinetic(1.0, false);
    double previous = -1e300;
    for (unsigned k = 0; k < rv->stationCount; ++k) {
        // Entropy of an ideal mixture at the station's T, p and mole fractions.
        double s = 0.0, n = 0.0, h = 0.0;
        const double M = rv->molecularWeight[k];
        for (std::size_t i = 0; i < m->species.size(); ++i) {
            Species& sp = *m->species[i];
            const double x = rv->moleFractions[i][k];
            if (x <= 0.0)
                continue;
            sp.thermo(rv->T[k]);
            const double moles = x / M;
            n += moles;
            s += moles * (sp.entropyR - std::log(x) - std::log(rv->p[k] / 1e5));
            h += moles * sp.enthalpyRT;
        }
        s *= R_UNIVERSAL;
        h *= R_UNIVERSAL * rv->T[k];
        EXPECT_NEAR(n, 1.0 / M, 1e-12);
        EXPECT_LT(std::fabs(rv->s[k] / s - 1.0), 1e-9) << "station " << k;
        EXPECT_LT(std::fabs(rv->h[k] - h), 1e-6 * std::fabs(h)) << "station " << k;
        // Energy: the stagnation enthalpy is kept along the nozzle.
        EXPECT_LT(std::fabs(rv->h[k] + 0.5 * rv->u[k] * rv->u[k] - rv->chamberH), 1e-5 * std::fabs(rv->chamberH))
                << "station " << k;
        // Relaxing towards equilibrium never lowers the entropy.
        EXPECT_GT(rv->s[k], previous - 1e-6 * std::fabs(s)) << "station " << k;
        previous = rv->s[k];
        EXPECT_NEAR(rv->massFlow[k], rv->massFlow[0], 2e-4 * rv->massFlow[0]) << "station " << k;
    }
    // The rise stays a small part of the chamber entropy.
    const double rise = rv->s[rv->stationCount - 1] - rv->chamberS;
    std::printf("entropy: chamber %.3f, exit %.3f J/(kg K)\n", rv->chamberS, rv->s[rv->stationCount - 1]);
    EXPECT_GT(rise, -1e-6 * rv->chamberS);
    EXPECT_LT(rise, 0.01 * rv->chamberS);
}

TEST_F(OdkRun, TransportAndWallHeatTransferLeaveTheFlowAsItIs)
{
    auto plain = hydrogenOxygenRecord();
    ASSERT_EQ(kineticRun(1.0, plain).codes, 0u);

    auto rv = hydrogenOxygenRecord();
    rv->wallTemperature = 800.0;
    auto m = hydrogenOxygenKinetic(1.0, true, TransportData::With);
    flagsODK = 0;
    ODK odk(m, rv, true, true);
    odk.calculateIAC();
    EXPECT_EQ(flagsODK.load() & ALL_ODK, 0u);
    const unsigned t = rv->throatIndex;
    for (unsigned k = 0; k < rv->stationCount; ++k) {
        EXPECT_EQ(rv->T[k], plain->T[k]) << "station " << k;
        EXPECT_EQ(rv->u[k], plain->u[k]) << "station " << k;
        EXPECT_EQ(rv->s[k], plain->s[k]) << "station " << k;
        EXPECT_GT(rv->viscosity[k], 1e-5) << "station " << k;
        EXPECT_LT(rv->viscosity[k], 2e-4) << "station " << k;
        EXPECT_GT(rv->conductivity[k], 0.05) << "station " << k;
        // The Prandtl number of the frozen heat capacity the station reports.
        EXPECT_NEAR(rv->prandtl[k], rv->cp[k] * rv->viscosity[k] / rv->conductivity[k], 1e-9 * rv->prandtl[k]);
        EXPECT_GT(rv->bartzH[k], 0.0) << "station " << k;
        EXPECT_TRUE(std::isfinite(rv->bartzH[k])) << "station " << k;
    }
    // The wall heat flux coefficient peaks near the throat, not at the exit.
    EXPECT_GT(rv->bartzH[t], rv->bartzH[rv->stationCount - 1] * 5.0);
    EXPECT_GT(rv->bartzH[t], rv->bartzH[0]);
}

// A divergent contour with a step: an extension 20 % wider than the smooth contour
// where they meet (x = 0.15 m), as stations joined from two contours can have. The given
// area then jumps between two stations, the polynomials through them oscillate, and
// the integration, which carries its step history through the stations, cannot step
// across there; it takes those intervals again from a restart at the station before,
// and the run goes on to the exit with the flow's relations kept.
TEST_F(OdkRun, AStepInTheContourIsCrossed)
{
    auto rv = std::make_shared<RocketVariables>();
    smoothNozzle(*rv, 15, 45);
    rv->chamberPressure = 53.3172e5;
    for (unsigned k = rv->throatIndex; k < rv->stationCount; ++k) {
        if (rv->x[k] > 0.15)
            rv->area[k] *= 1.2 * 1.2;
    }
    flagsODK = 0;
    ODK odk(hydrogenOxygenKinetic(1.0, true), rv, false, false);
    odk.calculateIAC();
    ASSERT_FALSE(odk.failed);
    EXPECT_EQ(flagsODK.load() & CRITICAL_ODK, 0u);
    const unsigned e = rv->stationCount - 1;
    for (unsigned k = 0; k <= e; ++k) {
        EXPECT_LT(std::fabs(rv->h[k] + 0.5 * rv->u[k] * rv->u[k] - rv->chamberH), 1e-5 * std::fabs(rv->chamberH))
                << "station " << k;
        EXPECT_TRUE(std::isfinite(rv->p[k]) && rv->p[k] > 0.0) << "station " << k;
    }
    EXPECT_LT(std::fabs(rv->massFlow[e] / rv->massFlow[rv->throatIndex] - 1.0), 2.0 * ABS_TOL / rv->rho[e]);
}

TEST_F(OdkRun, NoIterationPassStillGivesAResultFromTheEquilibriumMassFlow)
{
    MAX_ITER_GLOBAL = 0;
    auto rv = perfectGasRecord();
    ODK odk(perfect_gas::mixture(), rv, false, false);
    odk.calculateIAC();
    EXPECT_TRUE(flagRaised(flagsODK, code::ODK05));
    EXPECT_EQ(flagsODK.load() & CRITICAL_ODK, 0u);
    EXPECT_EQ(odk.passesDone.load(), 0u);
    EXPECT_FALSE(odk.integrator.active());
    for (unsigned k = 0; k < rv->stationCount; ++k) {
        EXPECT_TRUE(std::isfinite(rv->mach[k]) && rv->mach[k] > 0.0) << "station " << k;
        EXPECT_GT(rv->h[k], 0.0);
    }
}

TEST_F(OdkRun, AWaySetAsideInTheFirstRoundGivesItsOwnResultInTheSecond)
{
    // A first round too short for any way to settle sets every way it tries aside; the
    // second round runs them to their end, in their order. The run must then be the one
    // a first round long enough gives: the same flow (a run retraces its passes) and its
    // codes alone, none left by the attempts set aside.
    struct Run {
        double T, isp;
        uint32_t codes;
        unsigned attempts;
    };
    auto runWithFirstRound = [](uint32_t passes) {
        flagsODK = 0;
        auto rv = hydrogenOxygenRecord();
        ODK odk(hydrogenOxygenKinetic(1.0, true), rv, false, false);
        odk.settings.firstRoundPasses = passes;
        odk.calculateIAC();
        EXPECT_FALSE(odk.failed) << passes;
        return Run{rv->T[rv->stationCount - 1], vacuumIsp(*rv), flagsODK.load() & ALL_ODK, odk.attemptsMade};
    };
    const Run settled = runWithFirstRound(ODK::FIRST_ROUND_PASSES);
    const Run retraced = runWithFirstRound(2);
    std::printf("first round of %u passes: vacuum Isp %.9f m/s, codes 0x%x, %u attempts; of 2: %.9f m/s, codes "
                "0x%x, %u attempts\n",
                ODK::FIRST_ROUND_PASSES, settled.isp, settled.codes, settled.attempts, retraced.isp, retraced.codes,
                retraced.attempts);
    ASSERT_EQ(settled.attempts, 1u); // the smooth bell settles in its first way
    EXPECT_GT(retraced.attempts, 2u); // set aside, at least one later way, then again
    EXPECT_NEAR(retraced.isp / settled.isp, 1.0, 1e-6);
    EXPECT_NEAR(retraced.T / settled.T, 1.0, 1e-6);
    EXPECT_EQ(retraced.codes, settled.codes);
}

TEST(OdkCorrectionTrend, OnlyACorrectionThatKeepsMissingFails)
{
    // Misses as the passes of a run measure them, each after the correction named. A
    // mass-flow scaling closes nearly all of its miss (area ~ 1/mass flow at the given
    // pressures); a throat correction closes its miss a few per cent a pass on a slow
    // but settling run. What fails: the same miss again and again after the mass flow was
    // scaled (the smallest area jumping between two places), or a throat miss that grows
    // by more than a tenth a pass, five passes in a row.
    using Trend = ODK::CorrectionTrend;
    using Stage = Trend::Stage;
    struct Case {
        const char* name;
        Stage stage;
        double firstMiss, factor; // each pass's miss is the last one's times factor
        bool alternateStage; // every third pass follows no correction
        int failsAtPass; // -1: never within 60 passes
    };
    const Case cases[] = {
            {"mass flow scaled onto the throat", Stage::MassFlow, 7e-4, 0.01, false, -1},
            {"mass flow scaled back and forth", Stage::MassFlow, 6.9e-4, 1.0, false, 5},
            {"mass flow closing only by a third", Stage::MassFlow, 7e-4, 0.7, false, 5},
            {"throat closing 7 % a pass", Stage::Throat, 1.4e-4, 0.93, false, -1},
            {"throat miss driven away 12 % a pass", Stage::Throat, 2.6e-5, 1.12, false, 5},
            {"throat miss growing 5 % a pass", Stage::Throat, 2.6e-5, 1.05, false, -1},
            {"growth broken by passes of no correction", Stage::Throat, 2.6e-5, 1.5, true, -1},
    };
    for (const Case& c : cases) {
        Trend trend;
        double miss = c.firstMiss;
        int failedAt = -1;
        for (int pass = 0; pass < 60 && failedAt < 0; ++pass) {
            trend.record(c.stage == Stage::MassFlow ? miss : 0.0, c.stage == Stage::Throat ? miss : 0.0);
            if (trend.failed())
                failedAt = pass;
            trend.corrected = c.alternateStage && pass % 3 == 2 ? Stage::None : c.stage;
            miss *= c.factor;
        }
        EXPECT_EQ(failedAt, c.failsAtPass) << c.name;
    }
}

TEST_F(OdkRun, FirstPointStartsFromAStateThatSatisfiesTheEquationOfState)
{
    // The integration carries p, T and rho separately and keeps any mismatch between
    // them along the nozzle, so station 0 must hold the pressure its temperature and
    // density were solved at, not the next Newton estimate, converged or not.
    MAX_ITER_GLOBAL = 0;
    for (uint32_t iterations : {10u, 1u}) {
        MAX_ITER_ODE = iterations;
        flagsODE = 0;
        flagsODK = 0;
        auto rv = perfectGasRecord();
        ODK odk(perfect_gas::mixture(), rv, false, false);
        odk.calculateIAC();
        EXPECT_EQ(flagsODK.load() & CRITICAL_ODK, 0u) << iterations;
        if (iterations == 1) {
            EXPECT_TRUE(flagRaised(flagsODE, code::ODE01)) << "one iteration cannot meet the mass flow";
        }
        const double Rn = R_UNIVERSAL / rv->molecularWeight[0];
        EXPECT_NEAR(rv->p[0] / (rv->rho[0] * Rn * rv->T[0]), 1.0, 1e-12) << iterations;
    }
}

TEST_F(OdkRun, AbortEndsTheRunBeforeItsFinalPassWithoutCodes)
{
    // Preset: the run stops at its first pass.
    {
        abortFlag = 1;
        auto rv = perfectGasRecord();
        ODK odk(perfect_gas::mixture(), rv, false, false);
        odk.calculateIAC();
        EXPECT_EQ(flagsODK.load() & ALL_ODK, 0u);
        EXPECT_EQ(odk.passesDone.load(), 0u);
        EXPECT_FALSE(odk.integrator.active());
        for (double mach : rv->mach)
            EXPECT_EQ(mach, 0.0) << "no final pass";
        abortFlag = 0;
    }
    // During the iteration: a run that would need hundreds of passes is stopped from
    // another thread once it has made one.
    {
        MF_TOL_ODK = 0.0;
        const ScopedPreference massFlowIterations(MAX_ITER_MF_ODK, 100000u);
        auto rv = hydrogenOxygenRecord();
        ODK odk(hydrogenOxygenKinetic(1.0, true), rv, false, false);
        std::atomic<bool> ended{false};
        std::thread worker([&odk, &ended] {
            odk.calculateIAC();
            ended = true;
        });
        // Bounded: a run that ends (or stalls) before its first pass fails the test
        // instead of holding it until the ctest timeout.
        const bool onePass = worker_run::waitFor([&] { return odk.passesDone.load() >= 1 || ended.load(); }, 60000);
        abortFlag = 1;
        worker.join();
        ASSERT_TRUE(onePass) << "no pass within a minute";
        EXPECT_GE(odk.passesDone.load(), 1u);
        EXPECT_LT(odk.passesDone.load(), 50u);
        EXPECT_EQ(flagsODK.load() & ALL_ODK, 0u);
        EXPECT_FALSE(odk.integrator.active());
        for (double mach : rv->mach)
            EXPECT_EQ(mach, 0.0) << "no final pass";
    }
}

TEST_F(OdkRun, AFailedEquilibriumStartEndsTheRunBeforeAnyIntegration)
{
    const ScopedPreference noIteration(MAX_ITER_EQ, 0u); // the chamber equilibrium cannot converge
    auto rv = hydrogenOxygenRecord();
    ODK odk(hydrogenOxygenKinetic(1.0, true), rv, false, false);
    flagsSP = 0;
    odk.calculateIAC();
    EXPECT_TRUE(flagRaised(flagsSP, code::SP10));
    EXPECT_EQ(flagsODK.load() & ALL_ODK, 0u);
    EXPECT_TRUE(odk.failed) << "no kinetic result without its equilibrium start";
    EXPECT_EQ(odk.passesDone.load(), 0u);
    EXPECT_EQ(odk.rhsEvaluations, 0u);
    EXPECT_FALSE(odk.integrator.active());
}

TEST_F(OdkRun, IntegratorFailuresAreCriticalAndReleaseEverything)
{
    // Tolerances the integrator refuses: set-up fails.
    {
        const ScopedPreference refused(REL_TOL, -1.0);
        flagsODK = 0;
        auto rv = perfectGasRecord();
        ODK odk(perfect_gas::mixture(), rv, false, false);
        odk.calculateIAC();
        EXPECT_TRUE(flagRaised(flagsODK, code::ODK00));
        EXPECT_TRUE(odk.failed);
        EXPECT_FALSE(odk.integrator.active());
        EXPECT_EQ(odk.passesDone.load(), 0u);
    }
    // A right-hand side that is not a number: the first step fails.
    {
        flagsODK = 0;
        auto rv = perfectGasRecord();
        ODK odk(perfect_gas::mixture(), rv, false, false);
        rv->odkSourceA = std::nan("");
        odk.calculateIAC();
        EXPECT_TRUE(flagRaised(flagsODK, code::ODK01));
        EXPECT_TRUE(odk.failed);
        EXPECT_FALSE(flagRaised(flagsODK, code::ODK02));
        EXPECT_FALSE(odk.integrator.active());
        EXPECT_EQ(odk.passesDone.load(), 0u);
    }
}

} // namespace

// A measured contour of 31 stations: 10 convergent, the throat (area ratio 1), then a
// wavy divergent part, 1.5, 3.0, 1.5, ... ending on 3.0. Read between the stations by
// polynomials that swing below the throat's area, the narrowings squeeze the supersonic
// flow to its sonic point, and an integration that crosses them anyway lands on a state
// no flow from this chamber reaches (an exit at more than the chamber's pressure and
// temperature, nearly at rest). Read without overshoot, the narrowings stay at half the
// widenings' area, far above the throat's, and a supersonic flow passes them: an
// independent integration through the same stations finds it. Every flow that leaves
// the chamber has the chamber's stagnation state, so after the throat it lies below the
// chamber's pressure and temperature: a run is either such a flow, or it fails with
// ODK01 (or, with stations that do not carry one mass flow, ODE10, naming the worst of
// them). Whether the integrator crosses a narrowing depends on the last digits of the
// flow, so the contour is taken at several station spacings and inlet ratios; several of
// them crossed before the check.
TEST_F(OdkRun, AStationAfterTheThroatAboveTheChamberFailsTheRun)
{
    const double At = M_PI * 0.05 * 0.05;
    int results = 0;
    for (double spacing : {0.01, 0.015, 0.02, 0.03}) {
        for (double inlet : {1.5, 2.0, 3.0}) {
            startQuietEngine();
            auto rv = std::make_shared<RocketVariables>();
            std::vector<double> ratios;
            for (int i = 0; i < 10; ++i)
                ratios.push_back(inlet - (inlet - 1.1) * i / 9.0); // down to 1.1
            ratios.push_back(1.0);
            for (int i = 0; i < 20; ++i)
                ratios.push_back(i % 2 == 0 ? 1.5 : 3.0);
            for (std::size_t i = 0; i < ratios.size(); ++i) {
                rv->x.push_back((static_cast<double>(i) - 10.0) * spacing);
                rv->area.push_back(ratios[i] * At);
            }
            rv->throatIndex = 10;
            rv->stationCount = static_cast<uint32_t>(rv->x.size());
            rv->frozenIndex = rv->stationCount;
            rv->throatDiameter = 0.1;
            rv->throatCurvatureRadius = 0.05;
            rv->resizeStations();
            rv->chamberPressure = 20e5;
            rv->chamberT = 3800.0; // the start of the chamber equilibrium
            ODK odk(hydrogenOxygenKinetic(), rv, false, false);
            odk.calculateIAC();
            const unsigned e = rv->stationCount - 1;
            const std::string what = "spacing " + std::to_string(spacing) + " m, inlet ratio " + std::to_string(inlet);
            std::printf("%s: codes %#x, failed %d; chamber %.6g Pa %.2f K, exit %.6g Pa %.2f K u %.4g m/s\n",
                        what.c_str(), flagsODK.load(), odk.failed, rv->chamberPressure, rv->chamberT, rv->p[e],
                        rv->T[e], rv->u[e]);
            bool above = false;
            for (unsigned k = rv->throatIndex + 1; k < rv->stationCount; ++k)
                above = above || rv->p[k] > rv->chamberPressure || rv->T[k] > rv->chamberT;
            if (odk.failed) {
                EXPECT_TRUE(flagRaised(flagsODK, code::ODK01) || flagRaised(flagsODE, code::ODE10)) << what;
                EXPECT_FALSE(odk.integrator.active()) << what;
                continue;
            }
            ++results;
            EXPECT_FALSE(above) << what;
            if (spacing == 0.02 && inlet == 2.0) {
                // A result is a flow that exists through these stations.
                auto reference = hydrogenOxygenKinetic();
                const finite_rate::Chamber chamber{rv->chamberT, rv->chamberPressure, rv->chamberMoleFractions};
                const finite_rate::Flow flow = finite_rate::integrate(
                        *reference, finite_rate::stationContour(rv->x, rv->area, 0.0), chamber);
                EXPECT_TRUE(flow.found) << what;
            }
        }
    }
    std::printf("%d of 12 runs gave a result\n", results);
}

TEST(OdkNearThroatProgress, PointsStallWhenTheirMissDoesNotHalveOverTheSpan)
{
    // The largest miss of each pass of a round of near-throat corrections, judged when the
    // round reaches its limit. A miss shrinking 4 % a pass falls to 0.96^20 = 0.44 of
    // itself over 20 passes and is still settling; 3 % a pass leaves 0.97^20 = 0.54 and
    // has stalled, as has one held level or swinging between 1.5 and 3.5 times the
    // tolerance. A round of no more than 20 passes cannot be judged over 20.
    struct Case {
        const char* name;
        int passes;
        double first, factor; // each pass's miss is the last one's times factor
        bool swinging; // every other pass's miss is 3.5 instead
        bool stalled;
    };
    const Case cases[] = {
            {"shrinking 4 % a pass", 40, 30.0, 0.96, false, false},
            {"shrinking 3 % a pass", 40, 30.0, 0.97, false, true},
            {"held at twice the tolerance", 40, 2.0, 1.0, false, true},
            {"swinging between 1.5 and 3.5", 40, 1.5, 1.0, true, true},
            {"halving a pass", 40, 3e4, 0.5, false, false},
            {"held level for 20 passes only", 20, 2.0, 1.0, false, false},
    };
    for (const Case& c : cases) {
        ODK::NearThroatProgress progress;
        double miss = c.first;
        for (int pass = 0; pass < c.passes; ++pass) {
            progress.record(c.swinging && pass % 2 == 1 ? 3.5 : miss);
            miss *= c.factor;
        }
        EXPECT_EQ(progress.stalled(), c.stalled) << c.name;
        progress.startRound();
        EXPECT_FALSE(progress.stalled()) << c.name << ", a new round";
    }
}

TEST(OdkStationResponse, AMissThatCrawlsOrSwingsMeasuresTheStationsSensitivity)
{
    // A station's last correction d = miss/(2G) lowers its ln p by d; the secant through
    // its two judgements, s = (miss - last miss)/(ln p - last ln p), replaces G only where
    // the miss shrank by less than a quarter after the station's own step. Worked by
    // hand:
    // - swinging (a noisy throat's near station): G = -0.0554 and a miss of 2.85e-5 give
    //   d = -2.572e-4; the miss comes back as -2.88e-5, so s = -5.73e-5/2.572e-4 = -0.2228;
    // - crawling (a dip's near station): G = -10.6 and 1.10e-4 give d = -5.189e-6; the
    //   miss comes back as 1.08e-4, so s = -2.0e-6/5.189e-6 = -0.3854;
    // - G = -0.5 and 1e-4 give d = -1e-4: a miss of 0.76e-4 gives s = -0.24e-4/1e-4 =
    //   -0.24; one that halved or shrank below three quarters says nothing;
    // - nor does a step held back (half of d taken), no correction at all, or a
    //   response that grows the miss, against the sign of G.
    struct Case {
        const char* name;
        double lastMiss, G, step, miss; // step: ln p now - ln p then
        bool correctedThen;
        double secant; // 0: none
    };
    const Case cases[] = {
            {"swinging", 2.85e-5, -0.0554, 2.572e-4, -2.88e-5, true, -0.2228},
            {"crawling", 1.10e-4, -10.6, 5.189e-6, 1.08e-4, true, -0.3854},
            {"shrunk by 24 %", 1e-4, -0.5, 1e-4, 0.76e-4, true, -0.24},
            {"shrunk by 26 %", 1e-4, -0.5, 1e-4, 0.74e-4, true, 0.0},
            {"halved", 1e-4, -0.5, 1e-4, 0.5e-4, true, 0.0},
            {"step held back", 1e-4, -0.5, 0.5e-4, 0.98e-4, true, 0.0},
            {"not corrected", 1e-4, -0.5, 1e-4, 0.98e-4, false, 0.0},
            {"against G", 1e-4, -0.5, 1e-4, 1.2e-4, true, 0.0},
    };
    const double lastLnP = 15.0;
    for (const Case& c : cases) {
        const double d = c.correctedThen ? 0.5 * c.lastMiss / c.G : 0.0;
        const double s = ODK::StationResponse::secant(c.lastMiss, lastLnP, d, c.miss, lastLnP + c.step, c.G);
        EXPECT_NEAR(s, c.secant, 1e-3 * std::fabs(c.secant) + 1e-12) << c.name;
    }
}
