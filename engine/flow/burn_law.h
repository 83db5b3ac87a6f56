#pragma once
// A propellant's burn law as one value: r = a p^n [m/s, p in Pa] by intervals [pMin, pMax)
// of the chamber pressure, read from a run record's three vectors (vieilleLimits, vieilleA,
// vieilleN; as many intervals as the shortest of them holds). The law runs as typed: where
// two intervals overlap, the later in stored order holds within its own limits, and
// elsewhere the interval that holds p; the law's top is its largest upper limit. A solver
// reads it when a run starts, so that every question the run asks of the law reads the
// same intervals:
//   the rate at a pressure, and where that pressure lies in the law (rateAt);
//   the pieces a motor's chamber walks along from balance to balance (pieces);
//   the pressure that gives a mean burn rate (startForMeanRate).
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

// Where the passes of a combustion-time target start: the chamber pressure at which the
// burn law gives the mean burn rate the target needs (the first interval that holds its
// own inversion, or the first extended below its lower limit; else a limit where the rate
// steps across it; else where the law comes nearest it), and the exponent that steers the
// passes. `lowest` is the lowest pressure of a burning chamber (the ambient pressure).
struct BurnTimeStart {
    double pressure = 0.0; // Pa
    double exponent = 0.0;
    bool belowLaw = false, aboveLaw = false; // below the first limit (V00), from the last on (V01)
    // Where the mean rate is that of an interval with n = 0, every pressure of it gives the
    // rate and the start is its middle: its limits [Pa] (the upper infinite for an open
    // last interval). Both 0 otherwise.
    double flatFrom = 0.0, flatTo = 0.0;
    // No pressure from `lowest` up to the highest chamber pressure gives the mean rate:
    // the law's rates there lie between lowestRate and highestRate [m/s].
    bool unreachable = false;
    double lowestRate = 0.0, highestRate = 0.0;
};

class BurnLaw {
public:
    // Where a pressure lies in the law, which says which coefficients hold there.
    enum class Where {
        Inside, // in an interval (the later one where two overlap)
        BelowLaw, // below the lowest limit: the law that holds just above it (V00)
        AboveLaw, // at or above the top: the later interval of those that end there (V01)
        InGap, // between two intervals: no rate is defined (V00)
        Nowhere, // a law without intervals, or a pressure not above 0
    };
    // The coefficients of the law at a pressure; 0 where no rate is defined.
    struct Rate {
        double a = 0.0, n = 0.0;
        Where where = Where::Nowhere;
        bool found() const { return where != Where::InGap && where != Where::Nowhere; }
    };
    // A piece of the pressure axis, [lower, upper) with r = a p^n.
    struct Piece {
        double lower, upper, a, n;
        // The burn rate at p [m/s].
        double rate(double p) const { return a * std::pow(p, n); }
    };

    BurnLaw() = default;
    BurnLaw(const std::vector<std::pair<double, double>>& limits, const std::vector<double>& a,
            const std::vector<double>& n);

    // The intervals of the law as it runs: in ascending order, none overlapping.
    std::size_t intervals() const { return intervals_.size(); }
    // The largest upper limit [Pa] (infinite for a last interval stored open above); 0 for
    // a law without intervals.
    double top() const { return intervals_.empty() ? 0.0 : intervals_.back().upper; }
    // The first interval's lower limit [Pa], below which the law is extended (V00); 0 for
    // a law without intervals.
    double bottom() const { return intervals_.empty() ? 0.0 : intervals_.front().lower; }
    // Whether the rate steps (or a gap opens) where piece k + 1 starts.
    bool stepsAfter(std::size_t k) const
    {
        if (k + 1 >= pieces_.size())
            return false;
        const Piece &below = pieces_[k], &above = pieces_[k + 1];
        const double L = above.lower;
        return below.upper < L || std::fabs(below.rate(L) - above.rate(L)) > 1e-9 * above.rate(L);
    }
    // Every interval has a positive coefficient a and an exponent n that is a number, and
    // the law has stable pieces to walk along when it has intervals.
    bool usable() const;

    // The coefficients at pressure p: those of the interval that holds it, the first or
    // the last interval's extended beyond the law, none in a gap between two intervals.
    Rate rateAt(double p) const;

    // The law as pieces of the pressure axis: the first reaches down to 0 and the last up
    // to infinity (the lookup's extensions). Between two pieces that do not meet (a gap in
    // the law) a chamber keeps the law it holds, as a run keeps the coefficients it found
    // last: the piece it came from reaches up (or down) to the next (reachUp, reachDown).
    // Empty when the law has no stable balances to walk along: no interval, an n of 1 or
    // more, or lower limits out of stored order (the propellant loader refuses all three).
    const std::vector<Piece>& pieces() const { return pieces_; }
    // The last piece that starts at or below p: the one that holds p, or the one below the
    // gap that holds it (0 for a law without pieces).
    std::size_t pieceFrom(double p) const
    {
        std::size_t k = 0;
        while (k + 1 < pieces_.size() && pieces_[k + 1].lower <= p)
            ++k;
        return k;
    }
    // How far a chamber holding piece k burns by its law: up to where the next piece
    // starts, down to where the one below ends. (Inline, as pieceFrom: a grain run asks at
    // every point.)
    double reachUp(std::size_t k) const { return k + 1 < pieces_.size() ? pieces_[k + 1].lower : pieces_[k].upper; }
    double reachDown(std::size_t k) const { return k > 0 ? pieces_[k - 1].upper : pieces_[k].lower; }

    // The inversion of the law for a mean burn rate [m/s], for a burn whose chamber lies
    // at `lowest` [Pa] or above.
    BurnTimeStart startForMeanRate(double meanRate, double lowest) const;

private:
    // An interval: the same four numbers as a piece.
    using Interval = Piece;
    // The typed intervals as the law runs them: the axis cut at every limit, each cut held
    // by the last interval in stored order that covers it, neighbouring cuts of one
    // interval joined; an interval of no width only where it ends the law (a last
    // interval stored with its upper limit equal to its lower).
    static std::vector<Interval> asTyped(const std::vector<Interval>& typed);
    // The pressures at which interval k's law can burn, from `lowest` to the highest
    // chamber pressure; empty (second not above first) where it burns at none of them.
    std::pair<double, double> burningSpan(std::size_t k, double lowest) const;
    // The inversion p = (r/a)^(1/n) interval by interval, a limit where the rate steps
    // across the mean rate, and the pressure where the law comes nearest it: each the
    // start it gives (pressure and interval), or false.
    bool invert(double meanRate, double& p, std::size_t& k) const;
    bool stepAcross(double meanRate, double lowest, double& p, std::size_t& k) const;
    bool nearest(double meanRate, double lowest, double& p, std::size_t& k) const;

    std::vector<Interval> intervals_;
    std::vector<Piece> pieces_;
    bool valid_ = true; // every a above 0 and finite, every n finite
    bool stable_ = true; // every n below 1, the lower limits in stored order
};
