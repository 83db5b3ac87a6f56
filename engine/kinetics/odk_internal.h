#pragma once
// What the kinetic solver's source files share and its callers do not need.
#include <atomic>
#include <cstddef>
#include <vector>

#include "core/flags.h"

namespace odk_internal {

// The user asked the running calculation to stop.
inline bool aborted()
{
    return abortFlag.load(std::memory_order_relaxed) != 0;
}

// The shape-preserving cubic through the values v at the ascending nodes x (Fritsch and
// Butland, "A method for constructing local monotone piecewise cubic interpolants", SIAM
// J. Sci. Stat. Comput. 5, 1984) on the interval from node k to k + 1, at xi: its value,
// and its derivative in `slope`. Between two nodes it never leaves their values.
double shapePreservingCubic(const std::vector<double>& v, const std::vector<double>& x, std::size_t k, double xi,
                            double& slope);

} // namespace odk_internal
