// Kinetic nozzle flow: the global iteration of the run and the station outputs.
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
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/curves.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/flow/bartz.h"
#include "engine/flow/ode.h"
#include "engine/flow/station_flow.h"
#include "engine/flow/station_outputs.h"
#include "engine/kinetics/odk.h"

namespace {
bool integratorSucceeded(int result)
{
    return result == CV_SUCCESS || result == CV_TSTOP_RETURN || result == CV_ROOT_RETURN;
}

bool aborted()
{
    return abortFlag.load(std::memory_order_relaxed) != 0;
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

// Where the cubic through (0, a0) and (h, a1) with slopes m0 <= 0 and m1 > 0 there
// (Hermite form) has its minimum: the root in [0, h] of its quadratic derivative at
// which the derivative rises through zero.
double hermiteMinimumOffset(double h, double a0, double a1, double m0, double m1)
{
    // Derivative with respect to s = offset/h: qa s^2 + qb s + qc.
    const double qa = 6.0 * (a0 - a1) + 3.0 * h * (m0 + m1);
    const double qb = 6.0 * (a1 - a0) - h * (4.0 * m0 + 2.0 * m1);
    const double qc = h * m0;
    // Where the straight line between the two slopes is zero: the answer when the
    // derivative is (nearly) linear.
    double s = m0 / (m0 - m1);
    const double disc = qb * qb - 4.0 * qa * qc;
    if (qa != 0.0 && disc >= 0.0) {
        // The two roots in the cancellation-free form.
        const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
        for (const double r : {q / qa, q != 0.0 ? qc / q : -1.0}) {
            if (r >= 0.0 && r <= 1.0 && 2.0 * qa * r + qb >= 0.0) {
                s = r;
                break;
            }
        }
    }
    return std::clamp(s, 0.0, 1.0) * h;
}

// Stations past either end of a stretch of the given curve that the windows of its
// interpolation and differentiation (core/curves.h) read.
unsigned curveWindowReach()
{
    return std::max(INTER_PREC, DER_PREC) + 1u;
}

// Frees the integrator on every way out of the run that did not close it already.
struct IntegratorGuard {
    OdkIntegrator& integrator;
    ~IntegratorGuard() { integrator.release(); }
};
} // namespace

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

int ODK::advance(double from, double towards, sunrealtype& reached)
{
    // The step budget only guards against a step size that collapses: while each budget
    // of steps still moves the integration on, more steps finish the interval, and the
    // run is not ended for want of them. An abort is heard between budgets.
    double before = from;
    int result = CVode(integrator.memory(), towards, integrator.outputState(), &reached, CV_NORMAL);
    while (result == CV_TOO_MUCH_WORK && reached > before && !aborted()) {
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
        int result = advance(rv.x[k - 1], rv.x[to], reached);
        // An abort ends the run where it is; it stopped no integration of its own.
        if (aborted())
            return PassEnd::Stopped;
        if (!integratorSucceeded(result) && !restarted) {
            std::copy(previous.begin(), previous.end(), y);
            if (!reinitialise(rv.x[k - 1], out))
                return PassEnd::Stopped;
            CVodeSetStopTime(integrator.memory(), rv.x[k]);
            result = advance(rv.x[k - 1], rv.x[to], reached);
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
        restarted = segment == 2 && !interpolatedPressure[k];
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

void ODK::locateSmallestArea()
{
    // The smallest value the integration met is a poor guide to where the area is
    // smallest: the area is flat there, so its integration error moves that point by a
    // good part of a station spacing on fine grids. Its slope is not flat: the minimum
    // lies where the slope turns positive, on the cubic through the two stations around
    // that point (their areas and slopes).
    RocketVariables& rv = *rocket;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    bool found = false;
    for (unsigned k = s1 + 1; k < s2; ++k) {
        const double a0 = computedArea[k];
        const double a1 = computedArea[k + 1];
        const double m0 = computedAreaSlope[k] * a0;
        const double m1 = computedAreaSlope[k + 1] * a1;
        if (!(m0 <= 0.0 && m1 > 0.0) || !std::isfinite(a0) || !std::isfinite(a1))
            continue;
        const double h = rv.x[k + 1] - rv.x[k];
        const double offset = hermiteMinimumOffset(h, a0, a1, m0, m1);
        const double s = offset / h;
        const double area = (2.0 * s * s * s - 3.0 * s * s + 1.0) * a0 + (s * s * s - 2.0 * s * s + s) * h * m0
                + (3.0 * s * s - 2.0 * s * s * s) * a1 + (s * s * s - s * s) * h * m1;
        // Several turns (a flow that is not smooth yet): the deepest one.
        if (found && !(area < rv.odkMinArea))
            continue;
        found = true;
        rv.odkMinArea = area;
        rv.odkMinAreaX = rv.x[k] + offset;
        rv.odkMinAreaU = stationU[k] + s * (stationU[k + 1] - stationU[k]);
        rv.odkMinAreaRho = stationRho[k] + s * (stationRho[k + 1] - stationRho[k]);
    }
}

void ODK::locateSonicPassage()
{
    // On a flat throat the flow is subsonic along the plateau and turns sonic past its
    // downstream end: the smallest area that sets the mass flow is the one between the
    // plateau's last station and the next, where the flow passes from one branch to the
    // other (the plateau's own stations are held to their area one by one).
    RocketVariables& rv = *rocket;
    const unsigned k = sonicStation;
    const double a0 = computedArea[k];
    const double a1 = computedArea[k + 1];
    const double m0 = computedAreaSlope[k] * a0;
    const double m1 = computedAreaSlope[k + 1] * a1;
    const double h = rv.x[k + 1] - rv.x[k];
    double s = a0 <= a1 ? 0.0 : 1.0;
    if (m0 <= 0.0 && m1 > 0.0 && std::isfinite(a0) && std::isfinite(a1))
        s = hermiteMinimumOffset(h, a0, a1, m0, m1) / h;
    const double area = (2.0 * s * s * s - 3.0 * s * s + 1.0) * a0 + (s * s * s - 2.0 * s * s + s) * h * m0
            + (3.0 * s * s - 2.0 * s * s * s) * a1 + (s * s * s - s * s) * h * m1;
    rv.odkMinArea = std::max(std::min({area, a0, a1}), sonicAreaBound(k));
    rv.odkMinAreaX = rv.x[k] + s * h;
    rv.odkMinAreaU = stationU[k] + s * (stationU[k + 1] - stationU[k]);
    rv.odkMinAreaRho = stationRho[k] + s * (stationRho[k + 1] - stationRho[k]);
}

double ODK::sonicAreaBound(unsigned k) const
{
    // The cubic through the two stations' areas and slopes is no measure of how far the
    // flow's area falls between them when they lie far apart: past a long gap the given
    // pressure falls steeply, and the cubic drawn with that slope dips well below any
    // area the flow reaches. The flow's smallest area is its sonic one, which follows
    // from the subsonic state at k by the area-Mach relation of a flow of frozen
    // composition (Anderson, Modern Compressible Flow, eq. 5.20):
    //   A/A* = (1/M) [2/(g+1) (1 + (g-1)/2 M^2)]^((g+1)/(2(g-1))).
    // The heat the flow releases on its way to the sonic point only raises A*. Zero
    // (no bound) where the flow at k is not subsonic.
    const double R = stationGasConstant[k], cp = stationCp[k], u = stationU[k];
    const double gamma = cp / (cp - R);
    const double mach = u / std::sqrt(gamma * R * stationT[k]);
    if (!(mach > 0.0 && mach < 1.0) || !(gamma > 1.0))
        return 0.0;
    const double ratio = std::pow(2.0 / (gamma + 1.0) * (1.0 + 0.5 * (gamma - 1.0) * mach * mach),
                                  0.5 * (gamma + 1.0) / (gamma - 1.0))
            / mach;
    return computedArea[k] / ratio;
}

void ODK::chooseCorrectedStations()
{
    RocketVariables& rv = *rocket;
    const unsigned t = sonicStation;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    std::fill(interpolatedPressure.begin(), interpolatedPressure.end(), 0);
    // Out from the throat to the switch station `end`, one direction at a time. The
    // switch stations end the curve: s1 holds the pressure segment 1 integrated, s2 is
    // always corrected (segment 3 starts there). The last station chosen is left to the
    // interpolation too when it lies closer than half a step to the switch station:
    // knots that crowd together give the curve a slope that follows the noise of their
    // separate corrections.
    auto walk = [&](unsigned end) {
        const int direction = end > t ? 1 : -1;
        double last = std::log(rv.p[t]);
        unsigned lastStation = t;
        for (unsigned k = t + direction; k != end; k += direction) {
            const double lnp = std::log(rv.p[k]);
            // The flat throat's stations carry a subsonic flow of nearly one pressure
            // whose area answers little to it: each is corrected from its own area.
            const bool onPlateau = k >= rv.throatIndex && k < t;
            if (!onPlateau && std::fabs(lnp - last) < CORRECTED_PRESSURE_STEP) {
                interpolatedPressure[k] = 1;
            } else {
                last = lnp;
                lastStation = k;
            }
        }
        if (lastStation != t && std::fabs(std::log(rv.p[end]) - last) < 0.5 * CORRECTED_PRESSURE_STEP)
            interpolatedPressure[lastStation] = 1;
    };
    walk(s1);
    walk(s2);
}

void ODK::interpolatePressures()
{
    RocketVariables& rv = *rocket;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    if (std::none_of(interpolatedPressure.begin() + s1, interpolatedPressure.begin() + s2, [](char c) { return c; }))
        return;
    // The curve through the corrected stations from s1 to s2, in ln p over x. The
    // interpolating polynomials keep their order where the stations are evenly spread
    // (chooseCorrectedStations spaces them); each value is held between the two
    // corrected stations around it, so that no interpolated pressure leaves the
    // interval it lies in.
    std::vector<double> xs, lnp;
    for (unsigned k = s1; k <= s2; ++k) {
        if (interpolatedPressure[k])
            continue;
        xs.push_back(rv.x[k]);
        lnp.push_back(std::log(rv.p[k]));
    }
    for (unsigned k = s1 + 1; k < s2; ++k) {
        if (!interpolatedPressure[k])
            continue;
        const std::size_t right
                = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), rv.x[k]) - xs.begin());
        const double upstream = lnp[right - 1];
        const double downstream = lnp[right];
        const double value = std::clamp(interpolate(lnp, xs, rv.x[k]), std::min(upstream, downstream),
                                        std::max(upstream, downstream));
        rv.p[k] = std::min(std::exp(value), rv.p[k - 1]);
    }
}

void ODK::correctPressure(unsigned k, double d)
{
    RocketVariables& rv = *rocket;
    const unsigned s1 = rv.convergentSwitchIndex;
    const double pc = rv.chamberPressure;
    rv.p[k] = pc / std::exp(std::log(pc / rv.p[k]) + d);
    // Never above the corrected station upstream (an interpolated one is about to
    // follow its neighbours).
    unsigned upstream = k - 1;
    while (upstream > s1 && interpolatedPressure[upstream])
        --upstream;
    rv.p[k] = std::min(rv.p[k], rv.p[upstream]);
}

void ODK::followSwitchStation(double before)
{
    // Segment 3 of the next pass starts from the new p[s2], but the given curve of
    // segment 2 reads the stations past s2 as the last pass integrated them from the
    // old one. On a fine grid the step between those would be a kink many stations
    // deep; they are moved with s2 until the next pass integrates them again.
    RocketVariables& rv = *rocket;
    const unsigned s2 = rv.divergentSwitchIndex;
    if (!(before > 0.0) || rv.p[s2] == before)
        return;
    const double factor = rv.p[s2] / before;
    const unsigned reach = curveWindowReach();
    for (unsigned k = s2 + 1; k <= s2 + reach && k < rv.stationCount; ++k)
        rv.p[k] *= factor;
}

bool ODK::switchPressuresHeld() const
{
    return settings.plateauThroat && rocket->divergentSwitchIndex + 1 <= sonicStation + curveWindowReach();
}

double ODK::pointSensitivity(unsigned k, double miss, double lnP) const
{
    // d ln A = -G d ln p with the frozen G, and the flow's own sensitivity along the
    // segment, -(d ln A/dx)/(d ln p/dx). Near the frozen sonic point (just past the
    // throat when the flow reacts) the frozen G vanishes while the area still responds:
    // the correction takes the larger of the two, or it overshoots. Along a flat throat
    // both slopes vanish and their ratio says nothing: the frozen G holds there.
    const RocketVariables& rv = *rocket;
    const unsigned t = sonicStation;
    const double u = stationU[k];
    double G = 1.0 - stationGasConstant[k] / stationCp[k] - stationGasConstant[k] * stationT[k] / (u * u);
    const double slope = differentiate(rv.p, rv.x, rv.x[k]) / rv.p[k];
    const double along = slope != 0.0 ? std::fabs(computedAreaSlope[k] / slope) : 0.0;
    if (std::isfinite(along) && !onPlateau(k))
        G = k > t ? std::max(G, along) : std::min(G, -along);
    // Where the station's own last step missed by far, its measured response holds; not
    // up to the end of a flat throat, whose subsonic flow is so near sonic that its
    // area's answer grows with the square of the step, of which a secant says little.
    const StationResponse& last = stationResponse;
    const double measured = last.valid && !nearSonic(k)
            ? StationResponse::secant(last.miss[k], last.lnPressure[k], last.correction[k], miss, lnP, G)
            : 0.0;
    if (measured != 0.0)
        G = measured;
    return k > t ? std::max(POINT_A_MAX_CORRECTION, G) : std::min(-POINT_A_MAX_CORRECTION, G);
}

bool ODK::nearThroatCorrections(std::vector<double>& corrections)
{
    RocketVariables& rv = *rocket;
    const unsigned t = sonicStation;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    const double At = rv.area[rv.throatIndex];
    corrections.assign(rv.stationCount, 0.0);
    std::vector<char> corrected(rv.stationCount, 0);
    bool exceeded = false;
    bool plateauMissed = false;
    largestPointMiss = 0.0;
    struct Answer {
        double miss = 0.0, lnP = 0.0;
    };
    std::vector<Answer> answers(rv.stationCount);
    auto judge = [&](unsigned k) {
        if (k == t && !settings.plateauThroat)
            return;
        // An interpolated station is judged against its area too: where the curve
        // between the corrected stations misses it (a flow that bends between them, as
        // it does where it turns sonic past the narrowest station), it is corrected
        // from its own area from then on.
        if (interpolatedPressure[k]) {
            const double own = std::log(rv.area[k] / At * rv.odkMinArea / computedArea[k]);
            if (!settings.judgeInterpolatedStations || !(std::fabs(own) > INTERPOLATED_MISS_LIMIT * POINT_TOL_ODK))
                return;
            interpolatedPressure[k] = 0;
            ++promotedStations;
        }
        // Up to the end of a flat throat the step says nothing of the flow: such a
        // station is held to its mass flow alone.
        const bool heldToMassFlow = nearSonic(k);
        const double miss = std::log(rv.area[k] / At * rv.odkMinArea / computedArea[k]);
        const double lnP = std::log(rv.p[k]);
        answers[k] = {miss, lnP};
        const double G = pointSensitivity(k, miss, lnP);
        // The frozen G is about twice the true sensitivity where the flow is near
        // equilibrium, so only half the correction is taken (the whole one overshoots
        // and the near-throat points oscillate). The mass flow has just been scaled by
        // At/odkMinArea, which scales every computed area alike: what is left to match
        // is the area relative to the smallest one. That miss is the station's own
        // mass-flow error, which is held to half of POINT_TOL_ODK (the rest is left to
        // the throat's own miss and to the stations interpolated between) as well as
        // the step in ln p to POINT_TOL_ODK: where |G| is large the step alone lets
        // the mass flow miss by more than the tolerance.
        double d = 0.5 * miss / G;
        const bool otherBranch = settings.chokingPoint && branchCorrection(k, miss, d) && d != 0.0;
        if (!std::isfinite(d))
            return;
        corrections[k] = d;
        largestPointMiss = std::max(largestPointMiss, std::fabs(miss) / (0.5 * POINT_TOL_ODK));
        if (!heldToMassFlow)
            largestPointMiss = std::max(largestPointMiss, std::fabs(d) / POINT_TOL_ODK);
        if (otherBranch || (!heldToMassFlow && std::fabs(d) > POINT_TOL_ODK) || std::fabs(miss) > 0.5 * POINT_TOL_ODK) {
            exceeded = true;
            corrected[k] = 1;
            plateauMissed = plateauMissed || onPlateau(k);
        } else if (settlesWithTheOthers(k, miss)) {
            corrected[k] = 1;
        }
    };
    // On a flat throat the plateau's stations settle the flow along it first: until they
    // meet their areas the curve between the corrected stations is still moving, its
    // misses at the interpolated stations are passing ones, and each station promoted
    // for them costs a restart of the integration on every later pass (on a fine grid,
    // hundreds of them). There the interpolated stations are judged once the plateau's
    // stations meet their areas.
    const bool plateauFirst = settings.plateauThroat;
    for (unsigned k = s1 + 1; k <= s2; ++k) {
        if (!plateauFirst || !interpolatedPressure[k])
            judge(k);
    }
    if (plateauFirst && !plateauMissed) {
        for (unsigned k = s1 + 1; k <= s2; ++k) {
            if (interpolatedPressure[k])
                judge(k);
        }
    }
    for (unsigned k = s1 + 1; k <= s2; ++k) {
        stationResponse.miss[k] = answers[k].miss;
        stationResponse.lnPressure[k] = answers[k].lnP;
        stationResponse.correction[k] = exceeded && corrected[k] ? corrections[k] : 0.0;
    }
    if (!exceeded)
        return false;
    applyCorrections(corrections, corrected);
    return true;
}

double ODK::StationResponse::secant(double lastMiss, double lastLnP, double lastCorrection, double miss, double lnP,
                                    double G)
{
    // correctPressure lowers ln p by the correction; a step that differs by more than a
    // tenth of it was not the station's own.
    const double step = lnP - lastLnP;
    if (lastCorrection == 0.0 || !(std::fabs(step + lastCorrection) <= 0.1 * std::fabs(lastCorrection)))
        return 0.0;
    if (!(std::fabs(miss) > SLOW_MISS_RATIO * std::fabs(lastMiss)))
        return 0.0;
    const double s = (miss - lastMiss) / step;
    return std::isfinite(s) && s * G > 0.0 ? s : 0.0;
}

bool ODK::settlesWithTheOthers(unsigned k, double miss) const
{
    return !settings.plateauThroat && k < sonicStation && pointIterations >= SETTLING_ROUND_PASSES
            && std::fabs(miss) > 0.25 * POINT_TOL_ODK;
}

void ODK::applyCorrections(const std::vector<double>& corrections, const std::vector<char>& corrected)
{
    RocketVariables& rv = *rocket;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    const double pS2 = rv.p[s2];
    // In the order of the flow: each station is held below the corrected one upstream.
    const unsigned plateauFirst = settings.plateauThroat ? rv.throatIndex : s2 + 1;
    const unsigned plateauLast = settings.plateauThroat ? sonicStation : s2;
    for (unsigned k = s1 + 1; k <= s2; ++k) {
        if (k == plateauFirst) {
            correctPlateau(corrections, corrected);
            k = plateauLast;
        } else if (corrected[k]) {
            correctPressure(k, corrections[k]);
        }
    }
    followSwitchStation(pS2);
}

void ODK::correctPlateau(const std::vector<double>& corrections, const std::vector<char>& corrected)
{
    // Along a flat throat the subsonic flow is so near sonic that a station's area hardly
    // tells its pressure: within the mass-flow tolerance it may lie anywhere in about a
    // percent of it (A/A* - 1 grows with the square of the step from the sonic
    // pressure). What places it is the flow arriving from upstream. A station corrected
    // therefore moves the stations after it that meet their areas by its own step in
    // ln p, up to the next station corrected: the plateau's pressures keep their shape,
    // where a rise held below each uncorrected neighbour would cross the plateau a few
    // stations per pass. The last two stations move by their own corrections only: their
    // pressures draw the curve's slope at the sonic station, which places the sonic
    // passage past it and with it the mass flow.
    const unsigned first = rocket->throatIndex;
    const unsigned last = sonicStation;
    double carried = 0.0;
    for (unsigned k = first; k <= last; ++k) {
        if (corrected[k])
            carried = corrections[k];
        else if (k + 1 >= last)
            carried = 0.0;
        if (carried != 0.0)
            correctPressure(k, carried);
    }
}

void ODK::throatPressureCorrection()
{
    RocketVariables& rv = *rocket;
    const unsigned t = sonicStation;
    const double q = interpolateExcludingNode(rv.p, rv.x, t);
    // Neighbours that predict no pressure (a curve swung below zero by a flow far from
    // converged) leave the throat's as it is, rather than making it no number at all.
    if (!(q > 0.0) || !std::isfinite(q))
        return;
    const double offset = rv.odkMinAreaX - rv.x[t];
    // Smallest area downstream of the throat, then upstream: the throat pressure moves
    // towards the value its neighbours predict, in proportion to the offset.
    const double downstream = offset / (rv.x[t + 1] - rv.x[t]);
    if (downstream > THROATPOS_TOL_ODK) {
        rv.p[t] *= std::exp(std::log(q / rv.p[t]) * THROAT_P_POS_RELEVANCE * std::min(1.0, downstream));
        rv.p[t] = std::min(rv.p[t], rv.p[t - 1]);
    }
    const double upstream = offset / (rv.x[t - 1] - rv.x[t]);
    if (upstream > THROATPOS_TOL_ODK) {
        rv.p[t] *= std::exp(std::log(q / rv.p[t]) * THROAT_P_POS_RELEVANCE * std::min(1.0, upstream));
        rv.p[t] = std::min(rv.p[t], rv.p[t - 1]);
    }
}

void ODK::sonicPressureCorrection()
{
    // The area reached at the throat station is off, or the smallest area lies beside
    // it: the flow reaches its smallest area (its sonic point) beside the station.
    // Relaxing towards the neighbours' prediction, in steps that shrink with
    // the offset (the obvious correction), crawls there; the pressure at which the flow
    // reaches its smallest area is where the throat station belongs, and half the way
    // to it is taken, as for the other near-throat points (the whole way overshoots
    // once the neighbours follow).
    RocketVariables& rv = *rocket;
    const unsigned t = sonicStation;
    const double offset = rv.odkMinAreaX - rv.x[t];
    const double downstream = offset / (rv.x[t + 1] - rv.x[t]);
    const double upstream = offset / (rv.x[t - 1] - rv.x[t]);
    if (downstream <= THROATPOS_TOL_ODK && upstream <= THROATPOS_TOL_ODK)
        return;
    const double pMin = interpolate(rv.p, rv.x, rv.odkMinAreaX);
    if (!(pMin > 0.0) || !std::isfinite(pMin))
        return;
    rv.p[t] *= std::exp(0.5 * std::log(pMin / rv.p[t]));
    rv.p[t] = std::min(rv.p[t], rv.p[t - 1]);
}

unsigned ODK::plateauEnd() const
{
    const RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    const double At = rv.area[t];
    unsigned k = t;
    while (k + 1 < s2 && rv.area[k + 1] <= At * (1.0 + PLATEAU_AREA_TOLERANCE))
        ++k;
    return k;
}

void ODK::chooseWallFollowingInterval()
{
    const RocketVariables& rv = *rocket;
    const unsigned s2 = rv.divergentSwitchIndex;
    const double At = rv.area[rv.throatIndex];
    wallFollowingInterval = static_cast<std::size_t>(-1);
    wallFollowingEnds = {};
    if (s2 == 0 || s2 - 1 < sonicStation || rv.area[s2 - 1] < At)
        return;
    if (rv.area[s2] > WALL_FOLLOWING_GROWTH * rv.area[s2 - 1])
        wallFollowingInterval = s2 - 1;
}

bool ODK::throatPositionAccepted() const
{
    const RocketVariables& rv = *rocket;
    const unsigned t = sonicStation;
    // On a flat throat the smallest area is sought between the plateau's end and the
    // next station only (locateSonicPassage): wherever it lies there is the sonic passage.
    if (settings.plateauThroat)
        return true;
    const double offset = rv.odkMinAreaX - rv.x[t];
    const double spacing = offset >= 0.0 ? rv.x[t + 1] - rv.x[t] : rv.x[t] - rv.x[t - 1];
    if (std::fabs(offset) <= THROATPOS_TOL_ODK * spacing)
        return true;
    // A share of the station spacing is a length that shrinks with the grid: on 20,000
    // stations it is a few hundredths of a micrometre, finer than the place of the
    // smallest area can be told from its integration (the area is flat there), and the
    // position then creeps on for as many passes as the limit allows. The throat
    // station stands for the flow's narrowest point as well as any of its neighbours
    // can once the pressure there is the station's within the step to which the
    // near-throat pressures are held (POINT_TOL_ODK in ln p), with that point between
    // the station's neighbours.
    if (std::fabs(offset) >= spacing)
        return false;
    const double atNarrowest = interpolate(rv.p, rv.x, rv.odkMinAreaX);
    return atNarrowest > 0.0 && std::fabs(std::log(atNarrowest / rv.p[t])) <= POINT_TOL_ODK;
}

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
    lnPressureRatio = std::log(rv.chamberPressure / rv.p[rv.throatIndex]);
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
    throatIterations = 0;
    massFlowIterations = 0;
    pointIterations = 0;
    pointProgress.startRound();
    stationResponse.reset(rocket->stationCount);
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
    if (massFlowIterations >= MAX_ITER_MF_ODK) {
        raiseFlag(flagsODK, code::ODK08);
        massFlowIterations = 0;
        return false;
    }
    targetMassFlow *= At / rocket->odkMinArea;
    if (std::fabs(rocket->odkMinArea - At) / At > MF_TOL_ODK) {
        ++massFlowIterations;
        return true;
    }
    massFlowIterations = 0;
    return false;
}

