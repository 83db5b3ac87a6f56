#include "engine/burn_law.h"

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

BurnLaw::BurnLaw(const std::vector<std::pair<double, double>>& limits, const std::vector<double>& a,
                 const std::vector<double>& n)
{
    const std::size_t count = std::min({limits.size(), a.size(), n.size()});
    for (std::size_t k = 0; k < count; ++k)
        intervals_.push_back({limits[k].first, limits[k].second, a[k], n[k]});
    for (std::size_t k = 0; k < count; ++k) {
        const Interval& i = intervals_[k];
        // n >= 1 has no stable balance, and limits out of order no axis to walk along.
        if (!(i.n < 1.0) || (k > 0 && !(i.lower >= intervals_[k - 1].lower))) {
            pieces_.clear();
            break;
        }
        // As in the lookup: below the first interval the first law holds, above the last
        // the last, and where two intervals overlap the later one.
        const double lower = k == 0 ? 0.0 : i.lower;
        double upper = k + 1 == count ? infinity : i.upper;
        if (k + 1 < count)
            upper = std::min(upper, intervals_[k + 1].lower);
        if (!(upper > lower))
            continue;
        pieces_.push_back({lower, upper, i.a, i.n});
    }
}

bool BurnLaw::usable() const
{
    for (const Interval& i : intervals_) {
        if (!(i.a > 0.0) || !std::isfinite(i.a) || !std::isfinite(i.n))
            return false;
    }
    return intervals_.empty() || !pieces_.empty();
}

BurnLaw::Rate BurnLaw::rateAt(double p) const
{
    Rate rate;
    if (intervals_.empty() || !(p > 0.0))
        return rate;
    for (const Interval& i : intervals_) {
        if (i.lower <= p && p < i.upper)
            rate = {i.a, i.n, Where::Inside};
    }
    if (rate.found())
        return rate;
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
    if (invert(meanRate, p, k) || stepAcross(meanRate, lowest, p, k) || nearest(meanRate, lowest, p, k)) {
        start.pressure = p;
        start.exponent = intervals_[k].n;
        start.belowLaw = p < intervals_.front().lower;
        start.aboveLaw = p >= intervals_.back().upper;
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
