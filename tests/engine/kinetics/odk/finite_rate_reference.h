#pragma once
// An independent finite-rate nozzle flow, to judge the kinetic solver by. It integrates
// the one-dimensional reacting flow with the area given along x, from the conservation
// laws alone:
//   species    d n_j/dx = w_j/(rho u)                 (n_j kmol/kg, w_j kmol/(m3 s))
//   mass       rho u A = mdot
//   momentum   rho u du = -dp
//   energy     sum_j n_j h_j(T) + u^2/2 = H0
//   state      p = rho R T sum_j n_j
// which give, with M the frozen Mach number,
//   (M^2 - 1) d ln u/dx = d ln A/dx - d ln n/dx + sum_j h_j (d n_j/dx)/(cp T)
//   cp dT/dx = -sum_j h_j d n_j/dx - u du/dx.
// The flow starts at the first station with the chamber's composition, expanded from
// the chamber at rest without reacting (isentropic, subsonic) to the station's area.
// The mass flow is bisected between a flow that chokes (reaches Mach 1 while the right
// side is not zero) and one that decelerates after the throat while subsonic; the
// sonic saddle is then crossed with u as the independent variable (dx/du = (M^2 - 1)/
// (u R), finite at M = 1 when R is not zero, as at a corner of the contour), and the
// supersonic flow integrated on to the exit. Only the species' property fits and the
// mechanism's production rates come from the program (each tested on its own);
// CVODES integrates. Needs an all-gas mixture.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <cvodes/cvodes.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "engine/chemistry/mixture.h"
#include "engine/chemistry/species.h"

namespace finite_rate {

// The contour: its area (m2) and the area's slope at x, between `start` and `exit`; the
// geometric throat at `throatX`.
struct Contour {
    std::function<double(double)> area;
    std::function<double(double)> slope;
    double start = 0.0;
    double exit = 0.0;
    double throatX = 0.0;
};

// A contour given by its stations (x ascending, areas in m2): the cubic Hermite
// curve through them with shape-preserving slopes (Fritsch and Butland, SIAM J. Sci.
// Stat. Comput. 5 (1984) 300, the weighted harmonic mean of the two neighbouring
// differences, zero where they differ in sign; one-sided at the ends). Between two
// stations the curve stays within their areas, as a measured wall is read: slopes of
// centred differences swing it below the throat's area beside unevenly spaced stations.
inline Contour stationContour(const std::vector<double>& x, const std::vector<double>& area, double throatX)
{
    const std::size_t n = x.size();
    std::vector<double> difference(n > 1 ? n - 1 : 0); // of interval k, m2/m
    for (std::size_t k = 0; k + 1 < n; ++k)
        difference[k] = (area[k + 1] - area[k]) / (x[k + 1] - x[k]);
    auto slopes = std::make_shared<std::vector<double>>(n, 0.0);
    if (n > 1) {
        slopes->front() = difference.front();
        slopes->back() = difference.back();
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double before = difference[k - 1], after = difference[k];
        const double hBefore = x[k] - x[k - 1], hAfter = x[k + 1] - x[k];
        const double wBefore = 2.0 * hAfter + hBefore, wAfter = hAfter + 2.0 * hBefore;
        (*slopes)[k] = before * after > 0.0 ? (wBefore + wAfter) / (wBefore / before + wAfter / after) : 0.0;
    }
    auto piece = [x, area, slopes](double xi, bool derivative) {
        const std::size_t n = x.size();
        std::size_t k = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), xi) - x.begin());
        k = std::min(std::max<std::size_t>(k, 1), n - 1) - 1;
        const double h = x[k + 1] - x[k], s = (xi - x[k]) / h;
        const double m0 = (*slopes)[k] * h, m1 = (*slopes)[k + 1] * h;
        if (derivative)
            return ((6 * s * s - 6 * s) * area[k] + (3 * s * s - 4 * s + 1) * m0 + (-6 * s * s + 6 * s) * area[k + 1]
                    + (3 * s * s - 2 * s) * m1)
                    / h;
        return (2 * s * s * s - 3 * s * s + 1) * area[k] + (s * s * s - 2 * s * s + s) * m0
                + (-2 * s * s * s + 3 * s * s) * area[k + 1] + (s * s * s - s * s) * m1;
    };
    Contour c;
    c.area = [piece](double xi) { return piece(xi, false); };
    c.slope = [piece](double xi) { return piece(xi, true); };
    c.start = x.front();
    c.exit = x.back();
    c.throatX = throatX;
    return c;
}

