#pragma once
#include <cmath>

// pi as the program's geometry writes it: the seven-digit 3.141592, not the true value.
// The stored burn-back curves and nozzle stations (A = pi R^2), the grain and nozzle
// figures shown and every diameter a run derives from an area were computed with it: a
// truer pi would move them in the seventh digit, and a stored curve would no longer match
// the same grain computed again.
namespace geometry {

constexpr double pi = 3.141592;
constexpr double halfPi = pi / 2; // 1.570796
constexpr double twoPi = 2 * pi; // 6.283184
// Degrees to radians with that pi.
constexpr double degree = pi / 180;

// The diameter of a circle of area `area` with that pi, as a run derives a throat's or an
// exit's diameter from its area (m from m^2).
inline double diameterOfArea(double area)
{
    return 2.0 * std::sqrt(area / pi);
}

// The true pi, for the one thing that needs it: measuring how far the geometry's pi lies
// from the one the standard library's trigonometry (std::asin, std::acos) works with.
constexpr double truePi = 3.14159265358979323846;

} // namespace geometry