bool ODK::nearThroatStage(std::vector<double>& corrections)
{
    if (pointIterations >= MAX_ITER_POINTS_ODK) {
        raiseFlag(flagsODK, code::ODK07);
        pointsStalled = pointProgress.stalled();
        return false;
    }
    if (!nearThroatCorrections(corrections))
        return false;
    pointProgress.record(largestPointMiss);
    ++pointIterations;
    if (!settings.plateauThroat)
        throatPressureCorrection();
    return true;
}

bool ODK::throatStage()
{
    // The area reached at the throat (relative to the smallest one, as the near-throat
    // points), then the position of the smallest area; true when the iteration is done.
    pointIterations = 0;
    pointProgress.startRound();
    if (!settings.plateauThroat && std::fabs(computedArea[sonicStation] / rocket->odkMinArea - 1.0) > THROAT_TOL_ODK) {
        sonicPressureCorrection();
        return false;
    }
    if (throatPositionAccepted())
        return true;
    if (throatIterations >= MAX_ITER_THROAT_ODK) {
        // The flow still reaches its smallest area, its sonic point, beside the throat
        // station: the run keeps its results, but the throat station's state is not the
        // sonic one, and the user is told.
        throatIterations = 0;
        raiseFlag(flagsODK, code::ODK06);
        return true;
    }
    // Scaling the mass flow (the obvious step) cannot move the smallest area; the
    // throat pressure can.
    sonicPressureCorrection();
    ++throatIterations;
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
        if (settings.chokingPoint)
            locateChokingPoint();
        else if (settings.plateauThroat)
            locateSonicPassage();
        corrections.clear();
        pointsStalled = false;
        const double throatArea = rocket->area[rocket->throatIndex];
        trend.record(std::fabs(rocket->odkMinArea / throatArea - 1.0),
                     std::fabs(computedArea[sonicStation] / rocket->odkMinArea - 1.0));
        const bool massFlowCorrected = massFlowStage();
        const bool nearThroatCorrected = !massFlowCorrected && nearThroatStage(corrections);
        const bool finished = !massFlowCorrected && !nearThroatCorrected && throatStage();
        stationResponse.valid = nearThroatCorrected;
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
        if ((settings.passBudget != 0 && g >= settings.passBudget)
            || (settings.setAsideFailingCorrections && trend.failed()) || (settings.passBudget != 0 && pointsStalled)) {
            setAside = true;
            return false;
        }
    }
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

