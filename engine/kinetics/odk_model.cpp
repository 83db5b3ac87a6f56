// Kinetic nozzle flow: construction, switch stations, the subsonic first point and the
// closing of the integrator.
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
// Construction

ODK::ODK(std::shared_ptr<Mixture> m, std::shared_ptr<RocketVariables> r, bool withTransport, bool withHeat)
    : mixture(std::move(m)), rocket(std::move(r)), transport(withTransport), heatTransfer(withHeat)
{
    RocketVariables& rv = *rocket;
    const std::size_t n = rv.stationCount;
    for (auto* v : {&computedArea, &computedAreaSlope, &stationT, &stationU, &stationRho, &stationGasConstant,
                    &stationCp, &stationMassFlow})
        v->assign(n, 0.0);
    pressureCurve.interpolatedPressure.assign(n, 0);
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
    Composition& c = equilibriumStart.firstPointComposition;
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
    const Composition& c = equilibriumStart.firstPointComposition;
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
    double Y = subsonicPressureEstimate(equilibriumStart.lnPressureRatio, A0 / rv.area[t]);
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