struct Chamber {
    double temperature = 0.0; // K
    double pressure = 0.0; // Pa
    std::vector<double> moleFractions; // in the mixture's species order
};

struct Flow {
    bool found = false;
    double massFlow = 0.0; // kg/s
    double vacuumIsp = 0.0; // u + p/(rho u) at the exit, m/s
    double exitT = 0.0;
    double exitP = 0.0;
    double sonicX = 0.0; // where the flow crosses Mach 1
};

namespace detail {

constexpr double R = 8314.51; // J/(kmol K), the program's molar gas constant

class Integrator {
public:
    Integrator(Mixture& m, const Contour& c) : mixture(m), contour(c), N(m.nSpecies) { }

    // The state at x: n_j (kmol/kg), T, u; and what follows from it.
    struct Point {
        double rho = 0.0, p = 0.0, n = 0.0, cp = 0.0, mach = 0.0;
        double rhs = 0.0; // d ln A/dx - d ln n/dx + sum h_j dn_j/dx/(cp T)
        double dudx = 0.0, dTdx = 0.0;
        std::vector<double> dn; // d n_j/dx
        double hdn = 0.0; // sum_j h_j d n_j/dx, J/(kg m)
    };

    Point evaluate(double x, const double* y) const
    {
        Point pt;
        const double T = y[N], u = y[N + 1];
        const double A = contour.area(x);
        pt.rho = massFlow / (u * A);
        double n = 0.0;
        for (std::size_t j = 0; j < N; ++j) {
            mixture.species[j]->moles = std::max(y[j], 0.0);
            n += y[j];
        }
        pt.n = n;
        pt.p = pt.rho * R * T * n;
        mixture.moleFractions();
        mixture.temperature = T;
        mixture.pressure = pt.p;
        mixture.logPressureRatio = std::log(pt.p / 1e5);
        mixture.productionRates(); // evaluates every species at T
        pt.dn.assign(N, 0.0);
        double cp = 0.0, dnSum = 0.0, hdn = 0.0;
        for (std::size_t j = 0; j < N; ++j) {
            const Species& s = *mixture.species[j];
            cp += y[j] * s.cpR * R;
            pt.dn[j] = mixture.productionRateValues[j] / (pt.rho * u);
            dnSum += pt.dn[j];
            hdn += s.enthalpyRT * R * T * pt.dn[j];
        }
        pt.cp = cp;
        pt.hdn = hdn;
        const double gamma = cp / (cp - R * n);
        pt.mach = u / std::sqrt(gamma * R * n * T);
        pt.rhs = contour.slope(x) / A - dnSum / n + hdn / (cp * T);
        pt.dudx = u * pt.rhs / (pt.mach * pt.mach - 1.0);
        pt.dTdx = -(hdn + u * pt.dudx) / cp;
        return pt;
    }

    static int rhsX(sunrealtype x, N_Vector y, N_Vector ydot, void* user)
    {
        auto& self = *static_cast<Integrator*>(user);
        const Point pt = self.evaluate(x, N_VGetArrayPointer(y));
        sunrealtype* d = N_VGetArrayPointer(ydot);
        for (std::size_t j = 0; j < self.N; ++j)
            d[j] = pt.dn[j];
        d[self.N] = pt.dTdx;
        d[self.N + 1] = pt.dudx;
        return std::isfinite(pt.dudx) && std::isfinite(pt.dTdx) ? 0 : 1;
    }

    static int machRoot(sunrealtype x, N_Vector y, sunrealtype* g, void* user)
    {
        auto& self = *static_cast<Integrator*>(user);
        g[0] = self.evaluate(x, N_VGetArrayPointer(y)).mach - self.machTarget;
        return 0;
    }

    // The chamber's composition expanded from rest without reacting: its amounts, the
    // mass flux at T (isentropic, p from the entropy balance, u from the enthalpy's),
    // and the sonic (largest) flux with its temperature.
    struct Expansion {
        std::vector<double> n, s0, h0;
        double nSum = 0.0, pressure = 0.0, sonicT = 0.0, sonicFlux = 0.0;
    };

