// A burn law whose intervals overlap runs as typed: where two overlap the later in stored
// order holds within its own limits, elsewhere the interval that holds the pressure;
// below the lowest limit the law that holds just above it is extended (V00), from the
// largest upper limit on the later of the intervals that end there (V01). The rate
// lookup, the pieces a chamber walks along and the law's top give the same answer. The
// expectations are the laws read by hand, written out below as the intervals they run.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/flow/burn_law.h"

namespace {

// An interval in MPa and mm/s: lower, upper, a, n.
struct Interval {
    double lower, upper, a, n;
};

BurnLaw lawOf(const std::vector<Interval>& intervals)
{
    std::vector<std::pair<double, double>> limits;
    std::vector<double> a, n;
    for (const Interval& i : intervals) {
        limits.emplace_back(i.lower * 1e6, i.upper * 1e6);
        a.push_back(i.a * 1e-3 * std::pow(1e-6, i.n));
        n.push_back(i.n);
    }
    return BurnLaw(limits, a, n);
}

// The coefficient a of a law in mm/s for p in MPa, from its SI value.
double mmPerSecond(double aSI, double n)
{
    return aSI / (1e-3 * std::pow(1e-6, n));
}

struct Probe {
    double p; // MPa
    double a; // mm/s, by hand
    BurnLaw::Where where;
};

void expectLaw(const BurnLaw& law, const std::vector<Probe>& probes, double topMPa)
{
    EXPECT_DOUBLE_EQ(law.top(), topMPa * 1e6);
    const std::vector<BurnLaw::Piece>& pieces = law.pieces();
    ASSERT_FALSE(pieces.empty());
    // The pieces cover the pressure axis from 0 up without end, one after the other.
    EXPECT_EQ(pieces.front().lower, 0.0);
    EXPECT_EQ(pieces.back().upper, std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k)
        EXPECT_EQ(pieces[k].upper, pieces[k + 1].lower) << k;
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.p);
        const double p = probe.p * 1e6;
        const BurnLaw::Rate rate = law.rateAt(p);
        EXPECT_EQ(rate.where, probe.where);
        EXPECT_NEAR(mmPerSecond(rate.a, rate.n), probe.a, 1e-9);
        // The chamber's walk reads the same law there.
        const BurnLaw::Piece& piece = pieces[law.pieceFrom(p)];
        EXPECT_LE(piece.lower, p);
        EXPECT_LT(p, piece.upper);
        EXPECT_NEAR(mmPerSecond(piece.a, piece.n), probe.a, 1e-9);
    }
}

} // namespace

TEST(NestedBurnLaw, TwoNestedIntervalsRunAsTyped)
{
    // [1, 10) a 8.26 with [2, 3) a 20 inside it, both n 0.319: by hand the law runs
    // 8.26 below 2 MPa, 20 from 2 to 3 MPa, 8.26 again from 3 to 10 MPa, whose top is
    // 10 MPa; above it the interval that ends there, [1, 10), is extended.
    const BurnLaw law = lawOf({{1.0, 10.0, 8.26, 0.319}, {2.0, 3.0, 20.0, 0.319}});
    using W = BurnLaw::Where;
    expectLaw(law,
              {{0.5, 8.26, W::BelowLaw},
               {1.0, 8.26, W::Inside},
               {1.99, 8.26, W::Inside},
               {2.0, 20.0, W::Inside},
               {2.99, 20.0, W::Inside},
               {3.0, 8.26, W::Inside},
               {5.0, 8.26, W::Inside},
               {9.99, 8.26, W::Inside},
               {10.0, 8.26, W::AboveLaw},
               {50.0, 8.26, W::AboveLaw}},
              10.0);
    EXPECT_TRUE(law.usable());
}

