// Where the passes of a combustion-time target start: the pressure at which the burn law
// gives the mean burn rate the target needs, by its inversion p = (r/a)^(1/n) where an
// interval holds it, at a limit where the rate steps across it, and never a refusal
// while some pressure of a burning chamber gives a rate on either side of it.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/physical_limits.h"
#include "engine/flow/burn_law.h"

namespace {

// An interval in MPa and mm/s: lower, upper, a, n.
struct Interval {
    double lower, upper, a, n;
};
struct Law {
    std::vector<std::pair<double, double>> limits;
    std::vector<double> a, n;
};
Law inSI(const std::vector<Interval>& intervals)
{
    Law law;
    for (const Interval& i : intervals) {
        law.limits.emplace_back(i.lower * 1e6, i.upper * 1e6);
        law.a.push_back(i.a * 1e-3 * std::pow(1e-6, i.n));
        law.n.push_back(i.n);
    }
    return law;
}

} // namespace

TEST(BurnTimeStart, StartsWhereTheLawGivesTheMeanRate)
{
    const double ambient = 101325.0;
    struct Case {
        const char* what;
        std::vector<Interval> law;
        double rate; // mm/s
        double pressure; // MPa, by hand
        double exponent;
        bool belowLaw;
        // The interval of n = 0 whose middle the start is, MPa (0, 0 for none).
        double flatFrom, flatTo;
    };
    const Case cases[] = {
            // 8.26 mm/s at 1 MPa.
            {"the inversion inside the interval", {{0.1, 10.0, 8.26, 0.319}}, 8.26, 1.0, 0.319, false, 0.0, 0.0},
            // (5/8.26)^(1/0.319) = 0.2074 MPa, below the first limit: the first law extended.
            {"below the first interval",
             {{0.5, 10.0, 8.26, 0.319}},
             5.0,
             std::pow(5.0 / 8.26, 1.0 / 0.319),
             0.319,
             true,
             0.0,
             0.0},
            // A plateau at the rate: the middle of its interval in ln p, sqrt(3 x 200).
            {"a plateau at the rate",
             {{0.1, 3.0, 7.0, 0.4}, {3.0, 200.0, 12.0, 0.0}},
             12.0,
             std::sqrt(600.0),
             0.0,
             false,
             3.0,
             200.0},
            // 11.5 mm/s: the lower law reaches 7 x 3^0.4 = 10.86 mm/s at 3 MPa, the plateau
            // above burns at 12: the rate steps across 11.5 at 3 MPa.
            {"a rate between a law and the plateau above it",
             {{0.1, 3.0, 7.0, 0.4}, {3.0, 200.0, 12.0, 0.0}},
             11.5,
             3.0,
             0.0,
             false,
             0.0,
             0.0},
            // 12 mm/s: 10.86 below 3 MPa and the plateau's 10.2 up to 6 MPa fall short, the
            // law above gives 8 x 6^0.35 = 15.0 mm/s at 6 MPa.
            {"a plateau between two laws",
             {{0.1, 3.0, 7.0, 0.4}, {3.0, 6.0, 10.2, 0.0}, {6.0, 200.0, 8.0, 0.35}},
             12.0,
             6.0,
             0.35,
             false,
             0.0,
             0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Law law = inSI(c.law);
        const BurnTimeStart start = BurnLaw(law.limits, law.a, law.n).startForMeanRate(c.rate * 1e-3, ambient);
        EXPECT_FALSE(start.unreachable);
        EXPECT_NEAR(start.pressure / (c.pressure * 1e6), 1.0, 1e-9);
        EXPECT_EQ(start.exponent, c.exponent);
        EXPECT_EQ(start.belowLaw, c.belowLaw);
        EXPECT_FALSE(start.aboveLaw);
        EXPECT_NEAR(start.flatFrom, c.flatFrom * 1e6, 1e-3);
        EXPECT_NEAR(start.flatTo, c.flatTo * 1e6, 1e-3);
    }
}

TEST(BurnTimeStart, ARateNoBurningChamberGivesIsUnreachable)
{
    const double ambient = 101325.0;
    struct Case {
        const char* what;
        std::vector<Interval> law;
        double rate; // mm/s
        double lowest, highest; // mm/s, the law's rates from the ambient pressure up, by hand
    };
    const Case cases[] = {
            {"a plateau at another rate", {{0.1, 10.0, 6.0, 0.0}}, 4.0, 6.0, 6.0},
            // The law gives 8.26 x 0.101325^0.319 = 3.98 mm/s at the ambient pressure; 15 mm
            // in 7 s needs 2.14 mm/s, a chamber far below it. Its highest rate is the one at
            // the highest chamber pressure, 1e4 MPa.
            {"a rate only a chamber below the ambient pressure gives",
             {{0.1, 10.0, 8.26, 0.319}},
             15.0 / 7.0,
             8.26 * std::pow(0.101325, 0.319),
             8.26 * std::pow(physical::maxChamberPressure / 1e6, 0.319)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Law law = inSI(c.law);
        const BurnTimeStart start = BurnLaw(law.limits, law.a, law.n).startForMeanRate(c.rate * 1e-3, ambient);
        EXPECT_TRUE(start.unreachable);
        EXPECT_NEAR(start.lowestRate / (c.lowest * 1e-3), 1.0, 1e-9);
        EXPECT_NEAR(start.highestRate / (c.highest * 1e-3), 1.0, 1e-9);
    }
}
