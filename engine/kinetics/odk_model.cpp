// Kinetic nozzle flow: construction, switch stations, the subsonic first point, the
// right-hand side handed to CVODES and the owners of the integrator's objects.
#include <algorithm>
#include <cmath>
#include <limits>

#include <QDebug>

#include "core/curves.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/kinetics/odk.h"

// ---------------------------------------------------------------------------------
// Integrator owners

void OdkIntegrator::ContextDeleter::operator()(std::remove_pointer_t<SUNContext>* c) const
{
    SUNContext ctx = c;
    SUNContext_Free(&ctx);
}

void OdkIntegrator::VectorDeleter::operator()(std::remove_pointer_t<N_Vector>* v) const
{
    N_VDestroy(v);
}

void OdkIntegrator::MatrixDeleter::operator()(std::remove_pointer_t<SUNMatrix>* m) const
{
    SUNMatDestroy(m);
}

void OdkIntegrator::SolverDeleter::operator()(std::remove_pointer_t<SUNLinearSolver>* s) const
{
    SUNLinSolFree(s);
}

void OdkIntegrator::MemoryDeleter::operator()(void* mem) const
{
    CVodeFree(&mem);
}

namespace {
// CVODES reports its failures through the returned codes; its own explanation goes to
// the debug log instead of the console.
void cvodesErrorToLog(int errorCode, const char* module, const char* function, char* message, void*)
{
    qDebug() << "CVODES" << errorCode << module << function << message;
}
} // namespace

bool OdkIntegrator::create(sunindextype length)
{
    release();
    SUNContext ctx = nullptr;
    if (SUNContext_Create(nullptr, &ctx) != 0 || !ctx)
        return false;
    context_.reset(ctx);
    memory_.reset(CVodeCreate(CV_BDF, ctx));
    if (!memory_)
        return false;
    CVodeSetErrHandlerFn(memory_.get(), cvodesErrorToLog, nullptr);
    initial_.reset(N_VNew_Serial(length, ctx));
    output_.reset(N_VNew_Serial(length, ctx));
    work_.reset(N_VNew_Serial(length, ctx));
    if (!initial_ || !output_ || !work_)
        return false;
    N_VConst(0.0, initial_.get());
    N_VConst(0.0, output_.get());
    N_VConst(0.0, work_.get());
    matrix_.reset(SUNDenseMatrix(length, length, ctx));
    if (!matrix_)
        return false;
    solver_.reset(SUNLinSol_Dense(output_.get(), matrix_.get(), ctx));
    return static_cast<bool>(solver_);
}

bool OdkIntegrator::initialise(CVRhsFn rhs, CVLsJacFn jacobian, double x0, double relTol, double absTol)
{
    if (!memory_ || !solver_)
        return false;
    if (CVodeInit(memory_.get(), rhs, x0, initial_.get()) != CV_SUCCESS)
        return false;
    if (CVodeSStolerances(memory_.get(), relTol, absTol) != CV_SUCCESS)
        return false;
    if (CVodeSetLinearSolver(memory_.get(), solver_.get(), matrix_.get()) != CVLS_SUCCESS)
        return false;
    // Attaching the solver selects the difference quotients; a Jacobian replaces them.
    return !jacobian || CVodeSetJacFn(memory_.get(), jacobian) == CVLS_SUCCESS;
}

int OdkIntegrator::release()
{
    memory_.reset();
    solver_.reset();
    matrix_.reset();
    work_.reset();
    output_.reset();
    initial_.reset();
    if (!context_)
        return 0;
    SUNContext ctx = context_.release();
    return SUNContext_Free(&ctx);
}

// ---------------------------------------------------------------------------------
// Construction

