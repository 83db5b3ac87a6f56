// Kinetic nozzle flow: one integration pass through the stations (the first point, the
// area-given segment to the convergent switch station, the pressure-given segment
// through the throat region, the area-given segment past the divergent switch station)
// and the outputs the final pass writes at each station.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/curves.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/flow/bartz.h"
#include "engine/flow/station_outputs.h"
#include "engine/kinetics/odk.h"
#include "engine/kinetics/odk_internal.h"

namespace {
bool integratorSucceeded(int result)
{
    return result == CV_SUCCESS || result == CV_TSTOP_RETURN || result == CV_ROOT_RETURN;
}

// Steps the integrator may take to reach the next station: CVODES' default of 500 for
// every hundredth of the nozzle length the interval spans, and never fewer. A coarse
// grid's long intervals (or stiff chemistry across one of them) get room in proportion;
// the budget still ends a step size that collapses, which no abort could reach.
long stepBudget(const RocketVariables& rv, unsigned from, unsigned to)
{
    constexpr long stepsPerHundredth = 500;
    const double length = rv.x[rv.stationCount - 1] - rv.x[0];
    const double share = length > 0.0 ? (rv.x[to] - rv.x[from]) / length : 0.0;
    const double budget = std::ceil(share * 100.0) * stepsPerHundredth;
    return std::max(stepsPerHundredth, static_cast<long>(std::min(budget, 1e9)));
}

// Whether a budget of steps that moved the integration from `before` to `reached` on
// its way to `stop` is worth another. The steps a budget covers shrink as the step size
// collapses towards a point the flow cannot pass (a subsonic flow choking before the
// station, a supersonic one slowed to Mach 1): on the tab's nozzles that stopped there,
// the last budgets moved 1e-20 to 1e-14 m on intervals of 0.3 to 7 mm, hundreds of
// budgets in a row (most of such a run's time), while the slowest budget seen before an
// interval was finished still moved 1/126 of what remained of it. At the last budget's
// pace the rest of the interval needing more than PACE_LIMIT budgets (at least half a
// million steps) is such a collapse: the integration has stopped.
bool budgetPaysOff(double before, double reached, double stop)
{
    constexpr double PACE_LIMIT = 1000.0;
    const double moved = reached - before;
    return moved > 0.0 && moved * PACE_LIMIT >= stop - reached;
}
} // namespace

using odk_internal::aborted;

bool ODK::reinitialise(double x0, N_Vector y)
{
    if (CVodeReInit(integrator.memory(), x0, y) != CV_SUCCESS) {
        raiseFlag(flagsODK, code::ODK00);
        return false;
    }
    if (CVodeSetUserData(integrator.memory(), &userData) != CV_SUCCESS) {
        raiseFlag(flagsODK, code::ODK00);
        return false;
    }
    return true;
}

void ODK::loadInitialState()
{
    const RocketVariables& rv = *rocket;
    const Mixture& m = *mixture;
    const std::size_t N = m.nSpecies;
    sunrealtype* y = N_VGetArrayPointer(integrator.initialState());
    for (std::size_t j = 0; j < N; ++j)
        y[j] = m.species[j]->moles;
    y[N] = rv.u[0];
    y[N + 1] = rv.T[0];
    y[N + 2] = rv.rho[0];
    y[N + 3] = rv.p[0];
}

int ODK::advance(double from, double stop, double towards, sunrealtype& reached)
{
    // The step budget only guards against a step size that collapses: while each budget
    // of steps still moves the integration on at a pace that finishes the interval, more
    // steps finish it, and the run is not ended for want of them. An abort is heard
    // between budgets.
    double before = from;
    int result = CVode(integrator.memory(), towards, integrator.outputState(), &reached, CV_NORMAL);
    while (result == CV_TOO_MUCH_WORK && budgetPaysOff(before, reached, stop) && !aborted()) {
        before = reached;
        result = CVode(integrator.memory(), towards, integrator.outputState(), &reached, CV_NORMAL);
    }
    return result;
}

