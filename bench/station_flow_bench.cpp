// The cost of judging a run's stations before it is reported: the judgement alone on the
// record of a finished equilibrium run of the starting set's conical nozzle (200
// stations, hydrogen/oxygen at 53.3172 bar), beside that whole run. And a run the
// judgement sends back to be solved again: beryllium and oxygen at 600 bar, a chamber
// almost wholly liquid, on the same nozzle (its stations bracketed again), beside the
// same propellant at 500 bar, whose stations form a flow at once.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "databases/compatible_lists.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/ode.h"
#include "engine/flow/station_flow.h"
#include "propellant/mixture_loader.h"
#include "tests/engine/kinetics/odk/starting_nozzle.h"
#include "tests/engine/test_mixtures.h"

namespace {

// Be(a) and O2(L), one oxygen atom per beryllium atom, with every neutral product of Be
// and O in the data file.
std::shared_ptr<Mixture> berylliumOxygen()
{
    const nlohmann::json& species = wholeThermoFile().species;
    std::vector<std::string> products;
    for (const std::string& name : collectCompatibleSpecies({"Be", "O", "E"}, species))
        if (name.find('+') == std::string::npos && name.find('-') == std::string::npos)
            products.push_back(name);
    const nlohmann::json entry = {{"Composition", nlohmann::json::array({{"Be(a)", 36.036}, {"O2(L)", 63.964}})},
                                  {"ELEMENTS", {"Be", "O", "E"}},
                                  {"Species", products},
                                  {"Reactions", nlohmann::json::array()}};
    ViewMessages boxes;
    auto m = assemblePropellantMixture(entry, {wholeThermoFile().reactants, species, nlohmann::json::object()}, &boxes);
    m->setReactantEnthalpy(298.15);
    return m;
}

void BM_StationFlowJudgement200Stations(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    auto rv = odk_test::startingConicalNozzle(200);
    ODE ode(m, rv, false, false);
    ode.calculateIAC();
    if (ode.failed)
        state.SkipWithError("the run failed");
    FlowRules rules;
    rules.sonicStation = rv->throatIndex;
    for (auto _ : state) {
        const StationFlowFault fault = judgeStationFlow(*rv, rules);
        benchmark::DoNotOptimize(fault);
    }
    setEngineMessageHandler({});
}
BENCHMARK(BM_StationFlowJudgement200Stations)->Unit(benchmark::kMicrosecond);

void BM_EquilibriumRun200Stations(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    auto rv = odk_test::startingConicalNozzle(200);
    for (auto _ : state) {
        rv->chamberT = 3800.0;
        ODE ode(m, rv, false, false);
        ode.calculateIAC();
        benchmark::DoNotOptimize(rv->u.back());
    }
    setEngineMessageHandler({});
}
BENCHMARK(BM_EquilibriumRun200Stations)->Unit(benchmark::kMillisecond);

void berylliumRun(benchmark::State& state, double pressure)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    auto m = berylliumOxygen();
    auto rv = odk_test::startingConicalNozzle(200);
    for (auto _ : state) {
        rv->chamberPressure = pressure;
        rv->chamberT = 3800.0;
        ODE ode(m, rv, false, false);
        ode.calculateIAC();
        if (ode.failed)
            state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(rv->u.back());
    }
    setEngineMessageHandler({});
}

void BM_NearlyLiquidChamberSolvedAgain600Bar(benchmark::State& state)
{
    berylliumRun(state, 600e5);
}
BENCHMARK(BM_NearlyLiquidChamberSolvedAgain600Bar)->Unit(benchmark::kMillisecond);

void BM_BerylliumChamberAtOnce500Bar(benchmark::State& state)
{
    berylliumRun(state, 500e5);
}
BENCHMARK(BM_BerylliumChamberAtOnce500Bar)->Unit(benchmark::kMillisecond);

} // namespace
