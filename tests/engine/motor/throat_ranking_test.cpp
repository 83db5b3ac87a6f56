// The order of the throats that meet a combustion-time target: a motor that stays inside
// its burn law comes before one the law was never measured for, however near the other
// lies to the law's inversion; among equals the nearest to the inversion, else the widest.
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/motor/throat_ranking.h"

namespace {

// Throat areas in mm^2 (only ratios count).
std::vector<double> ranked(std::vector<MeetingThroat> throats, std::optional<double> inversion)
{
    std::stable_sort(throats.begin(), throats.end(),
                     [&](const MeetingThroat& a, const MeetingThroat& b) { return takenBefore(a, b, inversion); });
    std::vector<double> out;
    for (const MeetingThroat& t : throats)
        out.push_back(t.throat);
    return out;
}

} // namespace

TEST(MeetingThroats, InsideTheLawFirstThenNearestTheInversionElseTheWidest)
{
    struct Case {
        const char* what;
        std::vector<MeetingThroat> throats;
        std::optional<double> inversion;
        std::vector<double> order;
    };
    const Case cases[] = {
            // The inversion's own throat meets the target with its motor below the law's
            // first limit; a throat twice as wide whose motor stays inside comes first.
            {"inside before the inversion's own", {{100.0, false}, {200.0, true}}, 100.0, {200.0, 100.0}},
            // Three outside, one inside that lies furthest from the inversion.
            {"inside before nearer ones",
             {{95.0, false}, {105.0, false}, {300.0, true}, {50.0, false}},
             100.0,
             {300.0, 105.0, 95.0, 50.0}},
            // No inversion: the widest of the inside ones, then the widest outside.
            {"no inversion", {{400.0, false}, {100.0, true}, {150.0, true}}, std::nullopt, {150.0, 100.0, 400.0}},
            // All inside: by distance in ln At from the inversion (120 is ln 1.2 away,
            // 90 ln 1.11), equal distances (50 and 200 are both ln 2 away) the wider.
            {"all inside",
             {{120.0, true}, {50.0, true}, {90.0, true}, {200.0, true}},
             100.0,
             {90.0, 120.0, 200.0, 50.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ranked(c.throats, c.inversion), c.order);
    }
}
