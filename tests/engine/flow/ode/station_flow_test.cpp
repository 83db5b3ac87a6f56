// The judgement of a run's stations against hand-built station sets: the isentropic
// flow of a perfect gas of gamma 1.25, written from its closed forms (Anderson, Modern
// Compressible Flow, ch. 3 and 5): at Mach M, with T0 and p0 the stagnation state,
//   T = T0/(1 + (g-1)/2 M^2),  p = p0 (T/T0)^(g/(g-1)),  rho = p/(R T),  a = sqrt(g R T),
//   u = M a,  h = cp T,  A/A* = (2/(g+1) (1 + (g-1)/2 M^2))^((g+1)/(2(g-1))) / M,
// so that rho u A is the same at every station and h + u^2/2 = cp T0. One figure of one
// station is then spoiled at a time.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/flow/rocket_variables.h"
#include "engine/flow/station_flow.h"

namespace {

constexpr double G = 1.25;
constexpr double RGAS = 350.0; // J/(kg K)
constexpr double CP = G * RGAS / (G - 1.0);
constexpr double T0 = 3000.0, P0 = 5e6;
constexpr double S0 = 9000.0; // J/(kg K), any constant: the flow is isentropic
constexpr double AT = 0.01; // m^2, the throat's area for the sonic flow

double areaRatio(double M)
{
    return std::pow(2.0 / (G + 1.0) * (1.0 + 0.5 * (G - 1.0) * M * M), (G + 1.0) / (2.0 * (G - 1.0))) / M;
}

// A nozzle of the given Mach numbers (throat at `throat`); each station's area is the one
// that passes the mass flow of a sonic throat of area AT, so a throat Mach number below 1
// gives a throat wider than AT but still the narrowest station.
RocketVariables isentropicNozzle(const std::vector<double>& mach, unsigned throat)
{
    RocketVariables rv;
    const unsigned n = static_cast<unsigned>(mach.size());
    rv.stationCount = n;
    rv.throatIndex = throat;
    rv.resizeStations();
    rv.chamberT = T0;
    rv.chamberPressure = P0;
    rv.chamberCp = CP;
    rv.chamberMW = 8314.51 / RGAS;
    rv.chamberH = CP * T0;
    rv.chamberS = S0;
    for (unsigned k = 0; k < n; ++k) {
        const double M = mach[k];
        const double T = T0 / (1.0 + 0.5 * (G - 1.0) * M * M);
        rv.T[k] = T;
        rv.p[k] = P0 * std::pow(T / T0, G / (G - 1.0));
        rv.rho[k] = rv.p[k] / (RGAS * T);
        rv.soundSpeed[k] = std::sqrt(G * RGAS * T);
        rv.u[k] = M * rv.soundSpeed[k];
        rv.mach[k] = M;
        rv.h[k] = CP * T;
        rv.s[k] = S0;
        rv.cp[k] = CP;
        rv.x.push_back(0.01 * (static_cast<double>(k) - throat));
        rv.area.push_back(AT * areaRatio(M));
    }
    return rv;
}

const std::vector<double> MACH = {0.2, 0.4, 0.7, 1.0, 1.5, 2.0, 2.5, 3.0};
constexpr unsigned THROAT = 3;

FlowRules isentropic()
{
    FlowRules r;
    r.sonicStation = THROAT;
    return r;
}

} // namespace

TEST(StationFlow, AnIsentropicFlowFromItsClosedFormsIsOneFlow)
{
    const RocketVariables rv = isentropicNozzle(MACH, THROAT);
    const StationFlowFault f = judgeStationFlow(rv, isentropic());
    EXPECT_FALSE(f.any()) << static_cast<int>(f.figure) << " at " << f.station;
    // A finite-rate flow is held to its mass flow alone, wherever its sonic point lies.
    FlowRules kinetic;
    kinetic.isentropic = false;
    EXPECT_FALSE(judgeStationFlow(isentropicNozzle({0.3, 0.6, 0.978, 1.4, 2.0}, 2), kinetic).any());
}

