// Kinetic nozzle flow: the global iteration of one run (its equilibrium start, passes
// and the stages of corrections after each) up to its final pass.
//
// The scheme. The run starts from the equilibrium flow through the same stations, whose
// pressures become the given pressure curve of the throat region (between the two switch
// stations) and whose throat gives the first mass flow. Each pass integrates the flow
// with the area given up to the convergent switch station, with the pressure given (the
// area the outcome) through the throat region, and with the area given again past the
// divergent switch station. After a pass, three stages in turn correct what it missed,
// and each correction sends the run into another pass: the mass flow, scaled so that the
// smallest area the flow reached is the throat's; the given pressure of each corrected
// near-throat station, from the miss of its own area, on the branch its flow is on
// (subsonic before the sonic station, supersonic after it), with the sensitivity its own
// last step measured where that step left the miss crawling or swinging (and, once a
// round of these corrections has gone on, of the subsonic stations within their
// tolerance but past half of it, whose misses drift together as the throat moves); the
// throat, whose pressure is moved until the flow reaches its smallest area there.
// Stations whose pressure lies within a small step of a corrected neighbour's are
// interpolated between the corrected ones (their areas cannot tell their pressures
// apart), but are still judged against their own area and corrected from it where the
// curve misses them. The sonic station is the throat, or on a flat throat the last
// station of the plateau: the flow stays subsonic along it and turns sonic past its end,
// so the plateau's stations are corrected as subsonic and the mass flow is set by the
// smallest area between that station and the next; their areas hardly tell their
// pressures, so a step found for one of them carries on to the plateau stations after it
// that meet their areas, and where the curve there reads the pressures past the
// divergent switch station, those follow the switch station's until the final pass, not
// the last pass's flow. Where the throat region's last interval starts past the sonic
// point and the wall grows by more than 40 % across it, two station pressures say
// nothing of the path between them: its given pressure follows the wall (the frozen
// isentrope's at the wall's area, shifted to meet both stations). When the stages have
// nothing left to correct, a final pass writes the results; calculateIAC tries its other
// ways of running only where a run gives no result or has not settled within its first
// round's passes (a cycle it would not leave), or where the first way's corrections keep
// missing what they correct.
#include <cmath>
#include <vector>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/kinetics/odk.h"
#include "engine/kinetics/odk_internal.h"

namespace {
// Frees the integrator on every way out of the run that did not close it already.
struct IntegratorGuard {
    OdkIntegrator& integrator;
    ~IntegratorGuard() { integrator.release(); }
};
} // namespace

using odk_internal::aborted;

bool ODK::startFromEquilibrium()
{
    RocketVariables& rv = *rocket;
    // 1. Equilibrium start: chamber, the given pressure curve and the first guesses.
    const uint32_t spBefore = flagsSP.load(std::memory_order_relaxed);
    const uint32_t lBefore = flagsL.load(std::memory_order_relaxed);
    {
        ODE start(false, mixture, rocket, transport, heatTransfer);
        start.sweepStopsAtAbort = true;
        start.calculateIAC();
        if (start.failed)
            return false;
    }
    const uint32_t spNew = flagsSP.load(std::memory_order_relaxed) & ~spBefore;
    const uint32_t lNew = flagsL.load(std::memory_order_relaxed) & ~lBefore;
    if ((spNew & code::SP10) || (lNew & code::L01))
        return false;
    for (unsigned k = 0; k < rv.stationCount; ++k) {
        if (!std::isfinite(rv.p[k]) || !(rv.p[k] > 0.0) || !std::isfinite(rv.u[k]) || !std::isfinite(rv.rho[k]))
            return false;
    }

    // 2. Equilibrium at the first station.
    if (!mixture->solveEquilibrium(rv.T[0], rv.p[0], false))
        return false;
    equilibriumStart.lnPressureRatio = std::log(rv.chamberPressure / rv.p[rv.throatIndex]);
    return true;
}

