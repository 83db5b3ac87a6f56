// Speed of the equilibrium solves of a run: the chamber (h,p) solve from the initial
// estimate and a nozzle-station (s,p) solve started from the previous station's state,
// on the hydrogen/oxygen rocket case.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/chemistry/condensed/oxide_propellants.h"
#include "engine/chemistry/engine_messages.h"
#include "tests/engine/test_mixtures.h"

namespace {
const double PC = 53.3172e5;

// The propellant, with the engine's messages dropped.
std::shared_ptr<Mixture> propellant()
{
    setEngineMessageHandler([](const EngineMessage&) {});
    auto m = hydrogenOxygenRocket();
    m->setReactantEnthalpy(298.15);
    return m;
}

// The chamber (h,p) solve from the initial estimate; T is the solved temperature.
bool solveChamber(Mixture& m, double& T)
{
    m.reset();
    T = 3800.0;
    return m.solveEquilibrium(T, PC, true);
}

void BM_ChamberSolve(benchmark::State& state)
{
    auto m = propellant();
    for (auto _ : state) {
        double T = 0.0;
        bool ok = solveChamber(*m, T);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(T);
    }
}
BENCHMARK(BM_ChamberSolve)->Unit(benchmark::kMicrosecond);

void BM_ChamberSolveWithProperties(benchmark::State& state)
{
    auto m = propellant();
    for (auto _ : state) {
        double T = 0.0;
        solveChamber(*m, T);
        benchmark::DoNotOptimize(m->characteristicVelocity());
    }
}
BENCHMARK(BM_ChamberSolveWithProperties)->Unit(benchmark::kMicrosecond);

// Consecutive stations: each solve starts from the state the one before left.
void BM_StationSolve(benchmark::State& state)
{
    auto m = propellant();
    double T = 0.0;
    solveChamber(*m, T);
    const double ratios[2] = {state.range(0) / 100.0, state.range(0) / 100.0 * 1.1};
    int k = 0;
    for (auto _ : state) {
        m->enableIons();
        bool ok = m->solveEquilibrium(T, PC / ratios[k], false);
        m->equilibriumProperties(T);
        benchmark::DoNotOptimize(ok);
        k ^= 1;
    }
}
BENCHMARK(BM_StationSolve)->Arg(174)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace

namespace {
// Chamber (h,p) solves of metal-oxide propellants that the Newton iteration from the usual
// start cannot find (stoichiometric Mg/O2, whose temperature the phase rule fixes; Mg/O2
// 70/30; Be/O2 50/50 with both liquids at 1000 bar; metal-rich Al/O2, Ti/O2 and Zr/O2),
// each at 100 and 1000 bar: each is found along the temperature.
namespace metal {
const double MG_STOICHIOMETRIC = 100.0 * 24.305 / (24.305 + 15.9994);
struct Case {
    const char* metal;
    const char* element;
    double metalMass; // % by mass
};
const Case CASES[] = {{"Mg(cr)", "Mg", MG_STOICHIOMETRIC},
                      {"Mg(cr)", "Mg", 70.0},
                      {"Be(a)", "Be", 50.0},
                      {"AL(cr)", "Al", 70.0},
                      {"Ti(a)", "Ti", 70.0},
                      {"Zr(a)", "Zr", 80.0}};
} // namespace metal

// Arguments: the case, the chamber pressure in bar.
void BM_MetalOxideChamberSolve(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    const metal::Case& c = metal::CASES[state.range(0)];
    const double bar = static_cast<double>(state.range(1));
    auto m = oxidePropellant({{c.metal, c.metalMass}, {"O2(L)", 100.0 - c.metalMass}}, {c.element, "O"});
    bool ok = true;
    for (auto _ : state) {
        m->reset();
        double T = 3800.0;
        ok = m->solveEquilibrium(T, bar * 1e5, true) && ok;
        benchmark::DoNotOptimize(T);
    }
    state.counters["converged"] = ok ? 1.0 : 0.0;
}
BENCHMARK(BM_MetalOxideChamberSolve)
        ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {100, 1000}})
        ->Unit(benchmark::kMicrosecond);
} // namespace

namespace {
// Equilibrium runs of metal-oxide propellants through the conical nozzle of the tests:
// stoichiometric Mg/O2 at 1 and 10 bar and Be/O2 60/40 at 100 bar cross the invariant
// point where the oxide freezes (gas, both oxide phases and, for beryllium, its liquid),
// stoichiometric Mg/O2 at 100 bar ends above it. Ti/O2 70/30 at 10 and 100 bar, through
// "Conical 25", cross the point of three liquid oxides.
namespace nozzle {
struct Case {
    const char* metal;
    const char* element;
    double metalMass; // % by mass
    double bar;
    TestNozzle nozzle;
};
const Case CASES[] = {{"Mg(cr)", "Mg", metal::MG_STOICHIOMETRIC, 1.0, TestNozzle::Cone40},
                      {"Mg(cr)", "Mg", metal::MG_STOICHIOMETRIC, 10.0, TestNozzle::Cone40},
                      {"Mg(cr)", "Mg", metal::MG_STOICHIOMETRIC, 100.0, TestNozzle::Cone40},
                      {"Be(a)", "Be", 60.0, 100.0, TestNozzle::Cone40},
                      {"Ti(a)", "Ti", 70.0, 10.0, TestNozzle::Conical25},
                      {"Ti(a)", "Ti", 70.0, 100.0, TestNozzle::Conical25}};
} // namespace nozzle

void BM_MetalOxideNozzleRun(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    const nozzle::Case& c = nozzle::CASES[state.range(0)];
    auto m = oxidePropellant({{c.metal, c.metalMass}, {"O2(L)", 100.0 - c.metalMass}}, {c.element, "O"});
    bool result = true;
    for (auto _ : state) {
        const NozzleRun run = runNozzle(m, c.bar * 1e5, c.nozzle);
        result = !run.failed && result;
        benchmark::DoNotOptimize(run.cStar);
    }
    state.counters["result"] = result ? 1.0 : 0.0;
}
BENCHMARK(BM_MetalOxideNozzleRun)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
} // namespace