TEST(StationFlow, EachBrokenRuleNamesItsStationAndFigure)
{
    using Figure = StationFlowFault::Figure;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string what;
        unsigned station;
        void (*spoil)(RocketVariables&, unsigned);
        Figure figure;
        double value; // the figure the fault reports (NaN: not a number)
    };
    const Case cases[] = {
            // 1.2e-3 more mass flow than the throat's: beyond the 1e-3 of the rule.
            {"density 1.2e-3 high", 1, [](RocketVariables& rv, unsigned k) { rv.rho[k] *= 1.0012; }, Figure::MassFlow,
             1.0012},
            {"velocity 1.5e-3 low after the throat", 6, [](RocketVariables& rv, unsigned k) { rv.u[k] *= 0.9985; },
             Figure::MassFlow, 0.9985},
            // The area is the record's own: a station 0.2 % wider than the flow's.
            {"area 0.2 % wide", 7, [](RocketVariables& rv, unsigned k) { rv.area[k] *= 1.002; }, Figure::MassFlow,
             1.002},
            {"velocity not a number", 5, [](RocketVariables& rv, unsigned k) { rv.u[k] = std::sqrt(-1.0); },
             Figure::MassFlow, nan},
            // cp T0 is 1.575e7 J/kg: 2e-3 of it above the chamber's total enthalpy.
            {"h + u^2/2 off", 2, [](RocketVariables& rv, unsigned k) { rv.h[k] += 2e-3 * CP * T0; },
             Figure::TotalEnthalpy, CP * T0 * 1.002},
            // cp is 1750 J/(kg K): 2 J/(kg K) is 1.1e-3 of it.
            {"entropy off", 4, [](RocketVariables& rv, unsigned k) { rv.s[k] += 2.0; }, Figure::Entropy, S0 + 2.0},
    };
    for (const Case& c : cases) {
        RocketVariables rv = isentropicNozzle(MACH, THROAT);
        c.spoil(rv, c.station);
        const StationFlowFault f = judgeStationFlow(rv, isentropic());
        EXPECT_EQ(f.figure, c.figure) << c.what;
        EXPECT_EQ(f.station, c.station) << c.what;
        EXPECT_EQ(f.failingStations, 1u) << c.what;
        EXPECT_EQ(f.x, rv.x[c.station]) << c.what;
        EXPECT_NEAR(f.areaRatio, areaRatio(MACH[c.station]) * (c.what == "area 0.2 % wide" ? 1.002 : 1.0), 1e-12)
                << c.what;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(f.value)) << c.what;
        else
            EXPECT_NEAR(f.value, c.value, 1e-9 * std::fabs(c.value)) << c.what;
    }

    // Within the rules: 0.9e-3 more mass flow, an entropy 0.9e-3 cp off.
    RocketVariables within = isentropicNozzle(MACH, THROAT);
    within.rho[1] *= 1.0009;
    within.s[4] += 0.9e-3 * CP;
    EXPECT_FALSE(judgeStationFlow(within, isentropic()).any());
}

TEST(StationFlow, ASubsonicThroatIsNamedBeforeItsStations)
{
    // Every station carries the flow of a throat at Mach 0.99: only the throat breaks a
    // rule, and the fault says at what Mach number.
    std::vector<double> mach = MACH;
    mach[THROAT] = 0.99;
    mach[THROAT - 1] = 0.6;
    const RocketVariables rv = isentropicNozzle(mach, THROAT);
    const StationFlowFault f = judgeStationFlow(rv, isentropic());
    EXPECT_EQ(f.figure, StationFlowFault::Figure::ThroatMach);
    EXPECT_EQ(f.station, THROAT);
    EXPECT_NEAR(f.value, 0.99, 1e-12);
    EXPECT_EQ(f.failingStations, 1u);
    // At Mach 0.9995 it is sonic within the rule's 1e-3.
    mach[THROAT] = 0.9995;
    EXPECT_FALSE(judgeStationFlow(isentropicNozzle(mach, THROAT), isentropic()).any());

    // The model's own sound speed decides, not the one the record shows: a record that
    // shows the frozen sound speed (10 % higher) at an equilibrium-sonic throat.
    RocketVariables shown = isentropicNozzle(MACH, THROAT);
    const double own = shown.soundSpeed[THROAT];
    shown.soundSpeed[THROAT] *= 1.1;
    FlowRules rules = isentropic();
    EXPECT_EQ(judgeStationFlow(shown, rules).figure, StationFlowFault::Figure::ThroatMach);
    rules.sonicSoundSpeed = own;
    EXPECT_FALSE(judgeStationFlow(shown, rules).any());
    // A finite-rate flow is not held to a sonic throat.
    rules.isentropic = false;
    EXPECT_FALSE(judgeStationFlow(isentropicNozzle(mach, THROAT), rules).any());
}

