// Grain runs of many burn-back samples, as the calculation tab starts them: the
// potassium nitrate / sucrose tube of bench/knsu_grain_run.h with its curve sampled
// 10,000 to 1,000,000 times (the most the grain tab accepts). The time should grow in
// proportion to the samples. BM_LongGrainRunAbort presses Abort 0.3 s into a run of a
// million samples and measures how long the run takes to stop after the press.
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/knsu_grain_run.h"
#include "core/flags.h"
#include "engine/chemistry/engine_messages.h"

namespace {

// The tube of the grain run with `points` samples, chosen again in the run's model.
bool sampleTube(knsu_grain::GrainRun& grain, int64_t points)
{
    nlohmann::json tube = knsu_grain::tubeGrain();
    tube["Points"] = points;
    if (!writeJsonFile(GRAIN, nlohmann::json{{"Tube", tube}}))
        return false;
    return showReported(nullptr, grain.modelOwner->selectGrain("Tube"));
}

void BM_LongGrainRun(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    knsu_grain::GrainRun grain;
    if (!grain.error.empty() || !sampleTube(grain, state.range(0))) {
        state.SkipWithError("run data not stored");
        return;
    }
    std::shared_ptr<RocketVariables> last;
    for (auto _ : state) {
        last = grain.run();
        if (!last) {
            state.SkipWithError("run refused");
            return;
        }
    }
    state.counters["burn_time_s"] = last ? last->burnTimes.back() : 0.0;
    // Time per sample: the same for every length when the run is linear in its samples.
    state.counters["samples"] = static_cast<double>(state.range(0));
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setEngineMessageHandler({});
}
BENCHMARK(BM_LongGrainRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongGrainRunAbort(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    knsu_grain::GrainRun grain;
    if (!grain.error.empty() || !sampleTube(grain, 1000000)) {
        state.SkipWithError("run data not stored");
        return;
    }
    double latency = 0.0;
    for (auto _ : state) {
        std::optional<calc::PreparedRun> prepared = grain.modelOwner->prepareRun(grain.form, grain.actions).run;
        if (!prepared) {
            state.SkipWithError("run refused");
            return;
        }
        abortFlag = 0;
        std::thread worker([&] { prepared->worker->runCalculations(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto pressed = std::chrono::steady_clock::now();
        abortFlag = 1;
        worker.join();
        latency = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        abortFlag = 0;
    }
    state.counters["abort_latency_ms"] = latency * 1000.0;
    setEngineMessageHandler({});
}
BENCHMARK(BM_LongGrainRunAbort)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
