// Kinetic nozzle flow: the near-throat corrections between passes. Where the flow
// reaches its smallest area, the given pressure curve between the switch stations (its
// corrected and interpolated stations), the corrections of the near-throat stations
// from the areas they missed, and those of the throat's pressure.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/curves.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/kinetics/odk.h"

namespace {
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
} // namespace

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
    std::fill(pressureCurve.interpolatedPressure.begin(), pressureCurve.interpolatedPressure.end(), 0);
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
                pressureCurve.interpolatedPressure[k] = 1;
            } else {
                last = lnp;
                lastStation = k;
            }
        }
        if (lastStation != t && std::fabs(std::log(rv.p[end]) - last) < 0.5 * CORRECTED_PRESSURE_STEP)
            pressureCurve.interpolatedPressure[lastStation] = 1;
    };
    walk(s1);
    walk(s2);
}

void ODK::interpolatePressures()
{
    RocketVariables& rv = *rocket;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    if (std::none_of(pressureCurve.interpolatedPressure.begin() + s1, pressureCurve.interpolatedPressure.begin() + s2,
                     [](char c) { return c; }))
        return;
    // The curve through the corrected stations from s1 to s2, in ln p over x. The
    // interpolating polynomials keep their order where the stations are evenly spread
    // (chooseCorrectedStations spaces them); each value is held between the two
    // corrected stations around it, so that no interpolated pressure leaves the
    // interval it lies in.
    std::vector<double> xs, lnp;
    for (unsigned k = s1; k <= s2; ++k) {
        if (pressureCurve.interpolatedPressure[k])
            continue;
        xs.push_back(rv.x[k]);
        lnp.push_back(std::log(rv.p[k]));
    }
    for (unsigned k = s1 + 1; k < s2; ++k) {
        if (!pressureCurve.interpolatedPressure[k])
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
    while (upstream > s1 && pressureCurve.interpolatedPressure[upstream])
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
    const StationResponse& last = rounds.stationResponse;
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
    rounds.largestPointMiss = 0.0;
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
        if (pressureCurve.interpolatedPressure[k]) {
            const double own = std::log(rv.area[k] / At * rv.odkMinArea / computedArea[k]);
            if (!settings.judgeInterpolatedStations || !(std::fabs(own) > INTERPOLATED_MISS_LIMIT * POINT_TOL_ODK))
                return;
            pressureCurve.interpolatedPressure[k] = 0;
            ++wayRun.promotedStations;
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
        rounds.largestPointMiss = std::max(rounds.largestPointMiss, std::fabs(miss) / (0.5 * POINT_TOL_ODK));
        if (!heldToMassFlow)
            rounds.largestPointMiss = std::max(rounds.largestPointMiss, std::fabs(d) / POINT_TOL_ODK);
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
        if (!plateauFirst || !pressureCurve.interpolatedPressure[k])
            judge(k);
    }
    if (plateauFirst && !plateauMissed) {
        for (unsigned k = s1 + 1; k <= s2; ++k) {
            if (pressureCurve.interpolatedPressure[k])
                judge(k);
        }
    }
    for (unsigned k = s1 + 1; k <= s2; ++k) {
        rounds.stationResponse.miss[k] = answers[k].miss;
        rounds.stationResponse.lnPressure[k] = answers[k].lnP;
        rounds.stationResponse.correction[k] = exceeded && corrected[k] ? corrections[k] : 0.0;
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
    return !settings.plateauThroat && k < sonicStation && rounds.pointIterations >= SETTLING_ROUND_PASSES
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
    pressureCurve.wallFollowingInterval = static_cast<std::size_t>(-1);
    pressureCurve.wallFollowingEnds = {};
    if (s2 == 0 || s2 - 1 < sonicStation || rv.area[s2 - 1] < At)
        return;
    if (rv.area[s2] > WALL_FOLLOWING_GROWTH * rv.area[s2 - 1])
        pressureCurve.wallFollowingInterval = s2 - 1;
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
