#include "engine/flow/burn_law.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/physical_limits.h"
#include "core/preferences.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A pressure inside [lower, upper), Pa: the middle in ln p where both limits are finite
// and positive.
double middleOf(double lower, double upper)
{
    if (lower > 0.0 && std::isfinite(upper))
        return std::sqrt(lower * upper);
    if (std::isfinite(upper) && upper > 0.0)
        return 0.5 * upper;
    return lower > 0.0 ? 2.0 * lower : PRES_INITIAL_ESTIMATE;
}

} // namespace

std::vector<BurnLaw::Interval> BurnLaw::asTyped(const std::vector<Interval>& typed)
{
    // Every limit cuts the axis; on each cut the last interval in stored order that
    // covers it holds, and cuts no interval covers are the law's gaps.
    // (A limit that is not a number cuts nothing and covers nothing.)
    std::vector<double> cuts;
    for (const Interval& i : typed) {
        for (const double limit : {i.lower, i.upper})
            if (!std::isnan(limit))
                cuts.push_back(limit);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<Interval> law;
    std::vector<std::size_t> holders;
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const double from = cuts[c], to = cuts[c + 1];
        std::size_t holder = typed.size();
        for (std::size_t k = 0; k < typed.size(); ++k)
            if (typed[k].lower <= from && to <= typed[k].upper)
                holder = k;
        if (holder == typed.size())
            continue;
        if (!holders.empty() && holders.back() == holder && law.back().upper == from) {
            law.back().upper = to;
            continue;
        }
        law.push_back({from, to, typed[holder].a, typed[holder].n});
        holders.push_back(holder);
    }
    // An interval of no width (a last one stored with its upper limit equal to its
    // lower) holds no pressure inside the law; at the top of the law it is the law the
    // run extends upwards, as the later interval among those that end at the top.
    const double top = cuts.empty() ? 0.0 : cuts.back();
    for (std::size_t k = typed.size(); k-- > 0;) {
        if (typed[k].upper != top)
            continue;
        if (typed[k].lower == top && (law.empty() || law.back().upper <= top))
            law.push_back({top, top, typed[k].a, typed[k].n});
        break;
    }
    // The same at the bottom: the law the run extends downwards.
    const double bottom = cuts.empty() ? 0.0 : cuts.front();
    if (law.empty() || law.front().lower > bottom) {
        for (std::size_t k = typed.size(); k-- > 0;)
            if (typed[k].lower == bottom && typed[k].upper == bottom) {
                law.insert(law.begin(), {bottom, bottom, typed[k].a, typed[k].n});
                break;
            }
    }
    return law;
}

BurnLaw::BurnLaw(const std::vector<std::pair<double, double>>& limits, const std::vector<double>& a,
                 const std::vector<double>& n)
{
    const std::size_t count = std::min({limits.size(), a.size(), n.size()});
    std::vector<Interval> typed;
    for (std::size_t k = 0; k < count; ++k)
        typed.push_back({limits[k].first, limits[k].second, a[k], n[k]});
    for (std::size_t k = 0; k < count; ++k) {
        valid_ = valid_ && std::isfinite(typed[k].a) && typed[k].a > 0.0 && std::isfinite(typed[k].n);
        // n >= 1 has no stable balance, and limits out of order no axis to walk along
        // (the propellant loader refuses both).
        stable_ = stable_ && typed[k].n < 1.0 && (k == 0 || typed[k].lower >= typed[k - 1].lower);
    }
    intervals_ = asTyped(typed);
    if (!stable_)
        return;
    const std::size_t pieces = intervals_.size();
    for (std::size_t k = 0; k < pieces; ++k) {
        const Interval& i = intervals_[k];
        // As in the lookup: below the law its lowest interval holds, above it the one
        // that reaches its top.
        const double lower = k == 0 ? 0.0 : i.lower;
        double upper = k + 1 == pieces ? infinity : i.upper;
        if (k + 1 < pieces)
            upper = std::min(upper, intervals_[k + 1].lower);
        if (!(upper > lower))
            continue;
        pieces_.push_back({lower, upper, i.a, i.n});
    }
}

bool BurnLaw::usable() const
{
    return valid_ && (intervals_.empty() || !pieces_.empty());
}

BurnLaw::Rate BurnLaw::rateAt(double p) const
{
    Rate rate;
    if (intervals_.empty() || !(p > 0.0))
        return rate;
    for (const Interval& i : intervals_) {
        if (i.lower <= p && p < i.upper)
            return {i.a, i.n, Where::Inside};
    }
    if (p < intervals_.front().lower)
        return {intervals_.front().a, intervals_.front().n, Where::BelowLaw};
    if (p >= intervals_.back().upper)
        return {intervals_.back().a, intervals_.back().n, Where::AboveLaw};
    // Between two intervals no burn rate is defined, and the coefficients of an earlier
    // pressure would size a throat for the wrong law (or a zero throat at first).
    rate.where = Where::InGap;
    return rate;
}