ODK::ODK(std::shared_ptr<Mixture> m, std::shared_ptr<RocketVariables> r, bool withTransport, bool withHeat)
    : mixture(std::move(m)), rocket(std::move(r)), transport(withTransport), heatTransfer(withHeat)
{
    RocketVariables& rv = *rocket;
    const std::size_t n = rv.stationCount;
    for (auto* v : {&computedArea, &computedAreaSlope, &stationT, &stationU, &stationRho, &stationGasConstant,
                    &stationCp, &stationMassFlow})
        v->assign(n, 0.0);
    interpolatedPressure.assign(n, 0);
    clearFlag(flagsODK,
              code::ODK00 | code::ODK01 | code::ODK02 | code::ODK03 | code::ODK04 | code::ODK05 | code::ODK06
                      | code::ODK07 | code::ODK08);

    const std::size_t nSpecies = mixture->nSpecies;
    rv.speciesNames = mixture->speciesNames;
    rv.resizeStations();
    rv.chamberMoleFractions.resize(nSpecies, 0.0);
    rv.odkSpeciesSource.resize(nSpecies, 0.0);
    rv.moleFractions.resize(nSpecies);
    for (auto& row : rv.moleFractions)
        row.resize(rv.x.size(), 0.0);

    rv.convergentSwitchIndex = 0;
    rv.divergentSwitchIndex = 0;
    sonicStation = rv.throatIndex;
    rv.odkMinArea = rv.area.empty() ? 0.0 : rv.area[0];

    // Switch stations, on the stations that exist in both the coordinate and the area
    // lists; a throat outside them leaves the defaults (the run refuses such a nozzle).
    const std::size_t stations = std::min<std::size_t>(n, std::min(rv.x.size(), rv.area.size()));
    const uint32_t t = rv.throatIndex;
    const bool throatValid = t < stations && rv.area[t] > 0.0;
    bool convergentFound = false;
    bool divergentFound = false;
    if (throatValid) {
        const double At = rv.area[t];
        for (uint32_t i = 1; i < t; ++i) {
            if (rv.area[i] / At <= CONV_E_P_SWITCH) {
                rv.convergentSwitchIndex = i;
                convergentFound = true;
                break;
            }
        }
        for (uint32_t i = t; i < stations; ++i) {
            if (rv.area[i] / At >= DIV_E_P_SWITCH) {
                rv.divergentSwitchIndex = i;
                divergentFound = true;
                break;
            }
        }
    }
    if (!convergentFound) {
        rv.convergentSwitchIndex = t > 0 ? t - 1 : 0;
        raiseFlag(flagsODK, code::ODK03);
    }
    if (!divergentFound) {
        rv.divergentSwitchIndex = t + 1;
        raiseFlag(flagsODK, code::ODK04);
    }

    std::vector<double> slope;
    derivativesAtNodes(rv.stationScale, rv.x, slope);
    rv.stationScaleSlope = slope;

    userData.odk = this;
    userData.rocket = &rocket;
    userData.areaGiven = &areaGiven;
}

bool ODK::nozzleSupported() const
{
    const RocketVariables& rv = *rocket;
    const std::size_t n = rv.stationCount;
    if (n == 0 || rv.x.size() < n || rv.area.size() < n)
        return false;
    // The solver's station vectors and switch stations were made for the record's
    // stations at construction; a contour changed since then is not this solver's.
    if (computedArea.size() != n || rv.T.size() < n)
        return false;
    if (!mixture || mixture->nSpecies == 0)
        return false;
    const unsigned w = static_cast<uint8_t>(DER_PREC + 1);
    // The derivative windows of the given curves need 2w + 1 stations.
    if (n < 2 * static_cast<std::size_t>(w) + 1)
        return false;
    const std::size_t t = rv.throatIndex;
    const std::size_t s1 = rv.convergentSwitchIndex;
    const std::size_t s2 = rv.divergentSwitchIndex;
    if (t < 1 || t + 1 >= n)
        return false;
    if (s1 >= t || s2 <= t)
        return false;
    if (s2 > n - 1)
        return false;
    for (std::size_t k = 0; k < n; ++k) {
        if (!(rv.area[k] > 0.0) || !std::isfinite(rv.area[k]) || !std::isfinite(rv.x[k]))
            return false;
        if (k > 0 && !(rv.x[k] > rv.x[k - 1]))
            return false;
    }
    // The flow must pass its sonic point at the declared throat: a station narrower
    // than the throat (a contour still falling after it, or a divergent part dipping
    // below it) leaves the integration nothing to converge to.
    if (!throatIsNarrowest(rv))
        return false;
    return rv.chamberPressure > 0.0 && std::isfinite(rv.chamberPressure);
}

