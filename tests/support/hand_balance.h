#pragma once
// The chamber pressure of a solid motor worked by hand: the gas the grain makes, rho r(p)
// Ab, balances the flow of the throat, p At / c*. With one interval's law r = a p^n,
//   p = (Kn a rho c*)^(1/(1 - n)),  Kn = Ab / At
// (the equilibrium chamber pressure of a solid motor, Sutton and Biblarz, Rocket
// Propulsion Elements, chapter on solid propellant burning rate). A law of several
// intervals may give a balance in more than one of them, and a limit where the rate steps
// down holds the chamber at the limit. The laws are the tests' own, as a propellant
// stores them: pressures in MPa, a in mm/s for p in MPa; any indexable list whose items
// have `lower`, `a` and `n`.
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

namespace hand_balance {

// a in SI (m/s with p in Pa) of a in mm/s for p in MPa: a 1e-3 (1e-6)^n.
inline double siA(double aMmPerSecond, double n)
{
    return aMmPerSecond * 1e-3 * std::pow(1e-6, n);
}

// The balance of one law, rho a p^n Ab = p At / c*, in Pa (a in SI, rho in kg/m^3, c* in m/s).
inline double balance(double Kn, double aSI, double n, double rho, double cStar)
{
    return std::pow(Kn * aSI * rho * cStar, 1.0 / (1.0 - n));
}

// The interval of `law` that holds p [Pa]: the last whose lower limit p reaches (the
// first reaches down to 0, the last up without end).
template <class Law>
std::size_t intervalAt(const Law& law, double p)
{
    std::size_t k = 0;
    while (k + 1 < std::size(law) && p >= law[k + 1].lower * 1e6)
        ++k;
    return k;
}

// The law's rate at p [Pa], m/s.
template <class Law>
double rateAt(const Law& law, double p)
{
    const auto& i = law[intervalAt(law, p)];
    return siA(i.a, i.n) * std::pow(p, i.n);
}

// A stable balance of a burn point: in interval k the balance of its law when it lies in
// the interval; or a limit L where the rate steps down with a surplus below and a deficit
// above (the law below balances above L, the law above below it), where the chamber sits.
struct HandBalance {
    double pressure; // Pa
    std::size_t interval; // the interval, or the one above the limit
    bool atLimit;
};

// Every stable balance of a point of burning area Kn At on `law`, lowest first, with the
// point's own c* (it changes by a few tenths of a percent over the pressures of a point).
template <class Law>
std::vector<HandBalance> handBalances(const Law& law, double Kn, double rho, double cStar)
{
    const std::size_t count = std::size(law);
    std::vector<double> p;
    for (std::size_t k = 0; k < count; ++k)
        p.push_back(balance(Kn, siA(law[k].a, law[k].n), law[k].n, rho, cStar));
    std::vector<HandBalance> out;
    for (std::size_t k = 0; k < count; ++k) {
        const double lower = k == 0 ? 0.0 : law[k].lower * 1e6;
        const double upper = k + 1 == count ? 1e300 : law[k + 1].lower * 1e6;
        if (k > 0 && p[k - 1] > lower && p[k] < lower)
            out.push_back({lower, k, true});
        if (p[k] >= lower && p[k] < upper)
            out.push_back({p[k], k, false});
    }
    return out;
}

// The hand balance a point's pressure p [Pa] is, if any: a limit exactly, or an
// interval's balance within a search's tolerance on the throat area, `areaTolerance`
// (Ar/At = (p/pc)^(1 - n), so 2 areaTolerance/(1 - n) in pressure with c*'s few tenths of
// a percent between the pressures of a point).
template <class Law>
std::optional<HandBalance> matching(const std::vector<HandBalance>& balances, double p, const Law& law,
                                    double areaTolerance)
{
    for (const HandBalance& b : balances) {
        const double tolerance = b.atLimit ? 1e-12 : 2.0 * areaTolerance / (1.0 - law[b.interval].n);
        if (std::fabs(p / b.pressure - 1.0) <= tolerance)
            return b;
    }
    return std::nullopt;
}

} // namespace hand_balance
