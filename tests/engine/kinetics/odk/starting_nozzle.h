#pragma once
// The nozzle of the starting data set ("Conical 25"): a conical nozzle of 200 mm
// entrance, 100 mm throat and 500 mm exit diameter (exit area ratio 25), 30 and 15
// degree half-angles and a 50 mm throat fillet, built by the nozzle tab's own contour
// routine on any station count it accepts, in SI; with the chamber pressure of the
// starting configuration (53.3172 bar). Needs kavro_nozzle.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/flow/rocket_variables.h"
#include "nozzle/contour.h"

namespace odk_test {

// A conical nozzle as the nozzle tab builds it from its fields (millimetres and degrees)
// on `stations` stations, in SI, its throat the first station of the smallest area.
inline std::shared_ptr<RocketVariables> tabConicalNozzle(uint32_t stations, const ConicalParameters& fields,
                                                         const ConicalOptions& options)
{
    auto rv = std::make_shared<RocketVariables>();
    double throatDiameter = 0.0, curvature = 0.0;
    conicalContour(rv->x, rv->area, throatDiameter, curvature, stations, fields, options);
    // The contour is in millimetres.
    for (double& v : rv->x)
        v *= 1e-3;
    for (double& v : rv->area)
        v *= 1e-6;
    rv->stationCount = stations;
    rv->throatIndex = 0;
    for (uint32_t k = 1; k < stations; ++k)
        if (rv->area[k] < rv->area[rv->throatIndex])
            rv->throatIndex = k;
    rv->frozenIndex = stations;
    rv->throatDiameter = throatDiameter * 1e-3;
    rv->throatCurvatureRadius = curvature * 1e-3;
    rv->resizeStations();
    return rv;
}

inline std::shared_ptr<RocketVariables> startingConicalNozzle(uint32_t stations)
{
    auto rv = tabConicalNozzle(stations, ConicalParameters{200.0, 100.0, 500.0, 30.0, 15.0, 0.0, 50.0},
                               ConicalOptions{false, false, false, true});
    rv->chamberPressure = 53.3172e5;
    return rv;
}

} // namespace odk_test