// ---------------------------------------------------------------------------------
// First point

void ODK::saveComposition()
{
    const Mixture& m = *mixture;
    Composition& c = firstPointComposition;
    c.moles.resize(m.species.size());
    c.logMoles.resize(m.species.size());
    for (std::size_t j = 0; j < m.species.size(); ++j) {
        c.moles[j] = m.species[j]->moles;
        c.logMoles[j] = m.species[j]->logMoles;
    }
    c.totalMoles = m.totalMoles;
    c.logMoles_ = m.logMoles;
    c.gasMoles = m.gasMoles;
    c.allMoles = m.allMoles;
    c.temperature = m.temperature;
    c.valid = true;
}

void ODK::restoreComposition()
{
    // The integration leaves its own amounts in the species; the equilibrium of the
    // next first point starts from the last one instead.
    const Composition& c = firstPointComposition;
    Mixture& m = *mixture;
    if (!c.valid || c.moles.size() != m.species.size())
        return;
    for (std::size_t j = 0; j < m.species.size(); ++j) {
        m.species[j]->moles = c.moles[j];
        m.species[j]->logMoles = c.logMoles[j];
    }
    m.totalMoles = c.totalMoles;
    m.logMoles = c.logMoles_;
    m.gasMoles = c.gasMoles;
    m.allMoles = c.allMoles;
}

namespace {
// The next ln(pc/p0) of the first point's Newton iteration on the mass flux rho u A0,
// whose derivative in ln(pc/p) is gamma u^2/(u^2 - a^2) on the frozen isentrope. The
// first station carries the subsonic flow from the chamber; a state past the sound
// speed lies on the other branch, where the step points the other way and runs on to
// pressures no flow reaches (on a coarse large nozzle, a mass flow the first area could
// not carry took it to 1e-42 bar, where no equilibrium settles): the step goes back
// halfway to the chamber's pressure instead, onto the subsonic branch.
double subsonicStep(double Y, double u0, double a0, double gamma, double massFluxRatio)
{
    if (!(u0 < a0))
        return 0.5 * Y;
    return Y + gamma * u0 * u0 / (u0 * u0 - a0 * a0) * std::log(massFluxRatio);
}
} // namespace

bool ODK::firstPoint()
{
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    const unsigned t = rv.throatIndex;
    const double pc = rv.chamberPressure;
    const double A0 = rv.area[0];
    double Y = subsonicPressureEstimate(lnPressureRatio, A0 / rv.area[t]);
    if (!(Y > 0.0) || !std::isfinite(Y))
        Y = ln_Pinf_Pi_RESET;
    double T0 = rv.chamberT;
    double p0 = pc / std::exp(Y);
    const double mdot = targetMassFlow;

    restoreComposition();
    bool converged = false;
    for (uint32_t iter = 0; iter < MAX_ITER_ODE; ++iter) {
        m.enableIons();
        if (!m.solveEquilibrium(T0, p0, false))
            return false;
        m.enthalpyEntropy(T0);
        m.frozenProperties(T0);
        const double u0 = std::sqrt(2.0 * (rv.chamberH - m.enthalpy));
        const double a0 = m.soundSpeed;
        rv.T[0] = T0;
        rv.p[0] = p0;
        rv.u[0] = u0;
        rv.soundSpeed[0] = a0;
        rv.gamma[0] = m.gamma;
        rv.rho[0] = m.density;
        const double ratio = m.density * A0 * u0 / mdot;
        // The state stays at the pressure it was solved at: the integration starts from
        // a pressure, temperature and density that satisfy the equation of state.
        if (std::fabs(ratio - 1.0) <= CONV_COND) {
            converged = true;
            break;
        }
        Y = subsonicStep(Y, u0, a0, m.gamma, ratio);
        if (Y < 0.0 || !std::isfinite(Y))
            Y = ln_Pinf_Pi_RESET;
        p0 = pc / std::exp(Y);
    }
    if (!converged)
        raiseFlag(flagsODE, code::ODE01);
    saveComposition();
    return true;
}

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

