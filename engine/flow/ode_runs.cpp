// The runs at a given pressure: the infinite-area combustor at a chamber pressure and the
// finite-area combustor at an injector pressure (with its momentum balance at the nozzle
// entry), both with the balance of a flow that freezes ahead of the throat and ending
// with the common sweep of the nozzle stations; the finite-area grain run, which is not
// offered; and the warm-started chamber solve of the grain burn and the sizings. The
// grain burn is in grain_burn.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/flags.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/flow/saved_station.h"

// Stations, areas and throat that a run can work on.
bool ODE::usableNozzle() const
{
    const RocketVariables& rv = *rocket;
    if (rv.stationCount < 2 || rv.x.size() < rv.stationCount || rv.area.size() < rv.stationCount
        || rv.throatIndex >= rv.stationCount || rv.T.size() < rv.stationCount)
        return false;
    for (uint32_t j = 0; j < rv.stationCount; ++j) {
        if (!(rv.area[j] > 0.0) || !std::isfinite(rv.area[j]))
            return false;
    }
    return true;
}

bool ODE::startRun()
{
    rocket->flowFault = {};
    failedStation = -1;
    sonicSoundSpeed = std::numeric_limits<double>::quiet_NaN();
    throatPhaseChange.reset();
    // A contour the run cannot use is refused with the nozzle code before any work:
    // besides missing stations or areas, one whose throat is not its narrowest station
    // (downstream stations narrower than the throat would carry part of its flow only).
    failed = !usableNozzle() || !throatIsNarrowest(*rocket);
    if (failed)
        raiseFlag(flagsL, code::L08);
    return !failed;
}

namespace {

bool finiteStation(const RocketVariables& rv, unsigned k)
{
    return std::isfinite(rv.p[k]) && std::isfinite(rv.T[k]) && std::isfinite(rv.u[k]) && std::isfinite(rv.rho[k])
            && std::isfinite(rv.soundSpeed[k]);
}

// The next solve of station k starts from the chamber temperature: solveStation starts
// a station from its upstream neighbour's temperature, the first station from its own.
void startFromChamberTemperature(RocketVariables& rv, unsigned k)
{
    rv.T[k > 0 ? k - 1 : 0] = rv.chamberT;
}

// Runs `solve`, a solve of the freezing station, at the enthalpy of the stations ahead of
// the throat: a finite-area run holds the injector's enthalpy for its throat, and those
// stations take the stagnation enthalpy at the nozzle entry.
template <class Solve>
bool atStagnationEnthalpy(RocketVariables& rv, bool finiteArea, Solve solve)
{
    if (finiteArea)
        rv.chamberH = rv.stagnationH;
    const bool solved = solve();
    if (finiteArea)
        rv.chamberH = rv.injectorH;
    return solved;
}

} // namespace

bool ODE::abortRequested() const
{
    return listensToAbort && abortFlag.load(std::memory_order_relaxed) != 0;
}

bool ODE::solveUpstreamStation(unsigned j, FreezingStation freezing)
{
    if (j == frozenIndex && freezing == FreezingStation::Held)
        return stateAtPressure(j, false);
    return solveStation(j, false);
}

bool ODE::stationSweep(FreezingStation freezing)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned e = rv.stationCount - 1;
    const unsigned f = std::min<unsigned>(frozenIndex, e);
    // Seed the first station actually solved; a contour that starts at its throat keeps
    // the throat temperature there.
    if (t != 0)
        rv.T[0] = rv.chamberT;
    const auto stopped = [this] { return sweepStopsAtAbort && abortRequested(); };
    for (unsigned j = 0; j <= f; ++j) {
        if (j == t)
            continue;
        if (stopped())
            return false;
        if (!solveUpstreamStation(j, freezing)) {
            noteStationFailure(j);
            failed = true;
        }
        if (writeOutputs)
            stationOutputs(j, false);
    }
    // The throat was solved (and its outputs written) before this sweep; the
    // composition the frozen stations carry comes from a solve here, which converges to
    // one a hair apart. The throat takes that composition, so that every station from
    // the freezing point on shows the same one.
    if (f <= t) {
        if (!stateAtPressure(t, f < t))
            return false;
        if (writeOutputs)
            stationOutputs(t, f < t);
    }
    for (unsigned j = f + 1; j <= e; ++j) {
        if (j == t)
            continue;
        if (stopped())
            return false;
        solveStation(j, true);
        if (writeOutputs)
            stationOutputs(j, true);
    }
    return true;
}

