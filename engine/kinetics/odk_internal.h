#pragma once
// What the kinetic solver's source files share and its callers do not need.
#include <atomic>

#include "core/flags.h"

namespace odk_internal {

// The user asked the running calculation to stop.
inline bool aborted()
{
    return abortFlag.load(std::memory_order_relaxed) != 0;
}

} // namespace odk_internal
