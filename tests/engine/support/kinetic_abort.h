#pragma once
// The user's abort of a kinetic run as the calculation tab asks for it: the run goes on a
// thread of its own, and once it has made a given number of passes the abort byte is set
// from this one.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/flags.h"
#include "engine/kinetics/odk.h"
#include "worker_run.h"

namespace kinetic_abort {

struct AbortedRun {
    bool reached = false; // the run made the passes, or ended, within ten minutes
    bool endedBefore = false; // it ended by itself before the abort was asked
    bool stopped = false; // it ended within two minutes of the abort
    double latency = 0.0; // s from the abort to the run's end
};

// odk.calculateIAC() on a thread, aborted once it has made `passes` passes; the abort
// byte is cleared again once the run has ended.
inline AbortedRun abortAfter(ODK& odk, uint32_t passes)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> ended{false};
    std::atomic<Clock::rep> endedAt{0};
    std::thread worker([&] {
        odk.calculateIAC();
        endedAt = Clock::now().time_since_epoch().count();
        ended = true;
    });
    AbortedRun run;
    // Bounded: a run that ends before the moment (or stalls) leaves the wait.
    run.reached = worker_run::waitFor([&] { return odk.passesDone.load() >= passes || ended.load(); }, 600000);
    run.endedBefore = ended.load();
    const Clock::rep asked = Clock::now().time_since_epoch().count();
    abortFlag = 1;
    run.stopped = worker_run::waitFor([&] { return ended.load(); }, 120000);
    worker.join();
    abortFlag = 0;
    run.latency = std::chrono::duration<double>(Clock::duration(endedAt.load() - asked)).count();
    return run;
}

} // namespace kinetic_abort