void ODK::calculateIAC()
{
    // Ways of running tried in turn until one gives a result; a later way is taken only
    // where the earlier ones give none.
    // - A flat throat: its stations corrected as the subsonic flow they carry, the
    //   mass flow set where the flow turns sonic past its end (plateauThroat).
    // - Stations interpolated between the corrected ones are judged against their own
    //   area, and corrected from it where the curve misses them (nearThroatCorrections).
    // - Off a flat throat, the throat passed as a flat one of no length (runWays).
    // - The second way without that judgement, where it left the flow without a result.
    // - Where an integration stopped: the area between stations drawn without
    //   overshoot where the curve's polynomials swing past the stations (guardedArea),
    //   with the throat as in the first two.
    // - Where a way left a station past its sonic station subsonic: the sonic station
    //   placed where the flow chokes, found from the flow after every pass
    //   (chokingPoint).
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
    const Settings chosen = settings;
    WayAttempts ways;
    ways.odkBefore = flagsODK.load(std::memory_order_relaxed);
    ways.odeBefore = flagsODE.load(std::memory_order_relaxed);
    const bool flatThroat = nozzleSupported() && plateauEnd() > rocket->throatIndex;
    runWays(ways, flatThroat, std::min(settings.firstRoundPasses, MAX_ITER_GLOBAL));
    if (stillFailed() && !ways.setAside.empty())
        runWays(ways, flatThroat, 0);
    settings = chosen;
    if (failed && (ways.odkFailed || ways.odeFailed)) {
        raiseFlag(flagsODK, ways.odkFailed);
        raiseFlag(flagsODE, ways.odeFailed & ~code::ODE10);
    }
}