    Expansion expansion(const Chamber& c) const
    {
        Expansion e;
        double molarMass = 0.0;
        for (std::size_t j = 0; j < N; ++j)
            molarMass += c.moleFractions[j] * mixture.species[j]->molarMass;
        e.n.resize(N);
        e.s0.resize(N);
        e.h0.resize(N);
        e.pressure = c.pressure;
        for (std::size_t j = 0; j < N; ++j) {
            e.n[j] = c.moleFractions[j] / molarMass;
            e.nSum += e.n[j];
            mixture.species[j]->thermo(c.temperature);
            e.s0[j] = mixture.species[j]->entropyR;
            e.h0[j] = mixture.species[j]->enthalpyRT * R * c.temperature;
        }
        // The flux rises from the chamber to its sonic maximum: golden-section search.
        double a = 0.5 * c.temperature, b = c.temperature;
        const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
        for (int i = 0; i < 80; ++i) {
            const double l = b - golden * (b - a), r = a + golden * (b - a);
            if (flux(e, l) > flux(e, r))
                b = r;
            else
                a = l;
        }
        e.sonicT = 0.5 * (a + b);
        e.sonicFlux = flux(e, e.sonicT);
        return e;
    }

    double flux(const Expansion& e, double T) const
    {
        double lnRatio = 0.0;
        const double u = velocity(e, T, &lnRatio);
        const double p = e.pressure * std::exp(lnRatio / e.nSum);
        return p / (R * e.nSum * T) * u;
    }

    double velocity(const Expansion& e, double T, double* lnRatio = nullptr) const
    {
        double s = 0.0, dh = 0.0;
        for (std::size_t j = 0; j < N; ++j) {
            mixture.species[j]->thermo(T);
            s += e.n[j] * (mixture.species[j]->entropyR - e.s0[j]);
            dh += e.n[j] * (e.h0[j] - mixture.species[j]->enthalpyRT * R * T);
        }
        if (lnRatio)
            *lnRatio = s;
        return std::sqrt(std::max(2.0 * dh, 0.0));
    }

    // The subsonic state of mass flux `target`; false beyond the sonic flux.
    bool startingState(const Expansion& e, double target, std::vector<double>& y) const
    {
        if (!(target <= e.sonicFlux))
            return false;
        double lo = e.sonicT, hi = chamberT;
        for (int i = 0; i < 100; ++i) {
            const double mid = 0.5 * (lo + hi);
            if (flux(e, mid) >= target)
                lo = mid;
            else
                hi = mid;
        }
        const double T = 0.5 * (lo + hi);
        y.assign(e.n.begin(), e.n.end());
        y.push_back(T);
        y.push_back(velocity(e, T));
        return true;
    }

    Mixture& mixture;
    const Contour& contour;
    std::size_t N;
    double chamberT = 0.0;
    double massFlow = 0.0;
    double machTarget = 1.0;
};

// The CVODES objects of one integration, freed in reverse order.
struct Cvodes {
    SUNContext context = nullptr;
    void* memory = nullptr;
    N_Vector y = nullptr;
    SUNMatrix matrix = nullptr;
    SUNLinearSolver solver = nullptr;