TEST(NestedBurnLaw, ThreeNestedIntervalsRunAsTyped)
{
    // [1, 10) a 8.26, [2, 8) a 12, [3, 5) a 20: by hand 8.26 from 1 to 2, 12 from 2 to 3,
    // 20 from 3 to 5, 12 from 5 to 8, 8.26 from 8 to 10 MPa.
    const BurnLaw law = lawOf({{1.0, 10.0, 8.26, 0.319}, {2.0, 8.0, 12.0, 0.3}, {3.0, 5.0, 20.0, 0.2}});
    using W = BurnLaw::Where;
    expectLaw(law,
              {{0.2, 8.26, W::BelowLaw},
               {1.5, 8.26, W::Inside},
               {2.5, 12.0, W::Inside},
               {4.0, 20.0, W::Inside},
               {6.0, 12.0, W::Inside},
               {9.0, 8.26, W::Inside},
               {11.0, 8.26, W::AboveLaw}},
              10.0);
}

TEST(NestedBurnLaw, OverlapsAtTheEndsOfTheLaw)
{
    using W = BurnLaw::Where;
    // Two intervals ending at the top: the later holds below it and is extended above it.
    expectLaw(lawOf({{1.0, 10.0, 8.26, 0.319}, {4.0, 10.0, 6.0, 0.3}}),
              {{3.0, 8.26, W::Inside}, {5.0, 6.0, W::Inside}, {12.0, 6.0, W::AboveLaw}}, 10.0);
    // Two starting at the bottom: the later holds above it and is extended below it.
    expectLaw(lawOf({{1.0, 10.0, 8.26, 0.319}, {1.0, 3.0, 6.0, 0.3}}),
              {{0.5, 6.0, W::BelowLaw}, {2.0, 6.0, W::Inside}, {5.0, 8.26, W::Inside}}, 10.0);
    // A later interval that overlaps the top of an earlier one and reaches above it.
    expectLaw(lawOf({{1.0, 5.0, 8.26, 0.319}, {3.0, 12.0, 6.0, 0.3}}),
              {{2.0, 8.26, W::Inside}, {4.0, 6.0, W::Inside}, {11.0, 6.0, W::Inside}, {13.0, 6.0, W::AboveLaw}}, 12.0);
}

TEST(NestedBurnLaw, LawsInOrderRunAsBefore)
{
    using W = BurnLaw::Where;
    // Two intervals with a gap between them: no rate in the gap.
    const BurnLaw gap = lawOf({{1.0, 2.0, 8.26, 0.319}, {3.0, 5.0, 6.0, 0.3}});
    EXPECT_EQ(gap.rateAt(2.5e6).where, W::InGap);
    EXPECT_DOUBLE_EQ(gap.top(), 5e6);
    // A last interval of no width (stored with its upper limit equal to its lower): it
    // holds from its lower limit on, above the law.
    const BurnLaw closed = lawOf({{1.0, 10.0, 8.26, 0.319}, {10.0, 10.0, 6.0, 0.3}});
    EXPECT_NEAR(mmPerSecond(closed.rateAt(9e6).a, 0.319), 8.26, 1e-9);
    EXPECT_EQ(closed.rateAt(10e6).where, W::AboveLaw);
    EXPECT_NEAR(mmPerSecond(closed.rateAt(10e6).a, 0.3), 6.0, 1e-9);
    EXPECT_NEAR(mmPerSecond(closed.pieces()[closed.pieceFrom(20e6)].a, 0.3), 6.0, 1e-9);
}

TEST(NestedBurnLaw, ALimitThatIsNoNumberHoldsNothing)
{
    // The loader refuses such a law; a record filled otherwise must not upset the law.
    const BurnLaw law
            = BurnLaw({{1e6, 10e6}, {std::nan(""), 3e6}}, {8.26e-3 * std::pow(1e-6, 0.319), 1.0}, {0.319, 0.3});
    EXPECT_DOUBLE_EQ(law.top(), 10e6);
    EXPECT_NEAR(mmPerSecond(law.rateAt(2e6).a, 0.319), 8.26, 1e-9);
}
