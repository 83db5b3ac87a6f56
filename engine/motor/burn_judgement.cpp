/*
 * Judges whether a run's burn series describe a burn by checking series lengths, finding the last
 * burning point, and then requiring each earlier point to be balanced and in range. It returns the
 * first fault found, in that order.
 */
#include "engine/motor/burn_judgement.h"

#include <cmath>
#include <vector>

#include "core/physical_limits.h"
#include "engine/flow/rocket_variables.h"

namespace {

// True only for finite values above 0; NaN and infinities fail.
bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

} // namespace

BurnFault judgeBurnSeries(const RocketVariables& run, bool figures)
{
    const std::size_t n = run.burnPoints;
    if (n < 2 || run.burnArea.size() < n)
        return BurnFault::NoResult;
    // Each listed series, read through its member pointer, must also hold n points.
    for (const RocketVariables::Series& s : RocketVariables::burnSeries())
        if ((run.*s.values).size() < n)
            return BurnFault::NoResult;
    std::size_t burning = n;
    // Walks back past the burnout; e.g. chamber pressures {5e6, 4e6, 0, 0} with positive areas
    // leave burning = 2.
    while (burning > 0 && !(run.burnArea[burning - 1] > 0.0 && run.burnChamberPressure[burning - 1] != 0.0))
        --burning;
    // No point burnt above the ambient pressure.
    if (burning == 0)
        return BurnFault::Unbalanced;
    // A point that never balanced keeps a chamber pressure of 0; a burn does not stop and
    // start again either.
    for (std::size_t i = 0; i < burning; ++i)
        if (run.burnChamberPressure[i] == 0.0)
            return BurnFault::Unbalanced;
    for (std::size_t i = 0; i < burning; ++i) {
        bool physical = physical::chamberPressureInRange(run.burnChamberPressure[i]) && positive(run.burnRate[i]);
        if (figures)
            physical = physical && std::isfinite(run.burnChamberT[i])
                    && run.burnChamberT[i] > physical::minChamberTemperature && positive(run.burnMassFlow[i])
                    && positive(run.burnCStar[i]) && std::isfinite(run.burnThrust[i]) && std::isfinite(run.burnIsp[i])
                    && std::isfinite(run.burnCE[i]);
        if (!physical)
            return BurnFault::FiguresOutOfRange;
    }
    // Times are checked over all n points, burnout included.
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(run.burnTimes[i]) || (i > 0 && run.burnTimes[i] < run.burnTimes[i - 1]))
            return BurnFault::FiguresOutOfRange;
    return BurnFault::None;
}