    Cvodes(Integrator& integrator, double x0, const std::vector<double>& y0, bool machRoot)
    {
        SUNContext_Create(nullptr, &context);
        const auto n = static_cast<sunindextype>(y0.size());
        y = N_VNew_Serial(n, context);
        std::copy(y0.begin(), y0.end(), N_VGetArrayPointer(y));
        memory = CVodeCreate(CV_BDF, context);
        CVodeInit(memory, Integrator::rhsX, x0, y);
        CVodeSStolerances(memory, 1e-10, 1e-14);
        matrix = SUNDenseMatrix(n, n, context);
        solver = SUNLinSol_Dense(y, matrix, context);
        CVodeSetLinearSolver(memory, solver, matrix);
        CVodeSetUserData(memory, &integrator);
        CVodeSetMaxNumSteps(memory, 1000000);
        if (machRoot)
            CVodeRootInit(memory, 1, Integrator::machRoot);
    }
    ~Cvodes()
    {
        CVodeFree(&memory);
        SUNLinSolFree(solver);
        SUNMatDestroy(matrix);
        N_VDestroy(y);
        SUNContext_Free(&context);
    }
    Cvodes(const Cvodes&) = delete;
    Cvodes& operator=(const Cvodes&) = delete;
};

enum class Fate { Chokes, Decelerates, ReachesMach };

// Integrates the subsonic flow of mass flow mdot from the start until it chokes, turns
// back after the throat, or (with machTarget below 1) reaches that Mach number; the
// state where it stopped in `y`, its place in `x`, and the largest Mach number it had at
// the integrator's steps in `peakMach` (where given).
inline Fate subsonicFate(Integrator& in, const Integrator::Expansion& e, double mdot, double machTarget, double& x,
                         std::vector<double>& y, double* peakMach = nullptr)
{
    in.massFlow = mdot;
    if (!in.startingState(e, mdot / in.contour.area(in.contour.start), y))
        return Fate::Chokes;
    in.machTarget = machTarget;
    Cvodes cv(in, in.contour.start, y, machTarget < 1.0);
    x = in.contour.start;
    CVodeSetStopTime(cv.memory, in.contour.exit);
    for (;;) {
        sunrealtype reached = x;
        const int result = CVode(cv.memory, in.contour.exit, cv.y, &reached, CV_ONE_STEP);
        const double* yv = N_VGetArrayPointer(cv.y);
        y.assign(yv, yv + y.size());
        x = reached;
        if (result == CV_ROOT_RETURN)
            return Fate::ReachesMach;
        if (result < 0)
            return Fate::Chokes;
        const Integrator::Point pt = in.evaluate(x, yv);
        if (peakMach)
            *peakMach = std::max(*peakMach, pt.mach);
        if (!(pt.mach < 1.0 - 1e-7))
            return Fate::Chokes;
        if (x > in.contour.throatX && pt.dudx < 0.0)
            return Fate::Decelerates;
        if (result == CV_TSTOP_RETURN)
            return Fate::Decelerates; // subsonic to the exit
    }
}

} // namespace detail

