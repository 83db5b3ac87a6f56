#pragma once
// The nozzle of a run: loadNozzle fills a run's station x coordinates [m], station
// areas [m^2], throat diameter [m] and throat curvature radius [m].
//   "Current": the current nozzle of the nozzle tab, converted from its unit. When the
//     tab has accepted no contour yet: the box "Nozzle load failed, no nozzle displayed
//     in nozzle definition tab" and false, without a load code. When the tab refuses
//     the fields it shows now: L08 and a box with the tab's own refusal and rule ("Nozzle
//     load failed for 'Current', the nozzle definition tab refuses its fields: ..."),
//     never the stations of an earlier nozzle.
//   any other name: the member of Nozzles.json, rebuilt by the contour routines and
//     converted from its "Units". A missing file (F08) or an unparsable one (F24) raises
//     L08 without a box (the file code names the file); one that cannot be opened L08
//     and its box. A name that is not stored, an entry of the wrong shape, and one whose
//     geometry or stations the nozzle tab would refuse raise L08 with a box naming the
//     nozzle and the reason, in the tab's words with its rule as the informative text
//     ("Nozzle load failed for 'N': Invalid number of points for nozzle representation").
//   either: stations a run cannot compute (nozzle::stationsRefusal, nozzle_limits.h)
//     raise L08 with the rule they break.
// The outputs are written only when the result is true. L08 is never cleared here: the
// caller clears it before the call. The boxes (critical, untitled, without parent) are
// appended to `refusals`, never null, for the caller's view to show; the loader shows
// nothing.
#include <string>
#include <vector>

#include "core/view_message.h"

bool loadNozzle(const std::string& name, std::vector<double>& x, std::vector<double>& A, double& throatDiameter,
                double& throatCurvatureRadius, ViewMessages* refusals);