bool ODE::frozenThroatProcedure(bool finiteArea)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned f = frozenIndex;
    bool solved = true; // every solve of the freezing station found its equilibrium
    auto solveFreezingStation
            = [&] { solved = atStagnationEnthalpy(rv, finiteArea, [&] { return solveStation(f, false); }) && solved; };
    startFromChamberTemperature(rv, f);
    solveFreezingStation();
    for (uint32_t pass = 0; pass < MAX_ITER_FROZEN_THROAT; ++pass) {
        throatIteration(true);
        lnPressureRatio = std::log(rv.chamberPressure / rv.p[t]);
        solveFreezingStation();
        if (solveThroat(true))
            return solved;
    }
    raiseFlag(flagsODE, code::ODE03);
    return false;
}

// The frozen-throat balance as an equation in y = ln(pc/p_f), the freezing station in
// equilibrium at y:
//   F(y) = ln(G*(y)/G(y)) - ln(A_f/A_t),
// G(y) = rho u of the station, G*(y) the sonic flux of the flow frozen there (the frozen
// throat iteration). Along the subsonic branch G rises and G* falls toward the
// equilibrium throat y_t, so F falls. Where the station carries the equilibrium throat's
// flow F > 0 (freezing raises the sonic flux: the frozen sound speed is the higher one),
// and the root lies between that pressure and the throat's; regula falsi in its Illinois
// form finds it (Dowell and Jarratt, BIT 11 (1971) 168-174).
ODE::FreezingStation ODE::frozenThroatBalance(bool finiteArea)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned f = frozenIndex;
    const double pc = rv.chamberPressure;
    const double logAreaRatio = std::log(rv.area[f] / rv.area[t]);
    const SavedStation equilibriumThroat = saveStation(rv, t);
    const double throatY = std::log(pc / equilibriumThroat.p);
    // F(y) with the freezing station in equilibrium at y and the throat at the sonic
    // point of the flow frozen there; false when the equilibrium fails.
    double F = 0.0;
    auto balance = [&](double y) {
        rv.p[f] = pc / std::exp(y);
        if (!atStagnationEnthalpy(rv, finiteArea, [&] { return stateAtPressure(f, false); }))
            return false;
        const double stationFlux = rv.rho[f] * rv.u[f];
        rv.p[t] = equilibriumThroat.p;
        rv.T[t] = equilibriumThroat.T;
        throatIteration(true);
        F = std::log(rv.rho[t] * rv.u[t] / stationFlux) - logAreaRatio;
        return std::isfinite(F);
    };
    rv.T[f] = equilibriumThroat.T;
    if (!balance(throatY))
        return FreezingStation::Failed;
    if (F >= 0.0) {
        // No state ahead of the throat lets the frozen flow choke there: the equilibrium
        // flow reaches its sonic state (the equilibrium throat's) at the freezing station,
        // which passes rho* u* A_f, and the frozen flow stays subsonic through the throat,
        // as it does when it freezes at the throat. This joins the balance at its edge
        // (the frozen throat sonic) and freezing at the throat as A_f tends to A_t.
        const double flux = rv.rho[f] * rv.u[f] * std::exp(logAreaRatio);
        const double sonicY = std::log(pc / rv.p[t]);
        double yLo = throatY, yHi = sonicY;
        auto throatFluxError = [&](double y) {
            rv.p[t] = pc / std::exp(y);
            stateAtPressure(t, true);
            return std::log(rv.rho[t] * rv.u[t] / flux);
        };
        // The frozen flux rises from rho* u* at the equilibrium throat's pressure to its
        // largest at the frozen sonic point: bisection between them keeps the subsonic
        // root. A station as narrow as the throat takes its equilibrium pressure; at the
        // edge the root is the sonic point.
        const double fLo = throatFluxError(yLo), fHi = throatFluxError(yHi);
        if (!(fLo < 0.0)) {
            throatFluxError(yLo);
        } else if (fHi > 0.0) {
            // (100 halvings narrow any bracket by 2^100)
            for (uint32_t pass = 0; pass < 100 && yHi - yLo > CONV_COND * CONV_COND; ++pass) {
                const double y = 0.5 * (yLo + yHi);
                (throatFluxError(y) < 0.0 ? yLo : yHi) = y;
            }
            throatFluxError(0.5 * (yLo + yHi));
        }
        lnPressureRatio = std::log(pc / rv.p[t]);
        sonicAtFreezingStation = true;
        return FreezingStation::Held;
    }
    double yHi = throatY, fHi = F;

    // The other end: the station carrying the equilibrium throat's flow, or, should
    // freezing there not raise the sonic flux, a pressure nearer the chamber's.
    restoreStation(rv, t, equilibriumThroat);
    lnPressureRatio = throatY;
    startFromChamberTemperature(rv, f);
    if (!atStagnationEnthalpy(rv, finiteArea, [&] { return solveStation(f, false); }))
        return FreezingStation::Failed;
    double yLo = std::log(pc / rv.p[f]);
    if (!(yLo < yHi))
        yLo = 0.5 * yHi;
    if (!balance(yLo))
        return FreezingStation::Failed;
    for (int halving = 0; !(F > 0.0) && halving < 100; ++halving) {
        yLo *= 0.5;
        if (!balance(yLo))
            return FreezingStation::Failed;
    }
    double fLo = F;
    if (fLo > 0.0) {
        int kept = 0; // the end the last step kept: 1 the low one, -1 the high one
        for (uint32_t pass = 0; pass < MAX_ITER_FROZEN_THROAT; ++pass) {
            const double y = (yLo * fHi - yHi * fLo) / (fHi - fLo);
            if (!balance(y))
                return FreezingStation::Failed;
            if (std::fabs(F) <= CONV_COND * CONV_COND || yHi - yLo <= CONV_COND * CONV_COND) {
                lnPressureRatio = std::log(pc / rv.p[t]);
                return FreezingStation::Held;
            }
            if (F > 0.0) {
                yLo = y;
                fLo = F;
                if (kept == 1)
                    fHi *= 0.5;
                kept = 1;
            } else {
                yHi = y;
                fHi = F;
                if (kept == -1)
                    fLo *= 0.5;
                kept = -1;
            }
        }
    }
    raiseFlag(flagsODE, code::ODE03);
    lnPressureRatio = std::log(pc / rv.p[t]);
    return FreezingStation::Solve;
}