// Slope at node k of the shape-preserving cubic through the values v (ln p, or the
// area): the weighted harmonic mean of
// the secants on its two sides where they have one sign, else 0 (Fritsch and Butland,
// "A method for constructing local monotone piecewise cubic interpolants", SIAM J. Sci.
// Stat. Comput. 5, 1984); one-sided at the ends.
double monotoneSlope(const std::vector<double>& lnp, const std::vector<double>& x, std::size_t k)
{
    const std::size_t n = std::min(lnp.size(), x.size());
    auto secant = [&](std::size_t i) { return (lnp[i + 1] - lnp[i]) / (x[i + 1] - x[i]); };
    if (k == 0)
        return secant(0);
    if (k + 1 >= n)
        return secant(n - 2);
    const double a = secant(k - 1), b = secant(k);
    if (!(a * b > 0.0))
        return 0.0;
    const double ha = x[k] - x[k - 1], hb = x[k + 1] - x[k];
    return 3.0 * (ha + hb) / ((2.0 * hb + ha) / a + (hb + 2.0 * ha) / b);
}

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
    ODK::WallFollowingEnds& ends = odk.wallFollowingEnds;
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
    const std::size_t wall = odk.wallFollowingInterval;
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
    ODK::GivenPressureVerdict& verdict = odk.givenPressureVerdict;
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
    std::vector<double>& lnp = odk.givenPressureWork;
    const std::size_t first = k > 0 ? k - 1 : 0;
    const std::size_t last = std::min(k + 2, n - 1);
    // Only the stations first..last are read (the slopes at k and k + 1): the others are
    // left as they are, not cleared at every evaluation (20,000 of them on a fine grid).
    if (lnp.size() != n)
        lnp.assign(n, 0.0);
    for (std::size_t i = first; i <= last; ++i)
        lnp[i] = std::log(rv.p[i]);
    const double h = rv.x[k + 1] - rv.x[k];
    const double s = (x - rv.x[k]) / h;
    const double m0 = monotoneSlope(lnp, rv.x, k) * h;
    const double m1 = monotoneSlope(lnp, rv.x, k + 1) * h;
    const double y0 = lnp[k], y1 = lnp[k + 1];
    const double value = (2 * s * s * s - 3 * s * s + 1) * y0 + (s * s * s - 2 * s * s + s) * m0
            + (-2 * s * s * s + 3 * s * s) * y1 + (s * s * s - s * s) * m1;
    const double derivative = ((6 * s * s - 6 * s) * y0 + (3 * s * s - 4 * s + 1) * m0 + (-6 * s * s + 6 * s) * y1
                               + (3 * s * s - 2 * s) * m1)
            / h;
    p = std::exp(value);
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
    const double h = rv.x[k + 1] - rv.x[k];
    const double s = (x - rv.x[k]) / h;
    const double m0 = monotoneSlope(rv.area, rv.x, k) * h;
    const double m1 = monotoneSlope(rv.area, rv.x, k + 1) * h;
    const double y0 = rv.area[k], y1 = rv.area[k + 1];
    A = (2 * s * s * s - 3 * s * s + 1) * y0 + (s * s * s - 2 * s * s + s) * m0 + (-2 * s * s * s + 3 * s * s) * y1
            + (s * s * s - s * s) * m1;
    slope = ((6 * s * s - 6 * s) * y0 + (3 * s * s - 4 * s + 1) * m0 + (-6 * s * s + 6 * s) * y1
             + (3 * s * s - 2 * s) * m1)
            / h / A;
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

// ---------------------------------------------------------------------------------
// Closing

void ODK::closeSolver(int code)
{
    qDebug() << "ODK integrator closed with code" << code;
    if (integrator.release() != 0)
        raiseFlag(flagsODK, code::ODK02);
}

// ---------------------------------------------------------------------------------
// Run members the kinetic model does not offer

void ODK::calculateFAC()
{
    abortFlag.store(1, std::memory_order_relaxed);
}

void ODK::calculateIACGrain()
{
    abortFlag.store(1, std::memory_order_relaxed);
}

void ODK::calculateFACGrain()
{
    abortFlag.store(1, std::memory_order_relaxed);
}