std::pair<double, double> BurnLaw::burningSpan(std::size_t k, double lowest) const
{
    // Down to where the interval below ends and up to where the one above starts (a
    // chamber keeps its law across a gap), the first reaching down to 0 and the last up
    // without end.
    const std::size_t count = intervals_.size();
    const double below = k == 0 ? 0.0 : std::min(intervals_[k].lower, intervals_[k - 1].upper);
    const double above = k + 1 == count ? infinity : intervals_[k + 1].lower;
    return {std::max(below, lowest), std::min(above, physical::maxChamberPressure)};
}

BurnTimeStart BurnLaw::startForMeanRate(double meanRate, double lowest) const
{
    BurnTimeStart start;
    if (intervals_.empty() || !(meanRate > 0.0))
        return start;
    start.lowestRate = infinity;
    for (std::size_t k = 0; k < intervals_.size(); ++k) {
        const auto [from, to] = burningSpan(k, lowest);
        if (!(to > from))
            continue;
        for (double p : {from, to}) {
            const double r = intervals_[k].rate(p);
            start.lowestRate = std::min(start.lowestRate, r);
            start.highestRate = std::max(start.highestRate, r);
        }
    }
    // A mean burn rate is a mean of the rates of the burn: outside the law's rates no
    // motor gives it, whatever its throat.
    if (!(meanRate >= start.lowestRate * (1.0 - OPT_TOL) && meanRate <= start.highestRate * (1.0 + OPT_TOL))) {
        start.unreachable = true;
        return start;
    }
    double p = 0.0;
    std::size_t k = 0;
    const bool inverted = invert(meanRate, p, k);
    if (inverted || stepAcross(meanRate, lowest, p, k) || nearest(meanRate, lowest, p, k)) {
        start.pressure = p;
        start.exponent = intervals_[k].n;
        start.belowLaw = p < intervals_.front().lower;
        start.aboveLaw = p >= intervals_.back().upper;
        if (inverted && intervals_[k].n == 0.0) {
            start.flatFrom = intervals_[k].lower;
            start.flatTo = intervals_[k].upper;
        }
    }
    return start;
}

bool BurnLaw::invert(double meanRate, double& p, std::size_t& k) const
{
    // Interval by interval in order: the first interval that holds its own inversion, or
    // the first one extended below its lower limit. An interval with n = 0 burns at a at
    // every pressure: it gives the rate everywhere in it (within OPT_TOL), or nowhere.
    for (k = 0; k < intervals_.size(); ++k) {
        const Interval& i = intervals_[k];
        if (i.n == 0.0) {
            if (std::fabs(i.a - meanRate) <= OPT_TOL * meanRate) {
                p = middleOf(i.lower, i.upper);
                return true;
            }
            continue;
        }
        p = std::pow(meanRate / i.a, 1.0 / i.n);
        if ((i.lower <= p && p < i.upper) || (k == 0 && p < i.lower))
            return true;
    }
    return false;
}

bool BurnLaw::stepAcross(double meanRate, double lowest, double& p, std::size_t& k) const
{
    // A law whose rate steps across the mean rate at a limit: the passes start there, and
    // the motor burns on both sides of it.
    for (std::size_t j = 0; j + 1 < intervals_.size(); ++j) {
        const Interval &lower = intervals_[j], &upper = intervals_[j + 1];
        const double L = upper.lower;
        const double below = lower.rate(std::min(L, lower.upper));
        const double above = upper.rate(L);
        if ((below - meanRate) * (above - meanRate) < 0.0 && L >= lowest) {
            p = L;
            k = j + 1;
            return true;
        }
    }
    return false;
}

bool BurnLaw::nearest(double meanRate, double lowest, double& p, std::size_t& k) const
{
    double nearestDistance = infinity;
    bool found = false;
    for (std::size_t j = 0; j < intervals_.size(); ++j) {
        const auto [from, to] = burningSpan(j, lowest);
        if (!(to > from))
            continue;
        const Interval& i = intervals_[j];
        double q = i.n == 0.0 ? middleOf(from, to) : std::pow(meanRate / i.a, 1.0 / i.n);
        q = std::clamp(std::isfinite(q) ? q : to, from, to);
        const double distance = std::fabs(std::log(i.rate(q) / meanRate));
        if (distance < nearestDistance) {
            nearestDistance = distance;
            p = q;
            k = j;
            found = true;
        }
    }
    return found;
}