bool ODK::setUpIntegrator()
{
    // 3. Integrator, its initial state filled from the equilibrium start.
    const std::size_t N = mixture->nSpecies;
    if (!integrator.create(static_cast<sunindextype>(N + 4))) {
        raiseFlag(flagsODK, code::ODK00);
        return false;
    }
    loadInitialState();
    areaGiven = true;
    const CVLsJacFn jacobian = settings.jacobian == OdkJacobian::Analytic ? odkJacobian : nullptr;
    if (!integrator.initialise(odkRightHandSide, jacobian, rocket->x[0], REL_TOL, ABS_TOL)
        || CVodeSetUserData(integrator.memory(), &userData) != CV_SUCCESS) {
        raiseFlag(flagsODK, code::ODK00);
        return false;
    }
    return true;
}

void ODK::startIteration()
{
    // 4. The mass flow of the equilibrium throat.
    const RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    targetMassFlow = rv.u[t] * rv.rho[t] * rv.area[t];
    rounds.throatIterations = 0;
    rounds.massFlowIterations = 0;
    rounds.pointIterations = 0;
    rounds.pointProgress.startRound();
    rounds.stationResponse.reset(rocket->stationCount);
    sonicStation = settings.plateauThroat ? plateauEnd() : t;
    chooseCorrectedStations();
    areaIntervalVerdicts.clear();
    chooseWallFollowingInterval();
}

bool ODK::massFlowStage()
{
    // With the pressures given, the computed area is proportional to the mass flow, so
    // the smallest one is scaled onto the throat. (A step that weights the area's miss
    // by a relevance factor, the obvious form, overshoots once the smallest area misses
    // the throat by more than about a percent, and a nearly frozen flow then ends in a
    // failed integration.)
    const double At = rocket->area[rocket->throatIndex];
    if (rounds.massFlowIterations >= MAX_ITER_MF_ODK) {
        raiseFlag(flagsODK, code::ODK08);
        rounds.massFlowIterations = 0;
        return false;
    }
    targetMassFlow *= At / rocket->odkMinArea;
    if (std::fabs(rocket->odkMinArea - At) / At > MF_TOL_ODK) {
        ++rounds.massFlowIterations;
        return true;
    }
    rounds.massFlowIterations = 0;
    return false;
}

bool ODK::nearThroatStage(std::vector<double>& corrections)
{
    if (rounds.pointIterations >= MAX_ITER_POINTS_ODK) {
        raiseFlag(flagsODK, code::ODK07);
        rounds.pointsStalled = rounds.pointProgress.stalled();
        return false;
    }
    if (!nearThroatCorrections(corrections))
        return false;
    rounds.pointProgress.record(rounds.largestPointMiss);
    ++rounds.pointIterations;
    if (!settings.plateauThroat)
        throatPressureCorrection();
    return true;
}

bool ODK::throatStage()
{
    // The area reached at the throat (relative to the smallest one, as the near-throat
    // points), then the position of the smallest area; true when the iteration is done.
    rounds.pointIterations = 0;
    rounds.pointProgress.startRound();
    if (!settings.plateauThroat && std::fabs(computedArea[sonicStation] / rocket->odkMinArea - 1.0) > THROAT_TOL_ODK) {
        sonicPressureCorrection();
        return false;
    }
    if (throatPositionAccepted())
        return true;
    if (rounds.throatIterations >= MAX_ITER_THROAT_ODK) {
        // The flow still reaches its smallest area, its sonic point, beside the throat
        // station: the run keeps its results, but the throat station's state is not the
        // sonic one, and the user is told.
        rounds.throatIterations = 0;
        raiseFlag(flagsODK, code::ODK06);
        return true;
    }
    // Scaling the mass flow (the obvious step) cannot move the smallest area; the
    // throat pressure can.
    sonicPressureCorrection();
    ++rounds.throatIterations;
    return false;
}

void ODK::settleSwitchStation(double correction)
{
    // The switch station's area mismatch is carried into the whole divergent part
    // (segment 3 starts there with the nozzle's area, so its mass flux is off by as
    // much), and the half steps leave it just inside the tolerance, always on one side:
    // the last correction found for it is taken whole before the final pass. One within
    // a tenth of the tolerance is left alone (the integration's own noise).
    if (!(std::fabs(correction) > 0.1 * POINT_TOL_ODK))
        return;
    const unsigned s2 = rocket->divergentSwitchIndex;
    const double before = rocket->p[s2];
    correctPressure(s2, 2.0 * correction);
    followSwitchStation(before);
    interpolatePressures();
}

