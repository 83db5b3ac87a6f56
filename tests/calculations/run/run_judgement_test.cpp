// The judgement of a finished run's figures: a hand-made good pressure run and grain run
// are results; each figure made impossible on its own (not finite, or outside the range
// in which a real engine works) makes the run a failure with its code.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../calc_fixtures.h"
#include "calculations/performance_summary.h"
#include "calculations/run_judgement.h"
#include "core/flags.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/rocket_variables.h"
#include "engine/flow/station_flow.h"

using namespace calc;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// A pressure run of three stations as an equilibrium run leaves it, with its summary:
// chamber 3 MPa and 3000 K; throat rho 2 kg/m^3, u 1000 m/s, A 1e-3 m^2 (mass flow 2
// kg/s, c* 1500 m/s); exit 0.2 MPa, u 2500 m/s, A 4e-3 m^2.
RocketVariables pressureRun()
{
    RocketVariables r;
    calc_test::threeStations(r);
    r.p = {2.99e6, 1.7e6, 2e5};
    r.T = {2995.0, 2700.0, 1800.0};
    r.rho = {3.0, 2.0, 0.5};
    r.h = {-1e5, -6e5, -3.2e6};
    r.s = {1e4, 1e4, 1e4};
    r.molecularWeight = {22.0, 22.0, 22.0};
    r.gamma = {1.2, 1.2, 1.25};
    r.cp = {2000.0, 2000.0, 1900.0};
    r.cv = {1600.0, 1600.0, 1500.0};
    r.soundSpeed = {1100.0, 1000.0, 850.0};
    r.u = {100.0, 1000.0, 2500.0};
    r.mach = {0.09, 1.0, 2.9};
    r.massFlow = {2.0, 2.0, 2.0};
    r.speciesNames = {"H2O", "CO2"};
    r.moleFractions = {{0.6, 0.6, 0.6}, {0.4, 0.4, 0.4}};
    r.chamberMoleFractions = {0.6, 0.4};
    r.chamberPressure = 3e6;
    r.injectorPressure = 3e6;
    r.chamberT = 3000.0;
    computeSummary(r, 1e5);
    return r;
}

// A grain run of four points: chamber 2 MPa and 1700 K at every point, mass flow 1
// kg/s, c* 900 m/s, burn rate 1 cm/s over 3 cm of web; the summary of it.
RocketVariables grainRun()
{
    RocketVariables r;
    r.isGrain = true;
    r.burnPoints = 4;
    r.burnDistance = {0.0, 0.01, 0.02, 0.03};
    r.burnArea = {0.01, 0.011, 0.012, 0.013};
    r.burnTimes = {0.0, 1.0, 2.0, 3.0};
    r.burnChamberPressure.assign(4, 2e6);
    r.burnChamberT.assign(4, 1700.0);
    r.burnMassFlow.assign(4, 1.0);
    r.burnThrust.assign(4, 1500.0);
    r.burnCStar.assign(4, 900.0);
    r.burnCE.assign(4, 1.6);
    r.burnIsp.assign(4, 1500.0);
    r.burnRate.assign(4, 0.01);
    computeSummary(r, 1e5);
    return r;
}

struct Case {
    const char* what;
    std::function<void(RocketVariables&)> spoil;
    RunFault fault;
};

} // namespace

