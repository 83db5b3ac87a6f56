// Kinetic nozzle flow: the way of running for a flow that turns sonic past the throat.
//
// A flow that releases heat as it recombines turns sonic downstream of the narrowest
// station: the heat raises the sonic area along the way, and the flow chokes where the
// nozzle's area over the flow's own sonic area is smallest, where the wall's growth
// matches what the heat asks for. Between the throat and that point the stations carry
// a subsonic flow, past it a supersonic one, and the mass flow is the one that just
// passes that point.
#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "engine/kinetics/odk.h"

namespace {

// A/A* of a flow of frozen composition at Mach M (Anderson, Modern Compressible Flow,
// eq. 5.20): (1/M) [2/(g+1) (1 + (g-1)/2 M^2)]^((g+1)/(2(g-1))).
double areaMachRatio(double mach, double gamma)
{
    return std::pow(2.0 / (gamma + 1.0) * (1.0 + 0.5 * (gamma - 1.0) * mach * mach),
                    0.5 * (gamma + 1.0) / (gamma - 1.0))
            / mach;
}

// The Mach number at which that flow has the area ratio `ratio` (>= 1), on the
// subsonic or the supersonic branch, by bisection (the ratio falls monotonically to 1
// on the subsonic branch and rises from it on the supersonic one).
double machOfAreaRatio(double ratio, double gamma, bool supersonic)
{
    if (!(ratio > 1.0))
        return 1.0;
    double lo = supersonic ? 1.0 : 1e-6;
    double hi = supersonic ? 50.0 : 1.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        const bool beyond = areaMachRatio(mid, gamma) > ratio;
        // Subsonic: a ratio above the target lies below the Mach sought.
        if (beyond != supersonic)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

double ODK::frozenMach(unsigned k, double& gamma) const
{
    const double R = stationGasConstant[k], cp = stationCp[k], u = stationU[k];
    gamma = cp / (cp - R);
    const double mach = u / std::sqrt(gamma * R * stationT[k]);
    return std::isfinite(mach) && gamma > 1.0 ? mach : 0.0;
}

void ODK::locateChokingPoint()
{
    // At each station of the pressure-given segment the flow's sonic area follows from
    // its state by the area-Mach relation of a flow of frozen composition (a station's
    // state moved along its own pressure does not react); the mass flow the nozzle
    // passes is the one at which the smallest ratio of the nozzle's area to that sonic
    // area, over the stations, is one. (A parabola through the smallest ratio and its
    // neighbours, to place the point between stations, put the mass flow 2.0e-4 below
    // the independent integration's on a bell of 105 stations, spaced unevenly around
    // its throat, where the stations' own smallest ratio puts it 2.2e-5 below.)
    RocketVariables& rv = *rocket;
    const unsigned s1 = rv.convergentSwitchIndex;
    const unsigned s2 = rv.divergentSwitchIndex;
    const unsigned t = rv.throatIndex;
    std::vector<double>& ratio = chokingRatio;
    ratio.assign(rv.stationCount, 0.0);
    unsigned best = 0;
    for (unsigned k = s1 + 1; k < s2; ++k) {
        double gamma = 0.0;
        const double mach = frozenMach(k, gamma);
        if (!(mach > 0.0) || !(computedArea[k] > 0.0))
            continue;
        ratio[k] = rv.area[k] * areaMachRatio(mach, gamma) / computedArea[k];
        if (std::isfinite(ratio[k]) && (best == 0 || ratio[k] < ratio[best]))
            best = k;
    }
    if (best == 0)
        return;
    // The mass flow stage scales the flow by throat area / odkMinArea: by the smallest
    // ratio.
    rv.odkMinArea = rv.area[t] / ratio[best];
    rv.odkMinAreaX = rv.x[best];
    rv.odkMinAreaU = stationU[best];
    rv.odkMinAreaRho = stationRho[best];
    // The stations up to the choking station carry the subsonic flow (never one before
    // the throat: there the flow is subsonic anyway), each corrected from its own area.
    sonicStation = std::max(best, t);
    for (unsigned k = t; k <= sonicStation; ++k)
        pressureCurve.interpolatedPressure[k] = 0;
}

bool ODK::asNearSonicAsTheChoke(unsigned k) const
{
    // Past the choking station the flow stays as near sonic over a few stations on a
    // fine grid (its area over its sonic area within 3e-7 of one at the next station on
    // a bell of 1,000 stations, within 2e-6 over several on one of 16,651): their areas
    // hardly tell their pressures, and a step held to POINT_TOL_ODK never settled there
    // (ODK07 on results within 1e-5 of the independent integration). They are held to
    // their mass flow, as the subsonic ones up to the choking station.
    return k < chokingRatio.size() && chokingRatio[k] > 0.0 && chokingRatio[k] < 1.0 + MF_TOL_ODK;
}

bool ODK::branchCorrection(unsigned k, double miss, double& d) const
{
    // A station whose flow lies on the other branch from the one its place asks for
    // (subsonic past the choking point, supersonic before it) cannot reach its area by
    // small steps along its sensitivity: that sensitivity points the other way, and the
    // step is held at the station upstream. Its pressure is taken to the state of the
    // right branch at its area, by the area-Mach relation of its frozen flow, whole.
    // Beside the choking point the two branches meet: a station there that meets its
    // area (its miss within the half tolerance its mass flow is held to) carries the
    // flow as it is, and is left alone (moved across, it swings from one side of the
    // point to the other as the point moves by a hair).
    const RocketVariables& rv = *rocket;
    if (k < rv.throatIndex)
        return false;
    double gamma = 0.0;
    const double mach = frozenMach(k, gamma);
    if (!(mach > 0.0))
        return false;
    const bool supersonic = k > sonicStation;
    if ((mach > 1.0) == supersonic)
        return false;
    if (!(std::fabs(miss) > 0.5 * POINT_TOL_ODK)) {
        d = 0.0;
        return true;
    }
    const double sonicArea = computedArea[k] / areaMachRatio(mach, gamma);
    const double target = rv.area[k] / rv.area[rv.throatIndex] * rv.odkMinArea;
    const double wanted = machOfAreaRatio(target / sonicArea, gamma, supersonic);
    // p/p0 of the frozen isentrope: (1 + (g-1)/2 M^2)^(-g/(g-1)).
    const double e = gamma / (gamma - 1.0);
    const double lnRatio = e
            * (std::log(1.0 + 0.5 * (gamma - 1.0) * wanted * wanted)
               - std::log(1.0 + 0.5 * (gamma - 1.0) * mach * mach));
    if (!std::isfinite(lnRatio))
        return false;
    d = lnRatio;
    return true;
}

bool ODK::subsonicPastSonicStation() const
{
    const unsigned s2 = rocket->divergentSwitchIndex;
    for (unsigned k = sonicStation + 1; k <= s2 && k < stationU.size(); ++k) {
        double gamma = 0.0;
        const double mach = frozenMach(k, gamma);
        if (mach > 0.0 && mach < 1.0)
            return true;
    }
    return false;
}