TEST(StationFlow, ManyStationsOffNameTheFirstAndCountThem)
{
    // From station 5 on the stations carry 0.36 of the throat's flow (a kinetic flow that
    // lost its way on a flat divergent): the first one is named, and all three counted.
    RocketVariables rv = isentropicNozzle(MACH, THROAT);
    for (unsigned k = 4; k < rv.stationCount; ++k)
        rv.rho[k] *= (k == 4 ? 1.0 : 0.36);
    FlowRules kinetic;
    kinetic.isentropic = false;
    const StationFlowFault f = judgeStationFlow(rv, kinetic);
    EXPECT_EQ(f.figure, StationFlowFault::Figure::MassFlow);
    EXPECT_EQ(f.station, 5u);
    EXPECT_NEAR(f.value, 0.36, 1e-12);
    EXPECT_EQ(f.failingStations, 3u);
    EXPECT_TRUE(f.kinetic);
    // Only the stations asked for are judged (a grain point solves the throat and the exit).
    const std::vector<unsigned> throatAndExit{THROAT, rv.stationCount - 1};
    EXPECT_EQ(judgeStationFlow(rv, kinetic, &throatAndExit).station, rv.stationCount - 1);
    const std::vector<unsigned> upstream{0, 1, THROAT};
    EXPECT_FALSE(judgeStationFlow(rv, kinetic, &upstream).any());
}

TEST(StationFlow, AskedForTheWorstTheMassFlowFaultNamesTheStationThatMissesMost)
{
    // Three stations off the throat's flow: 0.2 % over, then 13 % under, then 0.5 %
    // over (the record of a finite-rate iteration that stopped off its flow). The worst
    // one is named with its own figures; all three are counted; the first is named
    // when the worst is not asked for.
    RocketVariables rv = isentropicNozzle(MACH, THROAT);
    const unsigned over = 1, under = 5, last = rv.stationCount - 1;
    rv.rho[over] *= 1.002;
    rv.rho[under] *= 0.87;
    rv.rho[last] *= 1.005;
    FlowRules kinetic;
    kinetic.isentropic = false;
    kinetic.nameWorstMassFlow = true;
    const StationFlowFault f = judgeStationFlow(rv, kinetic);
    EXPECT_EQ(f.figure, StationFlowFault::Figure::MassFlow);
    EXPECT_EQ(f.station, under);
    EXPECT_NEAR(f.value, 0.87, 1e-12);
    EXPECT_EQ(f.x, rv.x[under]);
    EXPECT_NEAR(f.areaRatio, rv.area[under] / rv.area[THROAT], 1e-15);
    EXPECT_EQ(f.failingStations, 3u);
    kinetic.nameWorstMassFlow = false;
    EXPECT_EQ(judgeStationFlow(rv, kinetic).station, over);
}

TEST(StationFlow, AThroatAtAPhaseChangeIsSonicWhenItsSidesBracketMachOne)
{
    // Where a condensed product appears the isentrope's sound speed drops at once, here by
    // 10 %: the record's throat shows Mach 1.1 on the side past the kink. The flux peaks at
    // the kink when the chamber's side is subsonic and the other supersonic.
    RocketVariables rv = isentropicNozzle(MACH, THROAT);
    rv.soundSpeed[THROAT] /= 1.1;
    FlowRules rules = isentropic();
    EXPECT_EQ(judgeStationFlow(rv, rules).figure, StationFlowFault::Figure::ThroatMach);
    struct Case {
        double before, after;
        bool sonic;
    } const cases[] = {
            {0.99, 1.1, true},    {1.0005, 1.1, true}, // the chamber's side sonic within the 1e-3 of the rule
            {0.95, 0.9995, true}, // the far side sonic within the rule
            {0.95, 0.998, false}, // subsonic on both sides: the flux still rises past it
            {1.002, 1.1, false}, // supersonic on both: the flux peaked before it
    };
    for (const Case& c : cases) {
        rules.sonicPhaseChange = PhaseChangeThroat{c.before, c.after};
        const StationFlowFault f = judgeStationFlow(rv, rules);
        EXPECT_EQ(f.any(), !c.sonic) << c.before << " to " << c.after;
        if (!c.sonic) {
            EXPECT_EQ(f.figure, StationFlowFault::Figure::ThroatMach);
            EXPECT_EQ(f.station, THROAT);
        }
    }
}