TEST(RunJudgement, AGoodPressureRunIsAResultAndEachImpossibleFigureIsNot)
{
    calc_test::resetCalculationGlobals();
    const Case cases[] = {
            {"as computed", [](RocketVariables&) {}, RunFault::None},
            // An over-expanded nozzle: the exit below an ambient pressure so high that the
            // thrust is negative. A result all the same.
            {"negative thrust", [](RocketVariables& r) { computeSummary(r, 5e6); }, RunFault::None},
            // Every flow from the chamber has its stagnation state: after the throat a
            // station lies below the chamber's pressure and temperature.
            {"exit above the chamber's pressure", [](RocketVariables& r) { r.p[2] = 3.01e6; },
             RunFault::FiguresOutOfRange},
            {"exit above the chamber's temperature", [](RocketVariables& r) { r.T[2] = 3001.0; },
             RunFault::FiguresOutOfRange},
            // Upstream of the throat the flow only nears the chamber.
            {"first station just below the chamber", [](RocketVariables& r) { r.p[0] = 2.9999e6; }, RunFault::None},
            {"chamber pressure 1 Pa",
             [](RocketVariables& r) {
                 r.chamberPressure = r.injectorPressure = 1.0;
                 computeSummary(r, 0.0);
             },
             RunFault::FiguresOutOfRange},
            {"shown chamber pressure 1e-300 Pa", [](RocketVariables& r) { r.injectorPressure = 1e-300; },
             RunFault::FiguresOutOfRange},
            {"chamber pressure 1e10 Pa",
             [](RocketVariables& r) {
                 r.chamberPressure = 1e10;
                 computeSummary(r, 1e5);
             },
             RunFault::FiguresOutOfRange},
            {"chamber pressure NaN", [](RocketVariables& r) { r.injectorPressure = notANumber; },
             RunFault::FiguresOutOfRange},
            {"chamber at 77 K", [](RocketVariables& r) { r.chamberT = 77.0; }, RunFault::FiguresOutOfRange},
            {"chamber at 200 K", [](RocketVariables& r) { r.chamberT = 200.0; }, RunFault::FiguresOutOfRange},
            {"no mass flow",
             [](RocketVariables& r) {
                 r.u[1] = 0.0;
                 computeSummary(r, 1e5);
             },
             RunFault::FiguresOutOfRange},
            {"thrust -inf (ambient pressure infinite)", [](RocketVariables& r) { computeSummary(r, inf); },
             RunFault::FiguresOutOfRange},
            // A chamber of 1e-300 MPa: a mass flow near 0 and an Isp near -1e303.
            {"chamber 1e-294 Pa, Isp -1e303",
             [](RocketVariables& r) {
                 r.chamberPressure = r.injectorPressure = 1e-294;
                 r.rho = {1e-300, 1e-300, 1e-300};
                 r.p = {1e-294, 5e-295, 1e-295};
                 computeSummary(r, 1e5);
             },
             RunFault::FiguresOutOfRange},
            {"negative c*", [](RocketVariables& r) { r.cStar = -1500.0; }, RunFault::FiguresOutOfRange},
            {"station pressure 0", [](RocketVariables& r) { r.p[2] = 0.0; }, RunFault::FiguresOutOfRange},
            {"station temperature NaN", [](RocketVariables& r) { r.T[0] = notANumber; }, RunFault::FiguresOutOfRange},
            {"exit velocity NaN", [](RocketVariables& r) { r.u[0] = notANumber; }, RunFault::FiguresOutOfRange},
            {"Mach infinite", [](RocketVariables& r) { r.mach[2] = inf; }, RunFault::FiguresOutOfRange},
            {"mole fraction NaN", [](RocketVariables& r) { r.moleFractions[1][2] = notANumber; },
             RunFault::FiguresOutOfRange},
            {"chamber gamma NaN", [](RocketVariables& r) { r.chamberGamma = notANumber; }, RunFault::FiguresOutOfRange},
            // Transport and wall heat figures count only when the run computed them.
            {"viscosity NaN, not computed", [](RocketVariables& r) { r.viscosity[1] = notANumber; }, RunFault::None},
            {"viscosity NaN, computed",
             [](RocketVariables& r) {
                 r.calcTransport = true;
                 r.viscosity[1] = notANumber;
             },
             RunFault::FiguresOutOfRange},
            {"wall heat coefficient 5e-203, computed",
             [](RocketVariables& r) {
                 r.calcHeatTransfer = true;
                 r.bartzH = {5e-203, 5e-203, 5e-203};
             },
             RunFault::None},
            {"wall heat coefficient NaN, computed",
             [](RocketVariables& r) {
                 r.calcHeatTransfer = true;
                 r.bartzH[0] = notANumber;
             },
             RunFault::FiguresOutOfRange},
            {"no stations", [](RocketVariables& r) { r.stationCount = 0; }, RunFault::NoResult},
    };
    for (const Case& c : cases) {
        RocketVariables r = pressureRun();
        c.spoil(r);
        EXPECT_EQ(judgeRunFigures(r), c.fault) << c.what;
    }
}