ODK::PassEnd ODK::integrateSegment(unsigned from, unsigned to, int segment, bool finalPass)
{
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    const std::size_t N = m.nSpecies;
    N_Vector out = integrator.outputState();
    sunrealtype* y = N_VGetArrayPointer(out);
    // The integration stops at every station (its state there is a step's end, not an
    // interpolant), but it carries its step history on through the station: a restart
    // begins the next interval again with first-order steps at the tolerance, and
    // restarting at every station made the errors of what the flow conserves (mass
    // flow, total enthalpy) and of the exit state grow with the station count, to
    // 2e-5 on 100,000 stations.
    //
    // The given curves come from local polynomials whose window moves at each station,
    // so the right-hand side has a kink there. Where the curve is smooth (the contour,
    // or the given pressures interpolated between the corrected ones) the kink is of the
    // order of the polynomials' own error, and the history crosses it. The near-throat
    // corrections move each corrected pressure on its own: there the integration
    // restarts. Should a kink still stop the integrator, the interval is taken again
    // from a restart at the station before.
    std::vector<double>& previous = stationStateWork;
    previous.assign(y, y + N + 4);
    const bool writesPressures = segment != 3 || finalPass || !switchPressuresHeld();
    bool restarted = true; // the integrator starts at x[from]
    for (unsigned k = from + 1; k <= to; ++k) {
        sunrealtype reached = rv.x[from];
        CVodeSetStopTime(integrator.memory(), rv.x[k]);
        CVodeSetMaxNumSteps(integrator.memory(), stepBudget(rv, k - 1, k));
        int result = advance(rv.x[k - 1], rv.x[k], rv.x[to], reached);
        // An abort ends the run where it is; it stopped no integration of its own.
        if (aborted())
            return PassEnd::Stopped;
        if (!integratorSucceeded(result) && !restarted) {
            std::copy(previous.begin(), previous.end(), y);
            if (!reinitialise(rv.x[k - 1], out))
                return PassEnd::Stopped;
            CVodeSetStopTime(integrator.memory(), rv.x[k]);
            result = advance(rv.x[k - 1], rv.x[k], rv.x[to], reached);
        }
        if (!integratorSucceeded(result)) {
            if (!aborted()) {
                raiseFlag(flagsODK, code::ODK01);
                closeSolver(result);
            }
            return PassEnd::Stopped;
        }
        const double u = y[N];
        const double T = y[N + 1];
        const double rho = y[N + 2];
        const double Y = y[N + 3];
        stationGasConstant[k] = m.gasConstant;
        stationCp[k] = m.cp;
        stationU[k] = u;
        stationT[k] = T;
        stationRho[k] = rho;
        stationMassFlow[k] = u * rho * rv.area[k];
        if (segment == 2) {
            computedArea[k] = Y;
            // The area's slope at the station (for locateSmallestArea), from the state
            // itself: it records no smaller area than the station's own.
            odkRightHandSide(rv.x[k], out, integrator.workState(), &userData);
            computedAreaSlope[k] = N_VGetArrayPointer(integrator.workState())[N + 3] / Y;
            if (Y < rv.odkMinArea) {
                rv.odkMinArea = Y;
                rv.odkMinAreaX = rv.x[k];
                rv.odkMinAreaU = u;
                rv.odkMinAreaRho = rho;
            }
        } else if (writesPressures) {
            rv.p[k] = Y;
        }
        if (finalPass) {
            for (std::size_t j = 0; j < N; ++j)
                m.species[j]->moles = y[j];
            rv.u[k] = u;
            rv.T[k] = T;
            rv.rho[k] = rho;
            stationOutputs(k);
            // Every flow that leaves the chamber has the chamber's stagnation state: after
            // the throat it lies below the chamber's pressure and temperature. A station
            // above them is a state the integration reached by crossing a point it cannot
            // pass (a supersonic flow slowed to Mach 1 by a narrowing of the contour), no
            // flow from this chamber: the run has failed as if the integrator had.
            if (k > rv.throatIndex && (rv.p[k] > rv.chamberPressure || T > rv.chamberT)) {
                raiseFlag(flagsODK, code::ODK01);
                closeSolver(result);
                return PassEnd::Stopped;
            }
        }
        previous.assign(y, y + N + 4);
        restarted = segment == 2 && !pressureCurve.interpolatedPressure[k];
        if (restarted && k < to && !reinitialise(rv.x[k], out))
            return PassEnd::Stopped;
    }
    return PassEnd::Completed;
}

