/*
 * Defines the run record's out-of-class parts: the constructor, fixed tables of member pointers
 * and a check on the nozzle contour. The tables let callers loop over the station result vectors
 * and the burn-time series without naming each member. resizeStations walks the station table to
 * size every result vector to stationCount. throatIsNarrowest reads only area, stationCount and
 * throatIndex.
 */
#include "engine/flow/rocket_variables.h"

#include <algorithm>

#include "core/preferences.h"

// Every other member takes its in-class default; only the chamber temperature's start value comes
// from the preferences.
RocketVariables::RocketVariables() : chamberT(T_SEED)
{ }

void RocketVariables::resizeStations()
{
    const std::size_t n = stationCount;
    // Existing entries survive a resize, so a shorter stationCount truncates and a longer one
    // appends. The member pointer is compared to choose the fill value, so only stationScale
    // starts new stations at 1.0.
    for (std::vector<double> RocketVariables::*v : stationResults())
        (this->*v).resize(n, v == &RocketVariables::stationScale ? 1.0 : 0.0);
}

const std::array<std::vector<double> RocketVariables::*, 19>& RocketVariables::stationResults()
{
    using R = RocketVariables;
    // Built once on first call and shared after. A station vector missing from this list is never
    // resized by resizeStations.
    static const std::array<std::vector<double> R::*, 19> vectors{&R::T,
                                                                  &R::p,
                                                                  &R::h,
                                                                  &R::s,
                                                                  &R::rho,
                                                                  &R::soundSpeed,
                                                                  &R::u,
                                                                  &R::mach,
                                                                  &R::gamma,
                                                                  &R::cp,
                                                                  &R::cv,
                                                                  &R::viscosity,
                                                                  &R::conductivity,
                                                                  &R::prandtlCp,
                                                                  &R::prandtl,
                                                                  &R::massFlow,
                                                                  &R::molecularWeight,
                                                                  &R::stationScale,
                                                                  &R::bartzH};
    return vectors;
}

const std::array<RocketVariables::Series, 9>& RocketVariables::burnSeries()
{
    // The order here is the order the results show; burnTimes stays first as the time axis of the
    // other eight.
    static const std::array<Series, 9> series{{
            {&RocketVariables::burnTimes, "Time"},
            {&RocketVariables::burnChamberPressure, "Chamber pressure"},
            {&RocketVariables::burnChamberT, "Combustion temperature"},
            {&RocketVariables::burnThrust, "Thrust"},
            {&RocketVariables::burnIsp, "Isp"},
            {&RocketVariables::burnCStar, "c*"},
            {&RocketVariables::burnCE, "CE"},
            {&RocketVariables::burnMassFlow, "Mass flow"},
            {&RocketVariables::burnRate, "Burn rate"},
    }};
    return series;
}

bool throatIsNarrowest(const RocketVariables& rv)
{
    // Only stations that have both a count entry and a stored area are checked, so a short area
    // vector limits the scan.
    const std::size_t n = std::min<std::size_t>(rv.stationCount, rv.area.size());
    // A throat outside the checked stations makes the contour unusable rather than narrowest.
    if (rv.throatIndex >= n)
        return false;
    // With a throat area of 1e-3 the limit is 0.999999e-3: a station at 0.9999995e-3 passes, and
    // one at 0.999998e-3 fails. The throat itself never falls below its own limit.
    const double limit = rv.area[rv.throatIndex] * (1.0 - THROAT_AREA_TOLERANCE);
    for (std::size_t k = 0; k < n; ++k) {
        if (rv.area[k] < limit)
            return false;
    }
    return true;
}
