// Kinetic nozzle flow: the ways run again on finer stations where every way fails on
// the stations given, and the flow read back at those stations (see ODK::FinerStations).
#include <vector>

#include "core/flags.h"
#include "engine/kinetics/odk.h"
#include "engine/kinetics/odk_internal.h"

using odk_internal::aborted;

bool ODK::finerStationsApply() const
{
    // Only an integration that stopped between stations (ODK01) can have found them too
    // far apart; a flow that integrates through them and misses the mass rule (a bump
    // after the throat) finds no more room on finer ones.
    const std::size_t n = rocket->stationCount;
    return settings.finerStations == FinerStations::TriedLast && stillFailed() && flagRaised(flagsODK, code::ODK01)
            && nozzleSupported() && (n - 1) * FINER_STATION_SPLIT + 1 <= FINER_STATIONS_MOST;
}

void ODK::runOnFinerStations(const WayAttempts& ways)
{
    // The codes the ways left on the stations given, should the finer run fail too; the
    // finer run starts from the codes raised before the ways.
    const uint32_t odkFailed = flagsODK.load(std::memory_order_relaxed);
    const uint32_t odeFailed = flagsODE.load(std::memory_order_relaxed);
    const uint32_t spFailed = flagsSP.load(std::memory_order_relaxed);
    flagsODK.store(ways.odkBefore, std::memory_order_relaxed);
    flagsODE.store(ways.odeBefore, std::memory_order_relaxed);
    flagsSP.store(ways.spBefore, std::memory_order_relaxed);

    const std::shared_ptr<RocketVariables> finer = finerStationRecord();
    ODK run(mixture, finer, transport, heatTransfer);
    run.settings = settings;
    run.settings.finerStations = FinerStations::NotTried;
    run.finerStationsOf = this;
    run.calculateIAC();
    attemptsMade += run.attemptsMade;
    rhsEvaluations += run.rhsEvaluations;
    if (aborted()) {
        // An abort is no failure: the run ends with what the finer run raised before it.
        failed = run.failed;
        return;
    }
    if (!run.failed && finer->odkWay != OdkWay::None) {
        readFinerStations(*finer);
        rocket->flowFault = {};
        if (judgedAsOneFlow()) {
            failed = false;
            rocket->odkWay = OdkWay::FinerStations;
            return;
        }
    }
    flagsODK.store(odkFailed, std::memory_order_relaxed);
    flagsODE.store(odeFailed, std::memory_order_relaxed);
    flagsSP.store(spFailed, std::memory_order_relaxed);
    rocket->odkWay = OdkWay::None;
}

std::shared_ptr<RocketVariables> ODK::finerStationRecord() const
{
    const RocketVariables& rv = *rocket;
    auto finer = std::make_shared<RocketVariables>(rv);
    const std::size_t n = rv.stationCount;
    finer->x.assign(1, rv.x[0]);
    finer->area.assign(1, rv.area[0]);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        for (unsigned j = 1; j < FINER_STATION_SPLIT; ++j) {
            const double x = rv.x[k] + (rv.x[k + 1] - rv.x[k]) * j / FINER_STATION_SPLIT;
            double slope = 0.0;
            finer->x.push_back(x);
            finer->area.push_back(odk_internal::shapePreservingCubic(rv.area, rv.x, k, x, slope));
        }
        finer->x.push_back(rv.x[k + 1]);
        finer->area.push_back(rv.area[k + 1]);
    }
    finer->stationCount = static_cast<uint32_t>(finer->x.size());
    finer->throatIndex = rv.throatIndex * FINER_STATION_SPLIT;
    finer->frozenIndex = rv.frozenIndex < rv.stationCount ? rv.frozenIndex * FINER_STATION_SPLIT : finer->stationCount;
    // The run sizes its results to its own stations.
    for (std::vector<double> RocketVariables::*v : RocketVariables::stationResults())
        ((*finer).*v).clear();
    finer->moleFractions.clear();
    return finer;
}

void ODK::readFinerStations(const RocketVariables& finer)
{
    RocketVariables& rv = *rocket;
    // What the record's own stations are and what was drawn from them stay; everything
    // the run wrote (chamber, species, station results) is the finer run's.
    std::vector<double> x = std::move(rv.x), area = std::move(rv.area);
    std::vector<double> scale = std::move(rv.stationScale), scaleSlope = std::move(rv.stationScaleSlope);
    const uint32_t n = rv.stationCount, throat = rv.throatIndex, frozen = rv.frozenIndex;
    const uint32_t convergentSwitch = rv.convergentSwitchIndex, divergentSwitch = rv.divergentSwitchIndex;
    rv = finer;
    rv.x = std::move(x);
    rv.area = std::move(area);
    rv.stationCount = n;
    rv.throatIndex = throat;
    rv.frozenIndex = frozen;
    rv.convergentSwitchIndex = convergentSwitch;
    rv.divergentSwitchIndex = divergentSwitch;
    auto given = [n](const std::vector<double>& values) {
        std::vector<double> read(n, 0.0);
        for (std::size_t k = 0; k < n && k * FINER_STATION_SPLIT < values.size(); ++k)
            read[k] = values[k * FINER_STATION_SPLIT];
        return read;
    };
    for (std::vector<double> RocketVariables::*v : RocketVariables::stationResults())
        rv.*v = given(finer.*v);
    for (std::vector<double>& row : rv.moleFractions)
        row = given(row);
    rv.stationScale = std::move(scale);
    rv.stationScaleSlope = std::move(scaleSlope);
}