TEST(RunJudgement, AGoodGrainRunIsAResultAndEachImpossibleFigureIsNot)
{
    calc_test::resetCalculationGlobals();
    const Case cases[] = {
            {"as computed", [](RocketVariables&) {}, RunFault::None},
            // The last point has burnt out (no burning surface): no chamber there, the burn
            // ends with it.
            {"burnout at the last point",
             [](RocketVariables& r) {
                 r.burnArea[3] = 0.0;
                 for (auto* s : {&r.burnChamberPressure, &r.burnChamberT, &r.burnMassFlow, &r.burnThrust, &r.burnCStar,
                                 &r.burnCE, &r.burnIsp, &r.burnRate})
                     (*s)[3] = 0.0;
             },
             RunFault::None},
            // The stored curve ends on an area of rounding size, and the point before it
            // balanced below the ambient pressure: both have burnt out, kept 0, and the
            // burn ended at point 1.
            {"burnout on an area of rounding size",
             [](RocketVariables& r) {
                 r.burnArea[2] = 1e-4;
                 r.burnArea[3] = 1.3e-8;
                 for (auto* s : {&r.burnChamberPressure, &r.burnChamberT, &r.burnMassFlow, &r.burnThrust, &r.burnCStar,
                                 &r.burnCE, &r.burnIsp, &r.burnRate})
                     (*s)[2] = (*s)[3] = 0.0;
                 r.burnTimes = {0.0, 1.0, 1.0, 1.0};
                 computeSummary(r, 1e5);
             },
             RunFault::None},
            // A burning point that found no balanced pressure keeps 0 (V02 at that point).
            {"point 2 unbalanced",
             [](RocketVariables& r) {
                 for (auto* s : {&r.burnChamberPressure, &r.burnChamberT, &r.burnMassFlow, &r.burnThrust, &r.burnCStar,
                                 &r.burnCE, &r.burnIsp, &r.burnRate})
                     (*s)[2] = 0.0;
                 computeSummary(r, 1e5);
             },
             RunFault::UnbalancedBurnPoint},
            {"no point burns", [](RocketVariables& r) { r.burnArea.assign(4, 0.0); }, RunFault::UnbalancedBurnPoint},
            // Every point balanced at or below the ambient pressure: none burnt.
            {"no point burns above the ambient pressure",
             [](RocketVariables& r) {
                 for (auto* s : {&r.burnTimes, &r.burnChamberPressure, &r.burnChamberT, &r.burnMassFlow, &r.burnThrust,
                                 &r.burnCStar, &r.burnCE, &r.burnIsp, &r.burnRate})
                     s->assign(4, 0.0);
                 computeSummary(r, 1e5);
             },
             RunFault::UnbalancedBurnPoint},
            // A burn law with n = 1: the pressure search ran away.
            {"chamber 2.3e19 Pa at a point", [](RocketVariables& r) { r.burnChamberPressure[1] = 2.3e19; },
             RunFault::FiguresOutOfRange},
            {"chamber 2.4e-5 Pa at a point", [](RocketVariables& r) { r.burnChamberPressure[3] = 2.4e-5; },
             RunFault::FiguresOutOfRange},
            {"mean chamber pressure 8.4e18 Pa", [](RocketVariables& r) { r.injectorPressure = 8.4e18; },
             RunFault::FiguresOutOfRange},
            {"burn time 0",
             [](RocketVariables& r) {
                 r.burnTimes.assign(4, 0.0);
                 computeSummary(r, 1e5);
             },
             RunFault::FiguresOutOfRange},
            {"burn time 1.3e-14 s: figures of a burn of no length",
             [](RocketVariables& r) {
                 r.burnTimes = {0.0, 0.4e-14, 0.9e-14, 1.3e-14};
                 r.burnMassFlow.assign(4, 1.6e13);
                 r.burnThrust.assign(4, 1.4e16);
                 r.burnChamberPressure.assign(4, 2.3e19);
                 computeSummary(r, 1e5);
             },
             RunFault::FiguresOutOfRange},
            {"burn time infinite",
             [](RocketVariables& r) {
                 r.burnTimes[3] = inf;
                 computeSummary(r, 1e5);
             },
             RunFault::FiguresOutOfRange},
            {"times going back", [](RocketVariables& r) { r.burnTimes[2] = 0.5; }, RunFault::FiguresOutOfRange},
            {"chamber at 150 K at a point", [](RocketVariables& r) { r.burnChamberT[0] = 150.0; },
             RunFault::FiguresOutOfRange},
            {"no mass flow at a point", [](RocketVariables& r) { r.burnMassFlow[1] = 0.0; },
             RunFault::FiguresOutOfRange},
            {"c* NaN at a point", [](RocketVariables& r) { r.burnCStar[2] = notANumber; }, RunFault::FiguresOutOfRange},
            {"thrust NaN at a point", [](RocketVariables& r) { r.burnThrust[2] = notANumber; },
             RunFault::FiguresOutOfRange},
            {"negative thrust at every point",
             [](RocketVariables& r) {
                 r.burnThrust.assign(4, -20.0);
                 r.burnIsp.assign(4, -20.0);
                 r.burnCE.assign(4, -20.0 / 900.0);
                 computeSummary(r, 1e5);
             },
             RunFault::None},
            {"a series shorter than the points", [](RocketVariables& r) { r.burnRate.resize(2); }, RunFault::NoResult},
    };
    for (const Case& c : cases) {
        RocketVariables r = grainRun();
        c.spoil(r);
        EXPECT_EQ(judgeRunFigures(r), c.fault) << c.what;
    }
}

