#pragma once
// When a grain has burnt out: the one rule by which the grain provider settles the end of
// a loaded burn-back curve and the engine's grain runs end a burn.
#include <algorithm>

// Share of the ignition area at or below which a burning area is a surface burnt away.
// The burn-back formulas subtract lengths as large as the case, so where the surface is
// gone they leave a rounding residue of either sign instead of 0: up to 1.1e-5 of the
// ignition area over a sweep of star shapes (the literal pi 3.141592 against the exact
// one, and the single-precision distances of the grain tab). The share is about ten times
// that.
constexpr double burntOutShare = 1e-4;

// The largest burning area that is no surface on a grain whose area at ignition is
// `ignitionArea` (in the same unit): an area within it of 0, of either sign, has burnt
// out. 0 for a grain without area at ignition.
constexpr double burntOutArea(double ignitionArea)
{
    return burntOutShare * std::max(ignitionArea, 0.0);
}

// Whether a sample of a burn-back curve has burnt out: one with no area, or the last
// sample (the end of the web, where the surface is gone) within the residue. The residue
// marks that sample alone: a finely sampled curve has real surfaces smaller than the
// share just before its end, and those still burn. A burn point that has burnt out is no
// chamber: a grain run does not search its balance.
constexpr bool burntOutSample(double area, double ignitionArea, bool lastSample)
{
    return !(area > 0.0) || (lastSample && area <= burntOutArea(ignitionArea));
}
