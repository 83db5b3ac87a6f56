#pragma once
// The throat mass flux rho_t u_t of a chamber at pressure p, kept at nodes equally spaced in
// ln p and interpolated between them: a stand-in for the chamber and throat solves of a
// grain run's balance search, so that a search over many throats runs its grain runs on
// a few dozen solves. The flux over p is 1/c*, which changes slowly with the pressure:
// linear interpolation of ln(flux/p) in ln p with nodes 10 % apart is within about 1e-4 of
// the solve. Nodes are solved when first needed; outside [lowest, highest] the end
// node's c* holds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

class ThroatFluxTable {
public:
    // `solve` gives the flux at a pressure [Pa], false when the chamber or throat failed.
    ThroatFluxTable(double lowest, double highest, std::function<bool(double p, double& flux)> solve)
        : lowest_(lowest), highest_(std::max(highest, lowest)), solve_(std::move(solve))
    { }

    // The flux at p [kg/(m^2 s)]; false when a node it needs could not be solved.
    bool flux(double p, double& out)
    {
        if (!(p > 0.0))
            return false;
        const double s = std::log(std::clamp(p, lowest_, highest_) / lowest_) / step;
        const int last = static_cast<int>(std::ceil(std::log(highest_ / lowest_) / step));
        const int k = std::min(static_cast<int>(std::floor(s)), std::max(last - 1, 0));
        double g0 = 0.0, g1 = 0.0;
        if (!node(k, g0))
            return false;
        const double w = s - k;
        if (w > 0.0 && !node(k + 1, g1))
            return false;
        out = p * std::exp(w > 0.0 ? g0 + w * (g1 - g0) : g0);
        return true;
    }
    // Nodes solved so far (failed ones included).
    int solved() const { return static_cast<int>(nodes_.size()); }

    static constexpr double step = 0.1; // in ln p

private:
    // ln(flux/p) at node k.
    bool node(int k, double& g)
    {
        auto it = nodes_.find(k);
        if (it == nodes_.end()) {
            const double p = lowest_ * std::exp(k * step);
            double q = 0.0;
            std::optional<double> value;
            if (solve_(p, q) && q > 0.0 && std::isfinite(q))
                value = std::log(q / p);
            it = nodes_.emplace(k, value).first;
        }
        if (!it->second)
            return false;
        g = *it->second;
        return true;
    }

    double lowest_, highest_;
    std::function<bool(double, double&)> solve_;
    std::map<int, std::optional<double>> nodes_;
};
