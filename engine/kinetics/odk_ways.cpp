// Kinetic nozzle flow: the ways of running (ODK::WAYS) tried in turn until one gives a
// result, and the judgement of each run's stations as one flow.
#include <algorithm>
#include <vector>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/flow/station_flow.h"
#include "engine/kinetics/odk.h"
#include "engine/kinetics/odk_internal.h"

using odk_internal::aborted;

void ODK::calculateIAC()
{
    // The ways of running (WAYS) tried in turn until one gives a result; a later way is
    // taken only where the earlier ones give none.
    // In a first round each way has settings.firstRoundPasses to settle; a way that has
    // not, one whose near-throat points stall at their limit (NearThroatProgress), or
    // the first way once its corrections keep missing what they correct
    // (CorrectionTrend), is set aside for the later ones, and only where none of them
    // gives a result are the ways set aside run again in a second round, to the end (a
    // run is deterministic: it retraces its first passes and goes on). The codes of
    // every failed attempt stay raised should all fail: each describes how the run
    // failed.
    passesDone.store(0, std::memory_order_relaxed);
    rhsEvaluations = 0;
    attemptsMade = 0;
    rocket->odkWay = OdkWay::None;
    const Settings chosen = settings;
    WayAttempts ways;
    ways.odkBefore = flagsODK.load(std::memory_order_relaxed);
    ways.odeBefore = flagsODE.load(std::memory_order_relaxed);
    ways.spBefore = flagsSP.load(std::memory_order_relaxed);
    ways.flatThroat = nozzleSupported() && plateauEnd() > rocket->throatIndex;
    runWays(ways, std::min(settings.firstRoundPasses, MAX_ITER_GLOBAL));
    if (stillFailed() && !ways.setAside.empty())
        runWays(ways, 0);
    settings = chosen;
    if (failed && (ways.odkFailed || ways.odeFailed)) {
        raiseFlag(flagsODK, ways.odkFailed);
        raiseFlag(flagsODE, ways.odeFailed & ~code::ODE10);
    }
    // Last, so that no flow the ways take on the stations given changes.
    if (finerStationsApply())
        runOnFinerStations(ways);
}

bool ODK::stillFailed() const
{
    return failed && !aborted();
}

void ODK::runWays(WayAttempts& ways, uint32_t passBudget)
{
    // The first way whose condition holds is tried whatever the last round left; each
    // later one only while no way has given a result.
    bool triedOne = false;
    unsigned plainPromoted = 0;
    for (const Way& way : WAYS) {
        if (triedOne && !stillFailed())
            break;
        if (!wayApplies(way, ways, plainPromoted))
            continue;
        attemptWay(ways, way, passBudget);
        triedOne = true;
        if (way.id == OdkWay::Plain)
            plainPromoted = wayRun.promotedStations;
    }
}

bool ODK::wayApplies(const Way& way, const WayAttempts& ways, unsigned plainPromoted) const
{
    switch (way.triedWhere) {
    case WayCondition::FlatThroat: return ways.flatThroat;
    case WayCondition::Always: return true;
    case WayCondition::NoPlateau: return !ways.flatThroat;
    case WayCondition::PlainPromoted: return plainPromoted > 0;
    case WayCondition::IntegrationStopped:
        return ((flagsODK.load(std::memory_order_relaxed) | ways.odkFailed) & code::ODK01) != 0;
    case WayCondition::SubsonicPastSonicStation: return ways.subsonicPastSonicStation;
    }
    return false;
}

void ODK::attemptWay(WayAttempts& ways, const Way& way, uint32_t passBudget)
{
    // A way that ran to its end failed (it would have ended the round otherwise) and
    // fails again: its codes are kept, and what it promoted decides the next way as it
    // did the first time.
    for (const WayAttempts::Ended& ended : ways.ended) {
        if (ended.way == way.id) {
            wayRun.promotedStations = ended.promotedStations;
            failed = true;
            return;
        }
    }
    if (passBudget == 0 && spentWithoutProgress(ways, way))
        return;
    // The previous attempt's codes: kept when it failed, dropped when it was set aside
    // (its second-round run raises them again).
    if (attemptsMade > 0) {
        if (!wayRun.setAside) {
            ways.odkFailed |= flagsODK.load(std::memory_order_relaxed);
            ways.odeFailed |= flagsODE.load(std::memory_order_relaxed);
        }
        flagsODK.store(ways.odkBefore, std::memory_order_relaxed);
        flagsODE.store(ways.odeBefore, std::memory_order_relaxed);
    }
    ++attemptsMade;
    settings.plateauThroat = way.throat == ThroatPassage::Flat || way.throat == ThroatPassage::ChokingPoint
            || (way.throat == ThroatPassage::AsTheNozzle && ways.flatThroat);
    settings.chokingPoint = way.throat == ThroatPassage::ChokingPoint;
    settings.judgeInterpolatedStations = way.interpolatedStations == InterpolatedStations::Judged;
    settings.guardedArea = way.areaBetweenStations == AreaBetweenStations::Guarded;
    settings.passBudget = passBudget;
    settings.setAsideFailingCorrections = passBudget != 0 && attemptsMade == 1;
    wayRun.setAside = false;
    wayRun.setAsideWithoutProgress = false;
    runAndJudge();
    ways.subsonicPastSonicStation = ways.subsonicPastSonicStation || subsonicPastSonicStation();
    if (wayRun.setAside)
        ways.setAside.push_back(way.id);
    else
        ways.ended.push_back({way.id, wayRun.promotedStations});
    if (wayRun.setAside && wayRun.setAsideWithoutProgress)
        ways.setAsideWithoutProgress.push_back(way.id);
    if (passBudget == 0 && stillFailed())
        ways.secondRoundFailed = true;
    if (!wayRun.setAside && !failed && !aborted())
        rocket->odkWay = way.id;
}

bool ODK::spentWithoutProgress(const WayAttempts& ways, const Way& way) const
{
    // Run again without a budget, a way set aside in the first round because its
    // near-throat points stalled or its corrections kept missing (not at its pass
    // budget, still going) retraces that round and takes its final pass at its next
    // stalled round (stalledBeyondFirstRound). Once a way run again so has failed, the
    // run's ways are spent: on 200 random tab nozzles one result came from a way run
    // again, the first one run again (14,907 stations), none from a later one, and such
    // a later run after a failed one took 43 % of the time of the slowest failure (2,322
    // stations: 18.2 s, 10.4 s without it; the same ODE10).
    return ways.secondRoundFailed
            && std::find(ways.setAsideWithoutProgress.begin(), ways.setAsideWithoutProgress.end(), way.id)
            != ways.setAsideWithoutProgress.end();
}

void ODK::runAndJudge()
{
    rocket->flowFault = {};
    wayRun.promotedStations = 0;
    const bool completed = runKinetic();
    // A run without its final pass, or with a critical code, has no results to show;
    // an aborted run is the caller's to discard and is no failure of its own.
    const bool critical = flagRaised(flagsODK, code::criticalKineticCodes);
    failed = critical || (!completed && !aborted());
    if (completed && !failed)
        failed = !judgedAsOneFlow();
}

bool ODK::judgedAsOneFlow()
{
    // A finite-rate flow's sonic point lies near, not at, the throat station, and its
    // entropy grows as it reacts: its stations are judged by their mass flow, and a
    // failure names the station that misses it most.
    FlowRules rules;
    rules.isentropic = false;
    rules.nameWorstMassFlow = true;
    const StationFlowFault fault = judgeStationFlow(*rocket, rules);
    if (fault.any())
        recordFlowFault(*rocket, fault);
    return !fault.any();
}
