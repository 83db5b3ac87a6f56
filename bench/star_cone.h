#pragma once
// The cone the optimisation panel's star-grain runs are sized on: 80 mm entrance, 25 mm
// throat, 80 mm exit, 45 and 15 degree half-angles, 100 stations. Kept apart from the
// benchmark helpers so programs that do not link Google Benchmark can use it.
#include "nozzle/nozzle_model.h"

namespace panel_run {

inline ConicalForm starCone()
{
    ConicalForm cone;
    cone.points = "100";
    cone.entrance = "80";
    cone.throat = "25";
    cone.exit = "80";
    cone.convergentAngle = "45";
    cone.divergentAngle = "15";
    return cone;
}

} // namespace panel_run