TEST(RunJudgement, EachFaultHasItsCriticalCode)
{
    EXPECT_EQ(faultCode(RunFault::None), 0u);
    EXPECT_EQ(faultCode(RunFault::NoResult), code::ODE05);
    EXPECT_EQ(faultCode(RunFault::FiguresOutOfRange), code::ODE06);
    EXPECT_EQ(faultCode(RunFault::UnbalancedBurnPoint), code::ODE07);
}

// A negative thrust is a result with its warning: the summary's of a pressure run, and
// that of any point of a grain run (a point at the tail of the burn, with its chamber near
// the ambient, over-expands first).
TEST(RunJudgement, ANegativeThrustIsTold)
{
    EXPECT_FALSE(negativeThrust(pressureRun()));
    EXPECT_FALSE(negativeThrust(grainRun()));
    RocketVariables pressure = pressureRun();
    // Under 3 MPa of ambient the exit's pressure thrust, (0.2 - 3) MPa x 4e-3 m^2 = -11.2
    // kN, outweighs the jet's 2 kg/s x 2500 m/s = 5 kN.
    computeSummary(pressure, 3e6);
    ASSERT_LT(pressure.thrust, 0.0);
    EXPECT_TRUE(negativeThrust(pressure));
    EXPECT_EQ(judgeRunFigures(pressure), RunFault::None);
    RocketVariables grain = grainRun();
    grain.burnThrust[3] = -10.0;
    computeSummary(grain, 1e5);
    ASSERT_GT(grain.thrust, 0.0);
    EXPECT_TRUE(negativeThrust(grain));
    EXPECT_EQ(judgeRunFigures(grain), RunFault::None);
}

