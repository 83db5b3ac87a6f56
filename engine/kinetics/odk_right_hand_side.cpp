// Kinetic nozzle flow: the right-hand side handed to CVODES and its Jacobian, with the
// given pressure and area curves the flow sees between the stations.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/curves.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/kinetics/odk.h"
#include "engine/kinetics/odk_internal.h"

// ---------------------------------------------------------------------------------
// Right-hand side

namespace {

// The terms of the right-hand side at one state, shared with its Jacobian.
struct FlowTerms {
    double u, T, rho, Y; // the state's flow components
    double p, A; // the pressure and the area the flow sees
    double g, t; // d ln A/dx (area given) and d ln p/dx (pressure given)
    double n, Rn, cp, W, Q, B, C, w, D, E, F, G, H;
};

void givenArea(ODK& odk, const RocketVariables& rv, double x, double& A, double& slope);

// The supersonic Mach number of a flow of frozen composition at the area ratio r >= 1
// to its sonic area, from the area-Mach relation (Anderson, Modern Compressible Flow,
// eq. 5.20) by Newton's method in M. It starts from the relation's leading term near
// Mach 1, ln r = 2/(g+1) (M - 1)^2, which it then approaches from above; a step is never
// allowed to take more than half the way down to Mach 1.
double supersonicMach(double r, double gamma)
{
    const double target = std::log(std::max(r, 1.0));
    const double exponent = 0.5 * (gamma + 1.0) / (gamma - 1.0);
    double mach = 1.0 + std::sqrt(0.5 * (gamma + 1.0) * target);
    for (int i = 0; i < 100 && mach > 1.0; ++i) {
        const double stretch = 1.0 + 0.5 * (gamma - 1.0) * mach * mach;
        const double miss = exponent * std::log(2.0 / (gamma + 1.0) * stretch) - std::log(mach) - target;
        if (std::fabs(miss) <= 1e-15) // the relation's own rounding
            break;
        const double derivative = (mach * mach - 1.0) / (mach * stretch);
        const double next = std::max(1.0 + 0.5 * (mach - 1.0), mach - miss / derivative);
        if (!std::isfinite(next))
            break;
        const bool settled = std::fabs(next - mach) <= 1e-14 * mach;
        mach = next;
        if (settled)
            break;
    }
    return mach;
}

// ln(p/p*) of that flow at Mach M: p/p0 = (1 + (g-1)/2 M^2)^(-g/(g-1)).
double isentropicLogPressure(double mach, double gamma)
{
    return -gamma / (gamma - 1.0) * std::log((1.0 + 0.5 * (gamma - 1.0) * mach * mach) / (0.5 * (gamma + 1.0)));
}

// ln p at x in the interval drawn along the wall, with d ln p/dx: the frozen isentrope's
// ln p at the wall's area ratio there (the wall as the area-given segments draw it),
// shifted by an offset that runs linearly in x from the one at the interval's first
// station to the one at its last, so that the curve meets both stations' pressures. The
// isentrope's slope is d ln p/d ln A = -g M^2/(M^2 - 1) times the wall's d ln A/dx.
double wallFollowingLogPressure(ODK& odk, const RocketVariables& rv, std::size_t k, double gamma, double x,
                                double& slope)
{
    const double At = rv.area[rv.throatIndex];
    const double h = rv.x[k + 1] - rv.x[k];
    ODK::GivenPressureCurve::WallFollowingEnds& ends = odk.pressureCurve.wallFollowingEnds;
    if (ends.gamma != gamma) {
        ends.gamma = gamma;
        ends.first = isentropicLogPressure(supersonicMach(rv.area[k] / At, gamma), gamma);
        ends.last = isentropicLogPressure(supersonicMach(rv.area[k + 1] / At, gamma), gamma);
    }
    const double first = std::log(rv.p[k]) - ends.first;
    const double last = std::log(rv.p[k + 1]) - ends.last;
    const double s = std::clamp((x - rv.x[k]) / h, 0.0, 1.0);
    double A = 0.0, areaSlope = 0.0;
    givenArea(odk, rv, rv.x[k] + s * h, A, areaSlope);
    const double mach = supersonicMach(A / At, gamma);
    // Near the sonic point the isentrope's slope is the ratio of two vanishing terms:
    // NaN there, and the caller takes a difference instead.
    constexpr double nearSonic = 1e-2; // in M^2 - 1
    const double excess = mach * mach - 1.0;
    slope = excess > nearSonic ? -gamma * mach * mach / excess * areaSlope + (last - first) / h
                               : std::numeric_limits<double>::quiet_NaN();
    return isentropicLogPressure(mach, gamma) + first + s * (last - first);
}

// The given pressure and d ln p/dx at x in the interval drawn along the wall (see
// ODK::WALL_FOLLOWING_GROWTH): where the area grows fast across a long interval the
// flow's pressure follows the wall's area, not the distance, so the curve is drawn in
// the wall's area ratio. Near the sonic point the slope is the centred difference over
// a ten-thousandth of the interval (one-sided at its ends). False where the interval's
// first station holds no frozen state yet (the run's first pass), which keeps the curve
// through the stations.
bool wallFollowingPressure(ODK& odk, const RocketVariables& rv, std::size_t k, double x, double& p, double& slope)
{
    const double R = odk.stationGasConstant[k], cp = odk.stationCp[k];
    if (!(R > 0.0) || !(cp > R))
        return false;
    const double gamma = cp / (cp - R);
    p = std::exp(wallFollowingLogPressure(odk, rv, k, gamma, x, slope));
    if (!std::isfinite(slope)) {
        const double delta = 1e-4 * (rv.x[k + 1] - rv.x[k]);
        const double before = std::max(x - delta, rv.x[k]), after = std::min(x + delta, rv.x[k + 1]);
        double unused = 0.0;
        slope = (wallFollowingLogPressure(odk, rv, k, gamma, after, unused)
                 - wallFollowingLogPressure(odk, rv, k, gamma, before, unused))
                / (after - before);
    }
    return std::isfinite(p) && p > 0.0 && std::isfinite(slope);
}

// The given pressure and d ln p/dx at x. The curve's local polynomials are kept where they
// stay between the pressures of the two stations around x; where they leave them (stations
// crowded unevenly around a sharp turn of the pressure, where a polynomial through them
// can swing to the chamber's pressure and stop the flow), the interval takes the
// shape-preserving cubic of ln p instead, which never leaves them.
void givenPressure(ODK& odk, const RocketVariables& rv, double x, double& p, double& slope)
{
    const std::size_t wall = odk.pressureCurve.wallFollowingInterval;
    if (wall < rv.x.size() && wall + 1 < rv.x.size() && x > rv.x[wall] && x < rv.x[wall + 1]
        && wallFollowingPressure(odk, rv, wall, x, p, slope))
        return;
    p = odk.stationCurve.value(rv.p, rv.x, x);
    slope = odk.stationCurve.derivative(rv.p, rv.x, x) / p;
    const std::size_t n = std::min(rv.p.size(), rv.x.size());
    if (n < 3 || !(x > rv.x.front()) || !(x < rv.x[n - 1]))
        return;
    const std::size_t k
            = static_cast<std::size_t>(std::upper_bound(rv.x.begin(), rv.x.begin() + n, x) - rv.x.begin()) - 1;
    const double lo = std::min(rv.p[k], rv.p[k + 1]);
    const double hi = std::max(rv.p[k], rv.p[k + 1]);
    // Judged at fixed points of the interval, so that the whole interval takes one curve;
    // the verdict holds while the pressures the interval's polynomials read stay.
    ODK::GivenPressureCurve::GivenPressureVerdict& verdict = odk.pressureCurve.givenPressureVerdict;
    const std::size_t reach = static_cast<std::size_t>(INTER_PREC) + 2;
    const std::size_t from = k >= reach ? k - reach : 0, to = std::min(k + reach + 1, n - 1);
    const bool known = verdict.interval == k
            && std::equal(rv.p.begin() + static_cast<std::ptrdiff_t>(from),
                          rv.p.begin() + static_cast<std::ptrdiff_t>(to) + 1, verdict.pressures.begin(),
                          verdict.pressures.end());
    if (!known) {
        bool between = true;
        for (int i = 1; between && i < 8; ++i) {
            const double v = odk.stationCurve.value(rv.p, rv.x, rv.x[k] + i * (rv.x[k + 1] - rv.x[k]) / 8.0);
            between = v >= lo && v <= hi;
        }
        verdict.interval = k;
        verdict.pressures.assign(rv.p.begin() + static_cast<std::ptrdiff_t>(from),
                                 rv.p.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        verdict.between = between;
        // The samples moved the curve's cached piece; the value at x is taken again.
        p = odk.stationCurve.value(rv.p, rv.x, x);
        slope = odk.stationCurve.derivative(rv.p, rv.x, x) / p;
    }
    if (verdict.between)
        return;
    std::vector<double>& lnp = odk.pressureCurve.givenPressureWork;
    const std::size_t first = k > 0 ? k - 1 : 0;
    const std::size_t last = std::min(k + 2, n - 1);
    // Only the stations first..last are read (the slopes at k and k + 1): the others are
    // left as they are, not cleared at every evaluation (20,000 of them on a fine grid).
    if (lnp.size() != n)
        lnp.assign(n, 0.0);
    for (std::size_t i = first; i <= last; ++i)
        lnp[i] = std::log(rv.p[i]);
    double derivative = 0.0;
    p = std::exp(odk_internal::shapePreservingCubic(lnp, rv.x, k, x, derivative));
    slope = derivative;
}

// The nozzle's area and d ln A/dx at x, from the curve's local polynomials. After the
// throat, and everywhere with guardedArea, an interval where those leave the areas of its
// two stations (stations of a measured contour crowded unevenly around a step, or a long
// gap after a flat throat, where a polynomial through them swings far past both) takes
// the shape-preserving cubic of the area instead, which never leaves them. A swing below
// the throat's area after it would choke the flow there and pass a smaller mass flow
// than the throat's, with every station agreeing on it.
void givenArea(ODK& odk, const RocketVariables& rv, double x, double& A, double& slope)
{
    A = odk.stationCurve.value(rv.area, rv.x, x);
    slope = odk.stationCurve.derivative(rv.area, rv.x, x) / A;
    const std::size_t n = std::min(rv.area.size(), rv.x.size());
    const bool guarded = odk.settings.guardedArea || x > rv.x[rv.throatIndex];
    if (!guarded || n < 3 || !(x > rv.x.front()) || !(x < rv.x[n - 1]))
        return;
    const std::size_t k
            = static_cast<std::size_t>(std::upper_bound(rv.x.begin(), rv.x.begin() + n, x) - rv.x.begin()) - 1;
    // Judged once per interval and run (the areas do not change during a run), at fixed
    // points, so that the whole interval takes one curve.
    std::vector<signed char>& verdicts = odk.areaIntervalVerdicts;
    if (verdicts.size() != n)
        verdicts.assign(n, 0);
    if (verdicts[k] == 0) {
        const double lo = std::min(rv.area[k], rv.area[k + 1]);
        const double hi = std::max(rv.area[k], rv.area[k + 1]);
        bool between = true;
        for (int i = 1; between && i < 8; ++i) {
            const double v = odk.stationCurve.value(rv.area, rv.x, rv.x[k] + i * (rv.x[k + 1] - rv.x[k]) / 8.0);
            between = v >= lo && v <= hi;
        }
        // A long rise after the throat (the wall growing by more than
        // WALL_FOLLOWING_GROWTH across the interval) takes that cubic too: the polynomial
        // borrows its shape from stations several intervals away, which tell little of a
        // wall that changes this much between two stations; the cubic keeps to the slopes
        // of the interval and its two neighbours.
        const bool longRise = k >= rv.throatIndex && rv.area[k + 1] > ODK::WALL_FOLLOWING_GROWTH * rv.area[k];
        verdicts[k] = between && !longRise ? 1 : 2;
        // The samples moved the curve's cached piece; the value at x is taken again.
        A = odk.stationCurve.value(rv.area, rv.x, x);
        slope = odk.stationCurve.derivative(rv.area, rv.x, x) / A;
    }
    if (verdicts[k] == 1)
        return;
    double derivative = 0.0;
    A = odk_internal::shapePreservingCubic(rv.area, rv.x, k, x, derivative);
    slope = derivative / A;
}

// Sets the mixture to the state yv at x (amounts, fractions, T, p; the production rates,
// with their derivatives when asked, and the frozen properties) and forms the terms.
FlowTerms flowTerms(ODK& odk, RocketVariables& rv, bool areaGiven, double x, const sunrealtype* yv,
                    Mixture::RateDerivatives* derivatives)
{
    Mixture& m = *odk.mixture;
    const std::size_t N = m.nSpecies;
    for (std::size_t j = 0; j < N; ++j)
        m.species[j]->moles = yv[j];
    FlowTerms f{};
    f.u = yv[N];
    f.T = yv[N + 1];
    f.rho = yv[N + 2];
    f.Y = yv[N + 3];
    const double T = f.T;
    if (areaGiven) {
        givenArea(odk, rv, x, f.A, f.g);
        f.p = f.Y;
    } else {
        givenPressure(odk, rv, x, f.p, f.t);
        f.A = f.Y;
    }

    m.moleFractions();
    m.pressure = f.p;
    m.temperature = T;
    m.logPressureRatio = std::log(f.p / 100000.0);
    if (derivatives)
        m.productionRateDerivatives(*derivatives);
    else
        m.productionRates();
    // Without reactions the rates evaluate no species; the heat capacities and
    // enthalpies below must still be those of this temperature.
    if (m.nReactions == 0) {
        const TemperaturePowers powers(T);
        for (std::size_t j = 0; j < N; ++j)
            m.species[j]->thermo(powers);
    }
    m.frozenProperties(T);

    // Condensed species take no volume: n (and R n) counts the gas only, so W, which
    // moves n, sums the gases' rates, while the enthalpy change Q and cp take every
    // species.
    f.Rn = m.gasConstant;
    f.cp = m.cp;
    f.n = m.totalMoles;
    double W = 0.0;
    double Q = 0.0;
    for (std::size_t j = 0; j < N; ++j) {
        const double source = j < rv.odkSpeciesSource.size() ? rv.odkSpeciesSource[j] : 0.0;
        const double wj = m.productionRateValues[j] + source;
        if (j < m.nGas)
            W += wj;
        Q += wj * m.species[j]->enthalpyRT;
    }
    f.W = W;
    f.Q = Q;
    const double u = f.u;
    const double Rn = f.Rn;
    f.B = f.n * f.rho * u;
    f.C = Rn / f.cp;
    f.w = u * u / (Rn * T);
    const double SA = rv.odkSourceA;
    const double SB = rv.odkSourceB;
    const double SC = rv.odkSourceC;
    f.D = (SC - f.w * SB) * f.C;
    f.E = (f.C / f.B) * Q;
    f.F = SA + W / f.B + f.D - f.E - SB;
    f.G = 1.0 - f.C - 1.0 / f.w;
    f.H = areaGiven ? (f.F - f.g) / f.G : f.t;
    return f;
}

// d(Cp/R)/dT of a species at T from the fit interval holding T; zero beyond the fit,
// where Cp is continued as a constant, and in a gap between intervals.
double heatCapacitySlope(const Species& s, double T)
{
    const std::size_t intervals = std::min<std::size_t>(
            {s.nIntervals, s.temperatureRanges.size(), s.coefficients.size(), s.exponents.size()});
    for (std::size_t i = 0; i < intervals; ++i) {
        if (!(s.temperatureRanges[i].first <= T && T < s.temperatureRanges[i].second))
            continue;
        double slope = 0.0;
        const std::vector<double>& a = s.coefficients[i];
        const std::vector<double>& e = s.exponents[i];
        for (std::size_t k = 0; k < std::min(a.size(), e.size()); ++k) {
            if (e[k] == 0.0)
                continue;
            // The NASA fits' whole exponents by multiplication, any other by pow.
            const double n = e[k] - 1.0;
            double t;
            if (n == std::floor(n) && std::fabs(n) <= 8.0) {
                t = 1.0;
                for (int i = 0; i < static_cast<int>(std::fabs(n)); ++i)
                    t *= T;
                if (n < 0.0)
                    t = 1.0 / t;
            } else {
                t = std::pow(T, n);
            }
            slope += a[k] * e[k] * t;
        }
        return slope;
    }
    return 0.0;
}

// What the integrator's user pointer leads to, for its callbacks.
struct OdkCall {
    ODK& odk;
    Mixture& mixture;
    RocketVariables& rocket;
    bool areaGiven;
};

OdkCall unpack(void* user)
{
    const OdkUserData& data = *static_cast<OdkUserData*>(user);
    return {*data.odk, *data.odk->mixture, **data.rocket, *data.areaGiven};
}

} // namespace

double odk_internal::shapePreservingCubic(const std::vector<double>& v, const std::vector<double>& x, std::size_t k,
                                          double xi, double& slope)
{
    // Slope at node i: the weighted harmonic mean of the secants on its two sides where
    // they have one sign, else 0; one-sided at the ends.
    const std::size_t n = std::min(v.size(), x.size());
    auto secant = [&](std::size_t i) { return (v[i + 1] - v[i]) / (x[i + 1] - x[i]); };
    auto nodeSlope = [&](std::size_t i) {
        if (i == 0)
            return secant(0);
        if (i + 1 >= n)
            return secant(n - 2);
        const double a = secant(i - 1), b = secant(i);
        if (!(a * b > 0.0))
            return 0.0;
        const double ha = x[i] - x[i - 1], hb = x[i + 1] - x[i];
        return 3.0 * (ha + hb) / ((2.0 * hb + ha) / a + (hb + 2.0 * ha) / b);
    };
    const double h = x[k + 1] - x[k];
    const double s = (xi - x[k]) / h;
    const double m0 = nodeSlope(k) * h;
    const double m1 = nodeSlope(k + 1) * h;
    const double y0 = v[k], y1 = v[k + 1];
    slope = ((6 * s * s - 6 * s) * y0 + (3 * s * s - 4 * s + 1) * m0 + (-6 * s * s + 6 * s) * y1
             + (3 * s * s - 2 * s) * m1)
            / h;
    return (2 * s * s * s - 3 * s * s + 1) * y0 + (s * s * s - 2 * s * s + s) * m0 + (-2 * s * s * s + 3 * s * s) * y1
            + (s * s * s - s * s) * m1;
}

int odkRightHandSide(sunrealtype x, N_Vector y, N_Vector ydot, void* user)
{
    auto [odk, m, rv, areaGiven] = unpack(user);
    const sunrealtype* yv = N_VGetArrayPointer(y);
    sunrealtype* dy = N_VGetArrayPointer(ydot);
    const std::size_t N = m.nSpecies;
    ++odk.rhsEvaluations;

    if (!areaGiven && yv[N + 3] < rv.odkMinArea) {
        rv.odkMinArea = yv[N + 3];
        rv.odkMinAreaX = x;
        rv.odkMinAreaU = yv[N];
        rv.odkMinAreaRho = yv[N + 2];
    }

    const FlowTerms f = flowTerms(odk, rv, areaGiven, x, yv, nullptr);
    const double u = f.u;
    const double T = f.T;
    const double rho = f.rho;
    const double C = f.C;
    const double D = f.D;
    const double E = f.E;
    const double H = f.H;
    const double w = f.w;
    const double SB = rv.odkSourceB;

    const double rhoU = rho * u;
    for (std::size_t j = 0; j < N; ++j) {
        const double source = j < rv.odkSpeciesSource.size() ? rv.odkSpeciesSource[j] : 0.0;
        dy[j] = (m.productionRateValues[j] + source) / rhoU;
    }
    dy[N] = (SB - H / w) * u;
    dy[N + 1] = (D - E + H * C) * T;
    dy[N + 2] = (-f.W / f.B - D + E - (C - 1.0) * H) * rho;
    dy[N + 3] = areaGiven ? f.p * H : (f.F - f.G * f.t) * f.A;
    return 0;
}

// The Jacobian by forward differentiation of the terms above, one column (one state
// component z) at a time. The primitives change with z as
//   amount n_k of a gas: n, R n (by R), cp (by R Cp_k/R) and the rates through
//       x_j = n_j/n (n the gas moles), d w_j/d n_k = (d w_j/d x_k - sum_i x_i d w_j/d x_i)/n;
//   amount n_k of a condensed species: cp (by R Cp_k/R) and the rates through x_k alone,
//       d w_j/d n_k = (d w_j/d x_k)/n;
//   T: cp (by R sum n_j d(Cp_j/R)/dT), the rates, and H_j/RT (by (Cp_j/R - H_j/RT)/T);
//   the pressure (area given): the rates; the area (pressure given): A;
//   u and rho: only where they appear;
// and every term follows by the chain rule:
//   dB = dn rho u + n drho u + n rho du,   dC = (d(Rn) - C dcp)/cp,
//   dw = w (2 du/u - d(Rn)/Rn - dT/T),     dD = (SC - w SB) dC - SB C dw,
//   dE = (dC Q + C dQ - E dB)/B,           dF = (dW - (W/B) dB)/B + dD - dE,
//   dG = -dC + dw/w^2,                     dH = (dF - H dG)/G (area given; else 0).
int odkJacobian(sunrealtype x, N_Vector y, N_Vector, SUNMatrix J, void* user, N_Vector, N_Vector, N_Vector)
{
    auto [odk, m, rv, areaGiven] = unpack(user);
    const sunrealtype* yv = N_VGetArrayPointer(y);
    const std::size_t N = m.nSpecies;

    Mixture::RateDerivatives& rates = odk.rateDerivatives;
    const FlowTerms f = flowTerms(odk, rv, areaGiven, x, yv, &rates);
    const double SB = rv.odkSourceB;
    const double SC = rv.odkSourceC;
    const double R = R_UNIVERSAL;

    // Per species: its rate (with the source), H/RT, and the T slopes of Cp/R and H/RT.
    std::vector<double>& work = odk.jacobianWork;
    work.assign(4 * N + N, 0.0);
    double* r = work.data();
    double* h = r + N;
    double* hSlope = h + N;
    double* dr = hSlope + N;
    double* xWeighted = dr + N; // sum_i x_i d w_j/d x_i
    double cpSlope = 0.0;
    for (std::size_t j = 0; j < N; ++j) {
        const Species& s = *m.species[j];
        const double source = j < rv.odkSpeciesSource.size() ? rv.odkSpeciesSource[j] : 0.0;
        r[j] = m.productionRateValues[j] + source;
        h[j] = s.enthalpyRT;
        hSlope[j] = (s.cpR - s.enthalpyRT) / f.T;
        cpSlope += s.moles * heatCapacitySlope(s, f.T);
        double sum = 0.0;
        for (std::size_t i = 0; i < N; ++i)
            sum += m.species[i]->moleFraction * rates.moleFraction[j * N + i];
        xWeighted[j] = sum;
    }
    cpSlope *= R;

    const std::size_t columns = N + 4;
    for (std::size_t c = 0; c < columns; ++c) {
        // The primitives' changes along component c.
        double dn = 0.0, dRn = 0.0, dcp = 0.0, du = 0.0, dT = 0.0, drho = 0.0, dp = 0.0, dA = 0.0;
        double dQextra = 0.0;
        if (c < N) {
            const bool gas = c < m.nGas;
            dn = gas ? 1.0 : 0.0;
            dRn = gas ? R : 0.0;
            dcp = R * m.species[c]->cpR;
            for (std::size_t j = 0; j < N; ++j)
                dr[j] = f.n != 0.0 ? (rates.moleFraction[j * N + c] - (gas ? xWeighted[j] : 0.0)) / f.n : 0.0;
        } else if (c == N) {
            du = 1.0;
            std::fill(dr, dr + N, 0.0);
        } else if (c == N + 1) {
            dT = 1.0;
            dcp = cpSlope;
            for (std::size_t j = 0; j < N; ++j) {
                dr[j] = rates.temperature[j];
                dQextra += r[j] * hSlope[j];
            }
        } else if (c == N + 2) {
            drho = 1.0;
            std::fill(dr, dr + N, 0.0);
        } else if (areaGiven) {
            dp = 1.0;
            for (std::size_t j = 0; j < N; ++j)
                dr[j] = rates.pressure[j];
        } else {
            dA = 1.0;
            std::fill(dr, dr + N, 0.0);
        }
        double dW = 0.0, dQ = dQextra;
        for (std::size_t j = 0; j < N; ++j) {
            if (j < m.nGas)
                dW += dr[j];
            dQ += dr[j] * h[j];
        }

        const double dB = dn * f.rho * f.u + f.n * drho * f.u + f.n * f.rho * du;
        const double dC = (dRn - f.C * dcp) / f.cp;
        const double dw = f.w * (2.0 * du / f.u - dRn / f.Rn - dT / f.T);
        const double dD = (SC - f.w * SB) * dC - SB * f.C * dw;
        const double dE = (dC * f.Q + f.C * dQ - f.E * dB) / f.B;
        const double dWB = (dW - (f.W / f.B) * dB) / f.B;
        const double dF = dWB + dD - dE;
        const double dG = -dC + dw / (f.w * f.w);
        const double dH = areaGiven ? (dF - f.H * dG) / f.G : 0.0;

        sunrealtype* column = SUNDenseMatrix_Column(J, static_cast<sunindextype>(c));
        const double rhoU = f.rho * f.u;
        const double dRhoU = drho * f.u + f.rho * du;
        for (std::size_t j = 0; j < N; ++j)
            column[j] = (dr[j] - r[j] / rhoU * dRhoU) / rhoU;
        column[N] = (SB - f.H / f.w) * du - f.u * (dH / f.w - f.H * dw / (f.w * f.w));
        column[N + 1] = (dD - dE + dH * f.C + f.H * dC) * f.T + (f.D - f.E + f.H * f.C) * dT;
        column[N + 2] = (-dWB - dD + dE - dC * f.H - (f.C - 1.0) * dH) * f.rho
                + (-f.W / f.B - f.D + f.E - (f.C - 1.0) * f.H) * drho;
        column[N + 3] = areaGiven ? dp * f.H + f.p * dH : (dF - dG * f.t) * f.A + (f.F - f.G * f.t) * dA;
    }
    return 0;
}