bool ODK::stillFailed() const
{
    return failed && !aborted();
}

void ODK::runWays(WayAttempts& ways, bool flatThroat, uint32_t passBudget)
{
    const Way plateau{true, true, false};
    const Way plain{false, true, false};
    if (flatThroat)
        attemptWay(ways, plateau, passBudget);
    if (!flatThroat || stillFailed())
        attemptWay(ways, plain, passBudget);
    const unsigned plainPromoted = promotedStations;
    // A throat beside which the flow's smallest area settles (a nearly flat stretch on
    // one side, a steep wall on the other) is passed as a flat throat of no length: the
    // throat station corrected as subsonic, the mass flow set where the flow turns sonic
    // between it and the next station. A first way without a result has mostly fallen
    // into a cycle of its corrections (on a measured wavy bell its throat-region
    // pressures repeat every 160 passes) or moved away from a flow; on 176 measured
    // contours the throat of no length took every one of those in 9 to 44 passes, and
    // the two ways below none, so it is tried first.
    if (!flatThroat && stillFailed())
        attemptWay(ways, plateau, passBudget);
    if (stillFailed() && plainPromoted > 0)
        attemptWay(ways, Way{false, false, false}, passBudget);
    // Only an integration that stopped can have met an overshooting curve.
    const bool integrationStopped = ((flagsODK.load(std::memory_order_relaxed) | ways.odkFailed) & code::ODK01) != 0;
    if (stillFailed() && integrationStopped)
        attemptWay(ways, Way{flatThroat, true, true}, passBudget);
    // A flow that releases heat through the throat turns sonic past it; where a way left
    // a station past its sonic station subsonic, the flow may do so past the next
    // station too (a wide Bezier throat at 6.5 bar: 0.6 mm past it, 25 stations on
    // 4,000 points). Its stations up to the choking point are taken as subsonic, those
    // past it as supersonic, and the mass flow is the one that chokes there.
    if (stillFailed() && ways.subsonicPastSonicStation)
        attemptWay(ways, Way{true, true, false, true}, passBudget);
}