// The informative text of a failed run's box: what failed, where, and what would help.
TEST(RunJudgement, AFailedRunsBoxSaysWhatFailedAndWhatWouldHelp)
{
    using Reason = Mixture::EquilibriumFailure::Reason;
    using Figure = StationFlowFault::Figure;
    const uint32_t odeKept = flagsODE.load();
    struct Case {
        std::string what;
        bool converged; // false: the run ended on a non-converged equilibrium (SP10)
        std::function<void(Mixture&, RocketVariables&)> set;
        std::vector<std::string> says, never;
    };
    const std::string moreIterations = "the maximum iterations are limited";
    auto failure = [](Reason reason, double T, std::vector<std::string> condensed) {
        return [=](Mixture& m, RocketVariables&) {
            m.lastFailure.reason = reason;
            m.lastFailure.chamber = true;
            m.lastFailure.pressure = 350e5;
            m.lastFailure.temperature = T;
            m.lastFailure.iterations = reason == Reason::IterationLimit ? 8000 : 465;
            m.lastFailure.condensed = condensed;
        };
    };
    using Set = std::function<void(Mixture&, RocketVariables&)>;
    // Magnesium and oxygen, with or without a condensed product (MgO(L)).
    auto withProducts = [](bool condensed, Set then) {
        return [=](Mixture& m, RocketVariables& rv) {
            then(m, rv);
            m.elementSymbols = {"Mg", "O", "E"};
            m.elementTargets = {10.0, 10.0, 0.0};
            m.nGas = 2;
            m.nSpecies = condensed ? 3 : 2;
            m.elementMatrix = {{1.0, 0.0, 1.0}, {0.0, 2.0, 1.0}, {0.0, 0.0, 0.0}};
        };
    };
    auto held = [](double T, bool gasVanishes, Set then) {
        return [=](Mixture& m, RocketVariables& rv) {
            then(m, rv);
            m.lastFailure.heldTemperature = T;
            m.lastFailure.gasVanishesBelow = gasVanishes;
        };
    };
    auto longer = [](uint32_t iterations, bool converged, double T, double correction, Set then) {
        return [=](Mixture& m, RocketVariables& rv) {
            then(m, rv);
            m.lastFailure.closestCorrection = 40.0;
            m.lastFailure.longerIterations = iterations;
            m.lastFailure.longerConverged = converged;
            m.lastFailure.longerTemperature = T;
            m.lastFailure.longerCorrection = correction;
        };
    };
    auto station = [](double pressure, Set then) {
        return [=](Mixture& m, RocketVariables& rv) {
            then(m, rv);
            m.lastFailure.chamber = false;
            m.lastFailure.pressure = pressure;
        };
    };
    // Station 26 of 200 on a flat divergent: 0.9957 of the throat's mass flow.
    auto flowFault = [](bool kinetic, Figure figure, double value, int burnPoint) {
        return [=](Mixture& m, RocketVariables& rv) {
            m.nGas = 2;
            rv.speciesNames = {"BeO", "O", "BeO(L)"};
            rv.chamberMoleFractions = {4e-4, 2e-4, 0.9994};
            StationFlowFault& f = rv.flowFault;
            f.figure = figure;
            f.kinetic = kinetic;
            f.station = 25;
            f.stationCount = 200;
            f.throatIndex = 24;
            f.x = 0.0033;
            f.areaRatio = 1.0;
            f.value = value;
            f.failingStations = 72;
            f.burnPoint = burnPoint;
            f.chamberPressure = 20e5;
            flagsODE.fetch_or(code::ODE10);
        };
    };
    // The same kinetic fault at station 33, x = 16 mm, where the area has come back to the
    // throat's after a bump to 1.04 at 8 mm (stations 2 mm apart, the throat the 25th).
    auto narrowing = [](Set then) {
        return [=](Mixture& m, RocketVariables& rv) {
            then(m, rv);
            const double bump[] = {1.0, 1.01, 1.02, 1.03, 1.04, 1.03, 1.02, 1.01, 1.0};
            rv.x.assign(200, 0.0);
            rv.area.assign(200, 4.0);
            for (unsigned k = 0; k < 200; ++k)
                rv.x[k] = (static_cast<double>(k) - 24.0) * 0.002;
            for (unsigned k = 24; k < 200; ++k)
                rv.area[k] = k - 24 < 9 ? bump[k - 24] : 1.0 + 0.1 * (k - 32);
            rv.flowFault.station = 32;
            rv.flowFault.x = rv.x[32];
            rv.flowFault.areaRatio = 1.0;
            rv.flowFault.failingStations = 1;
        };
    };
    const Case cases[] = {
            // The claims of a chamber that did not converge rest on what the solve checked:
            // which products were selected, which states it held, and what a longer solve did.
            {"a gas that holds the energy at no temperature, no condensed product selected",
             false,
             withProducts(false, failure(Reason::Stalled, 1.2e-4, {})),
             {"could not settle", "no equilibrium at this pressure came near",
              "No selected product is a condensed "
              "phase of Mg, O",
              "The species database holds no condensed product of Mg, O",
              "iteration limit was not what ended this one"},
             {"0 K", "stood at", moreIterations}},
            {"the same with the oxide's phases selected",
             false,
             withProducts(true, failure(Reason::Stalled, 1.2e-4, {})),
             {"could not settle"},
             {"elect the condensed products", "stood at", "0 K", moreIterations}},
            {"a solve going round near the all-liquid state",
             false,
             held(7446.66, false, failure(Reason::Stalled, 87.0, {"BeO(L)"})),
             {"The chamber equilibrium at 350 bar could not settle",
              "the nearest equilibrium it held at this pressure was at 7447 K"},
             {moreIterations, "87 K", "stood at"}},
            {"a chamber whose gas vanishes below the states it held",
             false,
             held(5645.9, true, failure(Reason::Stalled, 5507.0, {})),
             {"no equilibrium with a gas at this pressure below the coolest state it held", "lower chamber pressure"},
             // The bound lies somewhere in the solve's last bracket: no figure is quoted.
             {"5646 K", "5507 K", moreIterations}},
            {"a chamber that converged with next to no gas",
             false,
             [failure](Mixture& m, RocketVariables& rv) {
                 failure(Reason::NoGas, 5413.2, {"Be(L)", "BeO(L)"})(m, rv);
                 m.lastFailure.gasShare = 6.6e-19;
                 m.lastFailure.gasVanishesBelow = true;
             },
             {"The chamber equilibrium at 350 bar has no state with a gas", "at 5413 K, the gas made 6.6e-19 of",
              "below the 5e-06 the equilibrium resolves", "lower chamber pressure",
              "iteration limit was not what ended this one"},
             {moreIterations, "raise MAX_ITER_EQ", "nearest equilibrium"}},
            {"a solve at the limit that converges when allowed more",
             false,
             longer(32000, true, 4536.27, 2.0, failure(Reason::IterationLimit, 87.0, {})),
             {"did not converge within 8000 iterations", "allowed 32000 iterations converged at 4536 K",
              "raise MAX_ITER_EQ"},
             {"87 K", "stood at", moreIterations}},
            {"a solve at the limit that comes closer when allowed more",
             false,
             longer(32000, false, 0.0, 0.01, failure(Reason::IterationLimit, 87.0, {})),
             {"came closer without converging", "from 40 to 0.01 times its tolerance"},
             {"87 K", moreIterations}},
            {"a solve at the limit that comes no closer when allowed more",
             false,
             longer(32000, false, 0.0, 40.0, failure(Reason::IterationLimit, 87.0, {})),
             {"came no closer", "more iterations would not help", "iteration limit was not what ended this one"},
             // The limit is named only where it ended the solve.
             {"87 K", "raise MAX_ITER_EQ", "MAX_ITER_EQ", "within 8000 iterations", moreIterations}},
            {"a station given a pressure that is no number",
             false,
             station(std::nan(""), failure(Reason::NoProblem, 0.0, {})),
             {"a pressure that is not a positive number"},
             {"reactant amounts", "chamber pressure is"}},
            {"a chamber whose reactants are no numbers",
             false,
             failure(Reason::NoProblem, 0.0, {}),
             {"reactant amounts or its reactant temperature are not usable numbers"},
             {"pressure"}},
            {"a kinetic station off the flow",
             true,
             flowFault(true, Figure::MassFlow, 0.99574, -1),
             {"Station 26 of 200 (x = 0.0033 m, area ratio 1, after the throat)",
              "carries 99.574 % of the throat's mass flow", "within 0.1 %", "72 stations",
              "not proof that no finite-rate flow passes it", "equilibrium and frozen models"},
             {"burn point", "grows steadily", "flat part"}},
            {"a kinetic station where the area narrows again after the throat",
             true,
             narrowing(flowFault(true, Figure::MassFlow, 0.96145, -1)),
             {"Station 33 of 200 (x = 0.016 m, area ratio 1, after the throat)", "carries 96.145 %",
              "not proof that no finite-rate flow passes it",
              "narrows again after the throat (from area ratio 1.04 at x = 0.008 m)",
              "frozen one with its freezing station at or before the throat", "equilibrium model"},
             // A flow frozen between the throat and the narrowing may not pass it.
             {"equilibrium and frozen models solve"}},
            {"a nearly all-liquid throat",
             true,
             flowFault(false, Figure::ThroatMach, 1.3143, -1),
             {"is not sonic", "Mach number on the flow's own sound speed is 1.3143",
              "almost wholly condensed (99.94 % of its moles are BeO(L))", "lower chamber pressure"},
             {}},
            {"a grain point",
             true,
             flowFault(false, Figure::MassFlow, 0.5, 2),
             {"At burn point 3 of the grain (chamber pressure 20 bar), station 26 of 200", "carries 50 %"},
             {}},
    };
    for (const Case& c : cases) {
        flagsODE = 0;
        Mixture m;
        RocketVariables rv;
        c.set(m, rv);
        const std::string text = failedRunExplanation({c.converged, &rv, &m, {}}).toStdString();
        for (const std::string& s : c.says)
            EXPECT_NE(text.find(s), std::string::npos) << c.what << ": no \"" << s << "\" in\n" << text;
        for (const std::string& s : c.never)
            EXPECT_EQ(text.find(s), std::string::npos) << c.what << ": \"" << s << "\" in\n" << text;
    }
    flagsODE = odeKept;
    flagsL = 0; // the empty mixture's load code
}
