#pragma once
// What the hand-run sweeps of kinetic runs share (bench/tab_nozzles, bench/contour_sweep):
// a run judged as the calculation tab judges it, a kinetic run aborted at a cap as the
// window aborts it, and the time distribution of a sweep's runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calculations/calculation_model.h"
#include "calculations/performance_summary.h"
#include "calculations/run_judgement.h"
#include "core/flags.h"
#include "engine/kinetics/odk.h"

namespace sweep_figures {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The codes of `word` within `mask` as the program names them, e.g. "ODK01+ODK02".
inline std::string codeNames(const char* family, uint32_t word, uint32_t mask)
{
    std::string s;
    for (unsigned b = 0; b < 32; ++b)
        if (word & mask & (1u << b))
            s += (s.empty() ? "" : "+") + std::string(family) + (b < 10 ? "0" : "") + std::to_string(b);
    return s;
}

inline void clearFlags()
{
    flagsSP = 0;
    flagsODE = 0;
    flagsODK = 0;
    flagsV = 0;
    abortFlag = 0;
}

// The outcome as the calculation tab would show it: "result", "capped" (aborted at the
// sweep's cap), "NotConverged" (SP10), or the critical codes raised. A result's summary
// is computed into `rv`.
inline std::string judge(bool result, bool aborted, RocketVariables& rv)
{
    calc::RunReport report;
    report.result = result;
    report.abortRequested = aborted;
    report.newLoadCodes = flagsL.load();
    report.kineticCodes = flagsODK.load();
    report.speciesCodes = flagsSP.load();
    report.flowCodes = flagsODE.load();
    calc::RunOutcome outcome = calc::judgeRun(report);
    if (outcome == calc::RunOutcome::Succeeded) {
        calc::computeSummary(rv, rv.ambientPressure);
        const calc::RunFault fault = calc::judgeRunFigures(rv);
        if (fault != calc::RunFault::None) {
            raiseFlag(flagsODE, calc::faultCode(fault));
            outcome = calc::RunOutcome::CriticalError;
        }
    }
    switch (outcome) {
    case calc::RunOutcome::Succeeded: return "result";
    case calc::RunOutcome::Aborted: return "capped";
    case calc::RunOutcome::NotConverged: return "NotConverged";
    case calc::RunOutcome::CriticalError: break;
    }
    std::string codes = codeNames("ODK", flagsODK.load(), code::criticalKineticCodes);
    const std::string flow = codeNames("ODE", flagsODE.load(), code::criticalFlowCodes);
    const std::string load = codeNames("L", flagsL.load(), 0x3FF);
    for (const std::string* c : {&flow, &load})
        if (!c->empty())
            codes += (codes.empty() ? "" : "+") + *c;
    return codes.empty() ? "critical" : codes;
}

// One kinetic run, aborted from another thread after `cap` seconds.
struct KineticRun {
    bool result = false, capped = false;
    double stopSeconds = 0.0; // from the abort to the run's end
    uint32_t ways = 0, passes = 0; // ways of running tried, iteration passes over all of them
    uint64_t rhs = 0; // right-hand-side evaluations
};

inline KineticRun runKinetic(ODK& odk, double cap)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Clock::time_point abortAt{};
    bool capped = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::duration<double>(cap), [&] { return done; })) {
            abortAt = Clock::now();
            capped = true;
            abortFlag = 1;
        }
    });
    odk.calculateIAC();
    const Clock::time_point end = Clock::now();
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    KineticRun run;
    run.result = !odk.failed;
    run.capped = capped;
    run.ways = odk.attemptsMade;
    run.passes = odk.passesDone.load();
    run.rhs = odk.rhsEvaluations;
    if (capped)
        run.stopSeconds = std::chrono::duration<double>(end - abortAt).count();
    return run;
}

// The q-quantile of `v` (0 <= q <= 1), linear between neighbours.
inline double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (at - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

// The count of each outcome of `label`'s runs on one line.
inline void printOutcomes(const std::string& label, const std::map<std::string, unsigned>& counts)
{
    unsigned total = 0;
    for (const auto& c : counts)
        total += c.second;
    std::printf("%s: %u runs:", label.c_str(), total);
    for (const auto& [outcome, count] : counts)
        std::printf(" %s %u", outcome.c_str(), count);
    std::printf("\n");
}

// One run of a sweep, as its listing gives it.
struct TimedRun {
    std::string name; // the nozzle or contour
    double seconds = 0.0;
    unsigned stations = 0;
    double stopSeconds = -1.0; // from the abort at the cap to the run's end; < 0: not capped
};

// The time distribution of `runs` on one line after `label`, then the runs aborted at
// the cap, if any.
inline void printTimes(const std::string& label, const std::vector<TimedRun>& runs)
{
    std::vector<double> times, perStation, stops;
    for (const TimedRun& r : runs) {
        times.push_back(r.seconds);
        perStation.push_back(r.seconds / std::max(1u, r.stations));
        if (r.stopSeconds >= 0.0)
            stops.push_back(r.stopSeconds);
    }
    const double medianRun = percentile(times, 0.5);
    const double medianStation = percentile(perStation, 0.5);
    // A plain run of a size: the median run, or the median time a station times its
    // stations where that is longer.
    double worst = 0.0;
    const TimedRun* worstRun = nullptr;
    for (const TimedRun& r : runs) {
        const double plain = std::max(medianRun, medianStation * r.stations);
        if (plain > 0.0 && r.seconds / plain > worst) {
            worst = r.seconds / plain;
            worstRun = &r;
        }
    }
    std::printf("%s times: median run %.4f s, median a station %.3f ms, 90th percentile %.4f s, 99th %.4f s, "
                "longest %.3f s; worst run over a plain run of its size %.1f",
                label.c_str(), medianRun, 1e3 * medianStation, percentile(times, 0.9), percentile(times, 0.99),
                times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()), worst);
    if (worstRun)
        std::printf(" (%s, %u stations, %.3f s)", worstRun->name.c_str(), worstRun->stations, worstRun->seconds);
    std::printf("\n");
    if (!stops.empty())
        std::printf("%s aborted at the cap: %zu, stopped after the abort in %.3f s at most (median %.3f s)\n",
                    label.c_str(), stops.size(), *std::max_element(stops.begin(), stops.end()), percentile(stops, 0.5));
}

} // namespace sweep_figures