void ODK::attemptWay(WayAttempts& ways, const Way& way, uint32_t passBudget)
{
    // A way that ran to its end failed (it would have ended the round otherwise) and
    // fails again: its codes are kept, and what it promoted decides the next way as it
    // did the first time.
    for (const WayAttempts::Ended& ended : ways.ended) {
        if (ended.way == way) {
            promotedStations = ended.promotedStations;
            failed = true;
            return;
        }
    }
    // Nor is a way set aside in this round run again within the same budget.
    if (passBudget != 0 && std::find(ways.setAside.begin(), ways.setAside.end(), way) != ways.setAside.end())
        return;
    // The previous attempt's codes: kept when it failed, dropped when it was set aside
    // (its second-round run raises them again).
    if (attemptsMade > 0) {
        if (!setAside) {
            ways.odkFailed |= flagsODK.load(std::memory_order_relaxed);
            ways.odeFailed |= flagsODE.load(std::memory_order_relaxed);
        }
        flagsODK.store(ways.odkBefore, std::memory_order_relaxed);
        flagsODE.store(ways.odeBefore, std::memory_order_relaxed);
    }
    ++attemptsMade;
    settings.plateauThroat = way.plateauThroat;
    settings.judgeInterpolatedStations = way.judgeInterpolated;
    settings.guardedArea = way.guardedArea;
    settings.chokingPoint = way.chokingPoint;
    settings.passBudget = passBudget;
    settings.setAsideFailingCorrections = passBudget != 0 && attemptsMade == 1;
    setAside = false;
    runAndJudge();
    ways.subsonicPastSonicStation = ways.subsonicPastSonicStation || subsonicPastSonicStation();
    if (setAside)
        ways.setAside.push_back(way);
    else
        ways.ended.push_back({way, promotedStations});
}

void ODK::runAndJudge()
{
    rocket->flowFault = {};
    promotedStations = 0;
    const bool completed = runKinetic();
    // A run without its final pass, or with a critical code, has no results to show;
    // an aborted run is the caller's to discard and is no failure of its own.
    const bool critical = flagRaised(flagsODK, code::criticalKineticCodes);
    failed = critical || (!completed && !aborted());
    if (completed && !failed) {
        // A finite-rate flow's sonic point lies near, not at, the throat station, and
        // its entropy grows as it reacts: its stations are judged by their mass flow,
        // and a failure names the station that misses it most.
        FlowRules rules;
        rules.isentropic = false;
        rules.nameWorstMassFlow = true;
        const StationFlowFault fault = judgeStationFlow(*rocket, rules);
        if (fault.any()) {
            recordFlowFault(*rocket, fault);
            failed = true;
        }
    }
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