ODK::PassEnd ODK::integrationPass(bool finalPass)
{
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    const std::size_t N = m.nSpecies;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    // The passes before the final one integrate past s2 only as far as the windows of
    // the given curve around it read (a short divergent part: to its exit).
    const unsigned exit = rv.stationCount - 1;
    const unsigned last = finalPass ? exit : std::min<unsigned>(s2 + DER_PREC + 1, exit);

    rv.odkMinArea = rv.area[0];
    rv.odkMinAreaX = rv.x[0];
    if (!firstPoint())
        return PassEnd::Stopped;
    if (finalPass)
        stationOutputs(0);

    N_Vector y0 = integrator.initialState();
    loadInitialState();
    stationMassFlow[0] = rv.u[0] * rv.rho[0] * rv.area[0];
    stationU[0] = rv.u[0];
    stationT[0] = rv.T[0];
    stationRho[0] = rv.rho[0];
    N_VScale(1.0, y0, integrator.outputState());
    if (!reinitialise(rv.x[0], y0))
        return PassEnd::Stopped;

    // Segment 1: area given, up to the convergent switch station.
    areaGiven = true;
    if (integrateSegment(0, s1, 1, finalPass) == PassEnd::Stopped)
        return PassEnd::Stopped;

    // Segment 2: pressure given through the throat region; the state carries the area.
    N_Vector out = integrator.outputState();
    sunrealtype* yo = N_VGetArrayPointer(out);
    yo[N + 3] = rv.area[s1];
    computedArea[s1] = rv.area[s1];
    areaGiven = false;
    if (!reinitialise(rv.x[s1], out))
        return PassEnd::Stopped;
    if (integrateSegment(s1, s2, 2, finalPass) == PassEnd::Stopped)
        return PassEnd::Stopped;
    locateSmallestArea();

    // Segment 3: area given again, from the state at s2 moved onto the nozzle's area.
    // Where that step cannot be taken (a flow far from converged), from the given
    // pressure at s2 with the state as integrated.
    if (stepOntoNozzleArea(yo)) {
        if (finalPass) {
            rv.p[s2] = yo[N + 3];
            rv.u[s2] = yo[N];
            rv.T[s2] = yo[N + 1];
            rv.rho[s2] = yo[N + 2];
            stationOutputs(s2);
        }
    } else {
        yo[N + 3] = rv.p[s2];
    }
    areaGiven = true;
    if (!reinitialise(rv.x[s2], out))
        return PassEnd::Stopped;
    if (integrateSegment(s2, last, 3, finalPass) == PassEnd::Stopped)
        return PassEnd::Stopped;
    return PassEnd::Completed;
}

