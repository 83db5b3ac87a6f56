#pragma once
// Random measured-like nozzle contours: a bell as a wall measured on a machine comes, with
// a ripple on its radius and its stations at uneven x. Contour `index` of `seed` is the
// same on every run and every machine: it has its own generator, seeded from both, and
// its shapes use arithmetic and square roots alone (libm's sin or pow round differently
// in the last bit under glibc's FMA and plain variants, and a kinetic run's path moves
// with that bit).
//
// Throat of 100 mm diameter at x = 0 (A/At exactly 1), 30 to 300 stations in all:
// - convergent: 10 to 30 % of the stations (at least 8), from a contraction A/At 2.5 to 5
//   over 50 to 150 mm, its radius falling from the entrance's as (1 - s)^2 or as the
//   smoothstep 1 - 3 s^2 + 2 s^3 (one in two);
// - divergent: the other stations (at least 20), to an exit A/At 8 to 60 over 200 to
//   600 mm; radius rt + (re - rt) (1 - (1 - s)^2 (1 - (q - 2) s)), a bell leaving the
//   throat with q = 1.4 to 2.6 times its mean slope and ending parallel to the axis,
//   times 1 + a w(k s): a ripple a of 0.5 to 3 % in k = 1 to 4 waves, w a sine-like
//   wave of parabolic arcs (period 1, peaks +-1, slope continuous), faded in over the
//   first 5 % of the length so that the throat stays the smallest area (and every
//   divergent station kept at least 1e-6 above the throat's radius);
// - s the fraction of the part's length; the stations at uniform random s, sorted (so
//   some lie microns apart and others centimetres), none within 1e-4 of the throat's
//   end, the entrance and the exit at the ends of their parts.
// All draws are uniform.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace measured_like {

inline constexpr double throatRadius = 0.05; // m

// What was drawn for one contour, to show beside its runs.
struct Shape {
    unsigned convergentStations = 0, divergentStations = 0;
    double contraction = 0.0, convergentLength = 0.0; // A/At, m
    double exitRatio = 0.0, divergentLength = 0.0; // A/At, m
    double bellSlope = 0.0, ripple = 0.0; // q, a (fraction of the radius)
    unsigned waves = 0; // k
    bool smoothstepConvergent = false;
};

struct Contour {
    Shape shape;
    std::vector<std::array<double, 2>> stations; // x in m, A/At, x rising
};

namespace detail {

// `n` distinct fractions of a length, sorted, none within 1e-4 of either end (no station
// closer than 5 microns to the throat).
inline std::vector<double> fractions(std::mt19937_64& rng, unsigned n)
{
    std::uniform_real_distribution<double> u(1e-4, 1.0 - 1e-4);
    std::vector<double> s;
    while (s.size() < n) {
        s.clear();
        for (unsigned i = 0; i < n; ++i)
            s.push_back(u(rng));
        std::sort(s.begin(), s.end());
        s.erase(std::unique(s.begin(), s.end()), s.end());
    }
    return s;
}

// A sine-like wave of period 1 and peaks +-1 made of two parabolic arcs, its slope
// continuous.
inline double wave(double phase)
{
    const double t = phase - std::floor(phase);
    return t < 0.5 ? 16.0 * t * (0.5 - t) : -16.0 * (t - 0.5) * (1.0 - t);
}

} // namespace detail

inline Contour measuredLikeContour(uint64_t seed, uint64_t index)
{
    std::mt19937_64 rng(seed * 1000003u + index);
    const auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const auto integer = [&rng](unsigned a, unsigned b) { return std::uniform_int_distribution<unsigned>(a, b)(rng); };
    Contour c;
    Shape& f = c.shape;
    const unsigned total = integer(30, 300);
    f.convergentStations = std::clamp(static_cast<unsigned>(std::lround(total * uniform(0.1, 0.3))), 8u, total - 21);
    f.divergentStations = total - f.convergentStations - 1;
    f.contraction = uniform(2.5, 5.0);
    f.convergentLength = uniform(0.05, 0.15);
    f.smoothstepConvergent = uniform(0.0, 1.0) < 0.5;
    f.exitRatio = uniform(8.0, 60.0);
    f.divergentLength = uniform(0.2, 0.6);
    f.bellSlope = uniform(1.4, 2.6);
    f.waves = integer(1, 4);
    f.ripple = uniform(0.005, 0.03);

    const double rt = throatRadius;
    // Convergent: the entrance at s = 0, then random s up to the throat (s = 1, not included).
    std::vector<double> s = detail::fractions(rng, f.convergentStations - 1);
    s.insert(s.begin(), 0.0);
    const double rc = rt * std::sqrt(f.contraction);
    for (const double si : s) {
        const double fall = f.smoothstepConvergent ? 1.0 - si * si * (3.0 - 2.0 * si) : (1.0 - si) * (1.0 - si);
        const double r = rt + (rc - rt) * fall;
        c.stations.push_back({-f.convergentLength * (1.0 - si), (r / rt) * (r / rt)});
    }
    c.stations.push_back({0.0, 1.0});
    // Divergent: random s after the throat, the exit at s = 1.
    s = detail::fractions(rng, f.divergentStations - 1);
    s.push_back(1.0);
    const double re = rt * std::sqrt(f.exitRatio);
    for (const double si : s) {
        const double rest = (1.0 - si) * (1.0 - si) * (1.0 - (f.bellSlope - 2.0) * si); // falls from 1 to 0
        const double bell = rt + (re - rt) * (1.0 - rest);
        const double ripple = f.ripple * detail::wave(f.waves * si) * std::min(1.0, si / 0.05);
        const double r = std::max(bell * (1.0 + ripple), rt * (1.0 + 1e-6));
        c.stations.push_back({f.divergentLength * si, (r / rt) * (r / rt)});
    }
    return c;
}

} // namespace measured_like