bool ODK::iterate()
{
    // 5.-7. Iteration passes and their corrections: the mass flow first, then the given
    // pressures near the throat, then the throat; each stage that corrects something
    // sends the run into the next pass.
    if (MAX_ITER_GLOBAL == 0) {
        raiseFlag(flagsODK, code::ODK05);
        return true;
    }
    std::vector<double> corrections; // of the near-throat points in the last pass
    CorrectionTrend trend;
    for (uint32_t g = 0;;) {
        if (aborted())
            return false;
        if (integrationPass(false) == PassEnd::Stopped)
            return false;
        passesDone.fetch_add(1, std::memory_order_relaxed);
        if (finerStationsOf)
            finerStationsOf->passesDone.fetch_add(1, std::memory_order_relaxed);
        if (settings.chokingPoint)
            locateChokingPoint();
        else if (settings.plateauThroat)
            locateSonicPassage();
        corrections.clear();
        rounds.pointsStalled = false;
        const double throatArea = rocket->area[rocket->throatIndex];
        trend.record(std::fabs(rocket->odkMinArea / throatArea - 1.0),
                     std::fabs(computedArea[sonicStation] / rocket->odkMinArea - 1.0));
        const bool massFlowCorrected = massFlowStage();
        const bool nearThroatCorrected = !massFlowCorrected && nearThroatStage(corrections);
        const bool finished = !massFlowCorrected && !nearThroatCorrected && throatStage();
        rounds.stationResponse.valid = nearThroatCorrected;
        // The near-throat stage moves the throat pressure only off a flat throat.
        trend.corrected = massFlowCorrected                      ? CorrectionTrend::Stage::MassFlow
                : nearThroatCorrected && !settings.plateauThroat ? CorrectionTrend::Stage::Throat
                                                                 : CorrectionTrend::Stage::None;
        if (!finished) {
            interpolatePressures();
        } else if (!corrections.empty()) {
            settleSwitchStation(corrections[rocket->divergentSwitchIndex]);
        }
        if (finished) {
            if (g >= MAX_ITER_GLOBAL)
                raiseFlag(flagsODK, code::ODK05);
            return true;
        }
        ++g;
        if (g >= MAX_ITER_GLOBAL) {
            raiseFlag(flagsODK, code::ODK05);
            return true;
        }
        if (stalledBeyondFirstRound(g))
            return true;
        if ((settings.passBudget != 0 && g >= settings.passBudget)
            || (settings.setAsideFailingCorrections && trend.failed())
            || (settings.passBudget != 0 && rounds.pointsStalled)) {
            wayRun.setAside = true;
            wayRun.setAsideWithoutProgress = g < settings.passBudget;
            return false;
        }
    }
}

bool ODK::stalledBeyondFirstRound(uint32_t passes) const
{
    // Run again without a budget, a way retraces its first round and goes on. Past that
    // round, a round of its near-throat points that ends stalled (NearThroatProgress)
    // shows the way making no measured progress: on the tab's nozzles whose second
    // round ran to MAX_ITER_GLOBAL, the largest miss of the points stayed between 200
    // and 1,500 times their tolerance round after round (ten rounds of 40 passes), and
    // the final pass after them failed. Such a way takes its final pass there, as it
    // would at MAX_ITER_GLOBAL (ODK07 is raised): its flow is judged as it stands.
    return settings.passBudget == 0 && rounds.pointsStalled && passes >= settings.firstRoundPasses;
}

bool ODK::runKinetic()
{
    IntegratorGuard guard{integrator};

    // A nozzle the iteration cannot handle is refused before any work.
    if (!nozzleSupported()) {
        raiseFlag(flagsODK, code::ODK00);
        return false;
    }
    if (!startFromEquilibrium() || !setUpIntegrator())
        return false;
    startIteration();
    if (!iterate())
        return false;

    // 8. Final pass: the results.
    if (aborted())
        return false;
    if (integrationPass(true) == PassEnd::Stopped)
        return false;
    closeSolver(0);
    return true;
}