// The finite-rate flow through `contour` from `chamber`, for the reacting all-gas
// mixture `m` (its species amounts are used as work space).
inline Flow integrate(Mixture& m, const Contour& contour, const Chamber& chamber)
{
    using namespace detail;
    Flow flow;
    Integrator in(m, contour);
    const std::size_t N = m.nSpecies;
    std::vector<double> y;
    double x = 0.0;

    // A bracket of the mass flow: the frozen choked flow through the throat from the
    // chamber lies near it.
    in.chamberT = chamber.temperature;
    const Integrator::Expansion e = in.expansion(chamber);
    const double guess = e.sonicFlux * contour.area(contour.throatX);
    double lo = 0.95 * guess, hi = 1.05 * guess;
    while (subsonicFate(in, e, lo, 1.0, x, y) != Fate::Decelerates)
        lo *= 0.95;
    while (subsonicFate(in, e, hi, 1.0, x, y) == Fate::Decelerates)
        hi *= 1.05;
    for (int i = 0; i < 200 && hi - lo > 1e-13 * lo; ++i) {
        const double mid = 0.5 * (lo + hi);
        (subsonicFate(in, e, mid, 1.0, x, y) == Fate::Decelerates ? lo : hi) = mid;
    }
    flow.massFlow = lo;

    // Up to Mach 1 - delta on the flow just below the choking one, which follows the
    // regular solution that far; or, where that flow turns back sooner, to just below
    // its peak (by delta/2: closer in, the bridge starts where that flow already bends
    // away). Along a flat throat the flow stays subsonic (its recombination heat
    // accelerates it) and turns sonic only past the plateau's end: the flow just below
    // the choking one peaks there at Mach 0.97-0.99 and turns back.
    constexpr double delta = 0.01;
    {
        double peak = 0.0;
        subsonicFate(in, e, lo, 1.0, x, y, &peak);
        const Fate f = subsonicFate(in, e, lo, std::min(1.0 - delta, peak - 0.5 * delta), x, y);
        if (f != Fate::ReachesMach)
            return flow;
    }

    // Across the sonic point with u as the variable: z = (n_j, T, x), classical RK4 in
    // small steps of u, until Mach 1 + delta.
    std::vector<double> z(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(N + 1));
    z.push_back(x);
    double u = y[N + 1];
    auto derivative = [&](double uu, const std::vector<double>& zz, std::vector<double>& dz) {
        std::vector<double> state(zz.begin(), zz.begin() + static_cast<std::ptrdiff_t>(N + 1));
        state.push_back(uu);
        const Integrator::Point pt = in.evaluate(zz[N + 1], state.data());
        const double dxdu = 1.0 / pt.dudx;
        dz.assign(N + 2, 0.0);
        double hdn = 0.0;
        for (std::size_t j = 0; j < N; ++j)
            dz[j] = pt.dn[j] * dxdu;
        hdn = pt.hdn * dxdu;
        dz[N] = -(hdn + uu) / pt.cp;
        dz[N + 1] = dxdu;
        return pt.mach;
    };
    const double du = 2.0 * delta * u / 40.0;
    std::vector<double> k1, k2, k3, k4, w(N + 2);
    double mach = 0.0;
    for (int step = 0; step < 200; ++step) {
        mach = derivative(u, z, k1);
        if (mach >= 1.0 + delta)
            break;
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = z[i] + 0.5 * du * k1[i];
        derivative(u + 0.5 * du, w, k2);
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = z[i] + 0.5 * du * k2[i];
        derivative(u + 0.5 * du, w, k3);
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = z[i] + du * k3[i];
        derivative(u + du, w, k4);
        for (std::size_t i = 0; i < z.size(); ++i)
            z[i] += du / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
        u += du;
        if (mach < 1.0)
            flow.sonicX = z[N + 1];
    }
    if (!(mach >= 1.0 + delta) || !std::isfinite(z[N + 1]))
        return flow;

    // The supersonic flow to the exit. The landing state lies near, not on, the regular
    // solution, and near the sonic point the flows beside it part: below it they choke
    // again, above it they run on supersonic. The velocity of the landing state (with the
    // temperature that keeps the total enthalpy) is bisected between the two, and the
    // flow just above the regular one integrated to the exit; away from the sonic point
    // the supersonic flows close up again.
    const double landingX = z[N + 1];
    std::vector<double> landing(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(N + 1));
    landing.push_back(u);
    auto supersonic = [&](double eps, bool toExit, double& isp, double& exitT, double& exitP) {
        std::vector<double> start = landing;
        const double u1 = u * (1.0 + eps);
        const Integrator::Point at = in.evaluate(landingX, landing.data());
        start[N] -= (u1 * u1 - u * u) / (2.0 * at.cp);
        start[N + 1] = u1;
        Cvodes cv(in, landingX, start, false);
        CVodeSetStopTime(cv.memory, contour.exit);
        double xx = landingX;
        for (;;) {
            sunrealtype reached = xx;
            const int result = CVode(cv.memory, contour.exit, cv.y, &reached, CV_ONE_STEP);
            if (result < 0)
                return false;
            xx = reached;
            const double* yv = N_VGetArrayPointer(cv.y);
            const Integrator::Point pt = in.evaluate(xx, yv);
            if (!(pt.mach > 1.0 + 1e-6))
                return false;
            if (!toExit && pt.mach > 1.0 + 4.0 * delta)
                return true;
            if (result == CV_TSTOP_RETURN) {
                const double ue = yv[N + 1];
                exitT = yv[N];
                exitP = pt.p;
                isp = ue + pt.p / (pt.rho * ue);
                return true;
            }
        }
    };
    double isp = 0.0, exitT = 0.0, exitP = 0.0;
    double below = -0.05, above = 0.05;
    if (supersonic(below, false, isp, exitT, exitP) || !supersonic(above, false, isp, exitT, exitP))
        return flow;
    for (int i = 0; i < 60 && above - below > 1e-13; ++i) {
        const double mid = 0.5 * (below + above);
        (supersonic(mid, false, isp, exitT, exitP) ? above : below) = mid;
    }
    if (!supersonic(above, true, isp, exitT, exitP))
        return flow;
    flow.vacuumIsp = isp;
    flow.exitT = exitT;
    flow.exitP = exitP;
    flow.found = true;
    return flow;
}

} // namespace finite_rate
