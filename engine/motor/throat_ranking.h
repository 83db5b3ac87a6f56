#pragma once
// The order in which a combustion-time search takes the throats that meet its target, the
// order a builder takes them in: first those whose motor stays inside the burn law's
// limits over the burn (no chamber extrapolated below the law's first limit or above its
// top), then the one nearest the throat the law's own inversion sizes (the chamber at which
// the law burns the mean rate the time needs), else the widest; between equals, the wider.
#include <cmath>
#include <optional>

struct MeetingThroat {
    double throat = 0.0; // m^2
    bool insideLaw = false;
};

// Whether `a` is taken before `b`; `inversion` is the inversion's throat [m^2], none where
// the law gives the mean rate at no single pressure.
inline bool takenBefore(const MeetingThroat& a, const MeetingThroat& b, std::optional<double> inversion)
{
    if (a.insideLaw != b.insideLaw)
        return a.insideLaw;
    auto distance
            = [&](double throat) { return inversion ? std::fabs(std::log(throat / *inversion)) : -std::log(throat); };
    const double da = distance(a.throat), db = distance(b.throat);
    if (da != db)
        return da < db;
    return a.throat > b.throat;
}