bool ODK::stepOntoNozzleArea(sunrealtype* y)
{
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    const std::size_t N = m.nSpecies;
    const unsigned s2 = rv.divergentSwitchIndex;
    const double u = y[N], T = y[N + 1], rho = y[N + 2], reachedArea = y[N + 3];
    if (!(u > 0.0) || !(T > 0.0) || !(rho > 0.0) || !(reachedArea > 0.0))
        return false;
    // The frozen properties of the state's composition at its temperature.
    for (std::size_t j = 0; j < N; ++j)
        m.species[j]->moles = y[j];
    m.moleFractions();
    const TemperaturePowers powers(T);
    for (std::size_t j = 0; j < N; ++j)
        m.species[j]->thermo(powers);
    m.pressure = rv.p[s2];
    m.frozenProperties(T);
    const double C = m.gasConstant / m.cp;
    const double w = u * u / (m.gasConstant * T);
    const double G = 1.0 - C - 1.0 / w;
    const double step = -std::log(rv.area[s2] / reachedArea) / G;
    if (!(G > 0.0) || !std::isfinite(step) || std::fabs(step) > SWITCH_STEP_LIMIT)
        return false;
    y[N] = u * std::exp(-step / w);
    y[N + 1] = T * std::exp(C * step);
    y[N + 2] = rho * std::exp((1.0 - C) * step);
    y[N + 3] = rv.p[s2] * std::exp(step);
    return true;
}

void ODK::stationOutputs(unsigned k)
{
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    const double T = rv.T[k];
    const double p = rv.p[k];

    m.moleFractions();
    m.pressure = p;
    m.logPressureRatio = std::log(p / 100000.0);
    m.temperature = T;

    // The mixing terms of the entropy and the transport fractions follow the station's
    // own composition, not the last equilibrium's.
    double gasMoles = 0.0;
    double transportMoles = 0.0;
    for (std::size_t j = 0; j < m.species.size(); ++j) {
        const Species& s = *m.species[j];
        if (s.moles > 0.0) {
            if (j < m.nGas)
                gasMoles += s.moles;
            if (s.hasTransport)
                transportMoles += s.moles;
        }
    }
    if (gasMoles > 0.0)
        m.logMoles = std::log(gasMoles);
    for (std::size_t j = 0; j < m.species.size(); ++j) {
        Species& s = *m.species[j];
        if (s.moles > 0.0) {
            s.logMoles = std::log(s.moles);
        } else {
            s.moles = 0.0;
            s.logMoles = m.logMoles + MIN_SP_LOG_N - 100.0;
        }
        s.transportFraction = (s.hasTransport && transportMoles > 0.0) ? s.moles / transportMoles : 0.0;
    }
    m.transportMoles = transportMoles;
    m.moleFractions();

    // Shown as the equilibrium stations show them: the molecular weight 1/n of the gas
    // per kg of mixture, and each species' share of all moles, condensed ones included.
    double allMoles = 0.0;
    for (std::size_t j = 0; j < m.species.size(); ++j)
        allMoles += m.species[j]->moles;
    rv.molecularWeight[k] = 1.0 / m.totalMoles;
    for (std::size_t i = 0; i < rv.moleFractions.size() && i < m.species.size(); ++i) {
        if (rv.moleFractions[i].size() <= k)
            rv.moleFractions[i].resize(k + 1, 0.0);
        rv.moleFractions[i][k] = allMoles > 0.0 ? m.species[i]->moles / allMoles : 0.0;
    }

    m.enthalpyEntropy(T);
    rv.h[k] = m.enthalpy;
    rv.s[k] = m.entropy;
    m.frozenProperties(T);
    rv.gamma[k] = m.gamma;
    rv.soundSpeed[k] = m.soundSpeed;
    rv.cp[k] = m.cp;
    rv.cv[k] = m.cv;
    recordStationFlow(rv, k);

    // The heat-transfer coefficient needs the viscosity and conductivity of this station.
    if (transport || heatTransfer) {
        m.frozenTransport(T, true);
        if (transport)
            recordStationTransport(rv, m, k);
    }
    if (heatTransfer) {
        const unsigned t = rv.throatIndex;
        // The flow is steady: the throat mass flux is this station's mass flow over the
        // throat area (the throat's own values may not be written yet in this pass).
        const double throatMassFlux = rv.massFlow[k] / rv.area[t];
        rv.bartzH[k]
                = bartzStationCoefficient(m.conductivity, m.viscosity, m.prandtl, throatMassFlux, rv.throatDiameter,
                                          rv.throatCurvatureRadius, rv.area[t] / rv.area[k], T, rv.wallTemperature);
    }
}