ODE::FreezingStation ODE::throatAndFreezing(bool finiteArea)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    sonicAtFreezingStation = false;
    if (!throatIteration(false))
        return FreezingStation::Failed;
    lnPressureRatio = std::log(rv.chamberPressure / rv.p[t]);
    if (frozenIndex >= t)
        return FreezingStation::Solve;
    // The procedure settles wherever the freezing station lies well ahead of the throat.
    // Close to it its fixed point asks the station for a flux above the station's
    // equilibrium maximum, and the station solves run off: the balance is then solved
    // again by bracketing, without the codes of the attempt.
    const SavedStation equilibriumThroat = saveStation(rv, t);
    const uint32_t odeBefore = flagsODE.load();
    const uint32_t spBefore = flagsSP.load();
    const bool settled = frozenThroatProcedure(finiteArea);
    const uint32_t raised = flagsODE.load() & ~odeBefore & (code::ODE00 | code::ODE01 | code::ODE02 | code::ODE03);
    if (settled && raised == 0 && finiteStation(rv, t) && finiteStation(rv, frozenIndex))
        return FreezingStation::Solve;
    clearFlag(flagsODE, raised);
    clearRaisedSince(flagsSP, spBefore);
    restoreStation(rv, t, equilibriumThroat);
    lnPressureRatio = std::log(rv.chamberPressure / rv.p[t]);
    if (!stateAtPressure(t, false))
        return FreezingStation::Failed;
    return frozenThroatBalance(finiteArea);
}

void ODE::calculateIAC()
{
    if (!startRun())
        return;
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    const unsigned t = rv.throatIndex;
    const double pc = rv.chamberPressure;
    m.reset();
    if (!m.solveEquilibrium(rv.chamberT, pc, true)) {
        failed = true;
        return;
    }
    chamberOutputs();
    throatStart(pc);
    const FreezingStation freezing = throatAndFreezing(false);
    if (freezing == FreezingStation::Failed) {
        failed = true;
        return;
    }
    if (writeOutputs)
        stationOutputs(t, frozenIndex < t);
    const uint32_t speciesCodes = flagsSP.load();
    if (!stationSweep(freezing))
        failed = true;
    else if (writeOutputs)
        judgeFlow(speciesCodes, true);
}

bool ODE::solveChamber(double pc, std::optional<Mixture::EquilibriumStart>& start)
{
    Mixture& m = *mixture;
    if (start) {
        const uint32_t flagsBefore = flagsSP.load();
        const double T = rocket->chamberT;
        m.startFrom(*start);
        if (m.solveEquilibrium(rocket->chamberT, pc, true)) {
            start = m.convergedState();
            return true;
        }
        // The warm attempt's own codes (SP10 among them) are no concern of the retry.
        clearRaisedSince(flagsSP, flagsBefore);
        rocket->chamberT = T;
    }
    m.reset();
    if (!m.solveEquilibrium(rocket->chamberT, pc, true)) {
        start.reset();
        return false;
    }
    start = m.convergedState();
    return true;
}

