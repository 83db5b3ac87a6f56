#pragma once
// How the performance search narrows its range of chamber pressures from one pass to the
// next (performance_search.cpp).

// The pressure range of the next pass, from the indices of the best (b) and second-best
// (s) of the K samples over [lo, hi]; false when the range cannot shrink (best at the top
// with the second best at the bottom, or no usable sample).
bool shrinkPerformanceRange(int b, int s, int K, double& lo, double& hi);