void ODE::calculateFAC()
{
    if (!startRun())
        return;
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    const double injector = rv.injectorPressure;
    const double Ac = rv.chamberArea;
    // The entry-pressure estimate and the whole model need a chamber wider than the
    // throat (the estimate is singular near Ac/At = 0.79).
    if (!(Ac > rv.area[rv.throatIndex]) || !std::isfinite(Ac) || !(injector > 0.0)) {
        raiseFlag(flagsODE, code::ODE04);
        failed = true;
        return;
    }
    const double ratio = Ac / rv.area[rv.throatIndex];
    double pc = injector * (1.0257 - 1.2318 * ratio) / (1.0 - 1.26505 * ratio);

    // A chamber section in front of the contour when the contour does not start with it
    // (the tolerance is relative to the throat: small motors have small throats).
    if (std::fabs(rv.area[0] - Ac) > AR_DIFF_TOL * rv.area[rv.throatIndex]) {
        rv.x.insert(rv.x.begin(), rv.x[0] * XOFF_NEW_ACH);
        rv.area.insert(rv.area.begin(), Ac);
        rv.throatIndex += 1;
        rv.stationCount += 1;
        rv.frozenIndex += 1;
        frozenIndex += 1;
        rv.resizeStations();
        for (auto& row : rv.moleFractions)
            row.insert(row.begin(), 0.0);
    }
    const unsigned t = rv.throatIndex;
    const bool frozenThroat = frozenIndex < t;
    rv.chamberPressure = pc;

    // Combustion at the injector face; chamberT keeps this temperature.
    m.initialEstimate();
    if (!m.solveEquilibrium(rv.chamberT, injector, true)) {
        failed = true;
        return;
    }
    chamberOutputs();
    rv.chamberGamma = m.gamma;
    rv.injectorH = m.enthalpy;

    // Stagnation state at the nozzle entry, with a temperature of its own.
    double stagnationT = rv.chamberT;
    double stagnationRho = 0.0;
    auto stagnationSolve = [&]() {
        m.enableIons();
        if (!m.solveEquilibrium(stagnationT, pc, true))
            return false;
        stagnationRho = pc / (m.gasConstant * stagnationT);
        rv.stagnationH = m.enthalpy;
        rv.chamberS = m.entropy;
        return true;
    };
    if (!stagnationSolve()) {
        failed = true;
        return;
    }
    throatStart(pc);
    FreezingStation freezing = throatAndFreezing(true);
    if (freezing == FreezingStation::Failed) {
        failed = true;
        return;
    }
    rv.chamberH = rv.stagnationH;
    rv.T[0] = rv.chamberT;
    if (!solveUpstreamStation(0, freezing)) {
        failed = true;
        return;
    }

    bool balanced = false;
    for (uint32_t pass = 0; pass < MAX_ITER_FAC; ++pass) {
        const double Minj = injector + stagnationRho * INJ_VEL * INJ_VEL;
        const double M0 = rv.p[0] + rv.rho[0] * rv.u[0] * rv.u[0];
        // The pass that meets the tolerance still applies its correction, so the entry
        // state, the throat and station 0 end on the corrected nozzle-entry pressure.
        balanced = std::fabs(Minj - M0) / injector <= FAC_CONV;
        pc = pc * Minj / M0;
        rv.chamberPressure = pc;
        if (!stagnationSolve()) {
            failed = true;
            return;
        }
        rv.chamberH = rv.injectorH;
        freezing = throatAndFreezing(true);
        if (freezing == FreezingStation::Failed) {
            failed = true;
            return;
        }
        rv.chamberH = rv.stagnationH;
        if (!solveUpstreamStation(0, freezing)) {
            failed = true;
            return;
        }
        if (balanced)
            break;
    }
    if (!balanced)
        raiseFlag(flagsODE, code::ODE04);

    rv.chamberH = rv.injectorH;
    m.enableIons();
    if (frozenThroat) {
        const unsigned f = frozenIndex;
        if (!m.solveEquilibrium(rv.T[f], rv.p[f], false)) {
            failed = true;
            return;
        }
        if (writeOutputs) {
            m.pressure = rv.p[t];
            m.logPressureRatio = std::log(rv.p[t] / 100000.0);
            m.enthalpyEntropy(rv.T[t]);
            m.frozenProperties(rv.T[t]);
            stationOutputs(t, true);
        }
    } else {
        if (!m.solveEquilibrium(rv.T[t], rv.p[t], false)) {
            failed = true;
            return;
        }
        if (writeOutputs) {
            m.enthalpyEntropy(rv.T[t]);
            m.equilibriumProperties(rv.T[t]);
            stationOutputs(t, false);
        }
    }
    lnPressureRatio = std::log(pc / rv.p[t]);
    const uint32_t speciesCodes = flagsSP.load();
    if (!stationSweep(freezing))
        failed = true;
    else if (writeOutputs)
        judgeFlow(speciesCodes, false);
}

void ODE::calculateFACGrain()
{
    abortFlag.store(1, std::memory_order_relaxed);
}
