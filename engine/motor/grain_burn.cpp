// The grain burn: the infinite-area combustor over the burn-back curve of a solid grain.
// At each point the chamber pressure is the balance a motor reaches (motor_balance.cpp):
// the chamber fills from the ambient pressure at ignition and from point to point follows
// its balance. The burn times follow from the burn rates of the balanced points. The burn
// law a run reads when it starts, and its lookup, live here too.
#include <algorithm>
#include <cmath>

#include "core/burnout.h"
#include "core/curves.h"
#include "core/flags.h"
#include "core/physical_limits.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/flow/station_flow.h"

namespace {

// Burning areas a grain run can balance: none below 0 beyond the rounding of a burnt-out
// sample (core/burnout.h), every area and distance a number.
bool burnCurveUsable(const RocketVariables& rv, std::size_t n)
{
    const double burntOut = burntOutArea(rv.burnArea[0]);
    for (std::size_t i = 0; i < n; ++i) {
        if (!(rv.burnArea[i] >= -burntOut) || !std::isfinite(rv.burnArea[i]) || !std::isfinite(rv.burnDistance[i]))
            return false;
    }
    return true;
}

// The burn series sized for the first n points, every figure of them 0.
void clearBurnSeries(RocketVariables& rv, std::size_t n)
{
    const auto& series = RocketVariables::burnSeries();
    for (const RocketVariables::Series& s : series) {
        std::vector<double>& values = rv.*s.values;
        if (values.size() < n)
            values.resize(n, 0.0);
    }
    // Every point starts empty: one that burns out or finds no balanced pressure stays so
    // (0), whatever an earlier run left in the record. The times (the first series) are
    // written only when the burn ends.
    for (auto s = series.begin() + 1; s != series.end(); ++s) {
        std::vector<double>& values = rv.*s->values;
        std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
    }
}

// The time at each of the n points from the distances and 1/r of the burning ones (0
// everywhere when none burnt).
void writeBurnTimes(RocketVariables& rv, std::size_t n, std::size_t burning, const std::vector<double>& burningDistance,
                    const std::vector<double>& inverseRate)
{
    // Not one point burnt: no time passed.
    if (burning == 0) {
        std::fill(rv.burnTimes.begin(), rv.burnTimes.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
        return;
    }
    // The time at each point, from the quadrature of 1/r over the distance the burning
    // points span: a point before the first burning one is at 0, one after the last (the
    // burnout) at the end of the burn, which it does not lengthen.
    const double first = burningDistance.front(), last = burningDistance.back();
    if (n > 2) {
        // One pass over the burn, however many points it has.
        std::vector<double> ends(n);
        for (std::size_t j = 0; j < n; ++j)
            ends[j] = std::clamp(rv.burnDistance[j], first, last);
        const std::vector<double> times = integrateToEach(inverseRate, burningDistance, first, ends);
        std::copy(times.begin(), times.end(), rv.burnTimes.begin());
    } else {
        rv.burnTimes[0] = 0.0;
        rv.burnTimes[1] = burning == 2 ? rv.burnDistance[1] * inverseRate[1] : 0.0;
    }
}

} // namespace

std::size_t ODE::usableBurnPoints() const
{
    const RocketVariables& rv = *rocket;
    return std::min<std::size_t>({rv.burnPoints, rv.burnDistance.size(), rv.burnArea.size()});
}

void ODE::readBurnLaw()
{
    const RocketVariables& rv = *rocket;
    law = BurnLaw(rv.vieilleLimits, rv.vieilleA, rv.vieilleN);
}

bool ODE::burnLawLookup(double P)
{
    // Called on its own, outside a run: the record's law as it stands.
    readBurnLaw();
    return lookUpRate(P);
}

bool ODE::lookUpRate(double P)
{
    const BurnLaw::Rate rate = law.rateAt(P);
    if (rate.found()) {
        burnCoefficient = rate.a;
        burnExponent = rate.n;
    }
    if (rate.where == BurnLaw::Where::BelowLaw || rate.where == BurnLaw::Where::InGap)
        raiseFlag(flagsV, code::V00);
    else if (rate.where == BurnLaw::Where::AboveLaw)
        raiseFlag(flagsV, code::V01);
    return rate.found();
}

bool ODE::burnLawUsable() const
{
    const RocketVariables& rv = *rocket;
    return rv.propellantDensity > 0.0 && std::isfinite(rv.propellantDensity) && law.usable();
}

double ODE::burnoutPressure() const
{
    return std::max(rocket->ambientPressure, physical::minChamberPressure);
}

void ODE::calculateIACGrain()
{
    if (!startRun())
        return;
    readBurnLaw();
    std::optional<Mixture::EquilibriumStart> coldStart;
    const BurnCount burn = grainBurn(coldStart, writeOutputs ? BurnOutputs::Nozzle : BurnOutputs::Balance);
    if (!burn.completed)
        return;
    // A burning point that found no balance (V02) leaves a hole in the burn: no result.
    // A grain that burnt nowhere above the ambient pressure is no failure of the solver:
    // the judgement of the run's figures names it.
    failed = burn.unbalanced > 0;
}

ODE::BurnCount ODE::grainBurn(std::optional<Mixture::EquilibriumStart>& lastChamber, BurnOutputs outputs)
{
    RocketVariables& rv = *rocket;
    BurnCount count;
    failed = false;
    const std::size_t n = usableBurnPoints();
    // Burn times need at least two points of the burn-back curve. No chamber pressure
    // balances a grain without a burn rate (a = 0 or not a number), without density, with
    // a law of no stable balance, or with a burning area below 0 or not a number: refused
    // with the burn-law code before any chamber is solved.
    if (n < 2 || !burnCurveUsable(rv, n) || !burnLawUsable()) {
        if (n >= 2)
            raiseFlag(flagsV, code::V02);
        failed = true;
        return count;
    }
    clearBurnSeries(rv, n);
    // Burnt distance and 1/r of the burning points: the quadrature of the burn time.
    std::vector<double> burningDistance, inverseRate;
    // The law is walked as a motor's chamber walks it: from the ambient pressure at
    // ignition, then from balance to balance. `held` is the law the chamber holds at the
    // last burning point; none at ignition and after a burnout, when it fills again.
    std::optional<Held> held;
    count.held.assign(n, std::nullopt);
    count.status.assign(n, BurnPoint::BurntOut);
    for (std::size_t i = 0; i < n; ++i) {
        // A point without burning surface produces no gas: it is not searched (the search
        // would drive pc towards 0).
        const Balance balance = burntOutSample(rv.burnArea[i], rv.burnArea[0], i + 1 == n)
                ? Balance{BurnPoint::BurntOut}
                : motorBalance(rv.burnArea[i], held, lastChamber);
        count.status[i] = balance.point;
        switch (balance.point) {
        case BurnPoint::Aborted: count.aborted = true; return count;
        case BurnPoint::Failed: failed = true; return count;
        case BurnPoint::Unbalanced:
            raiseFlag(flagsV, code::V02);
            ++count.unbalanced;
            continue;
        case BurnPoint::BurntOut:
            // The chamber has emptied: a later point fills it again from the ambient pressure.
            held.reset();
            continue; // adds nothing to the burn: no code
        case BurnPoint::Burning: break;
        }
        // The balanced pc is the start of the next point's search.
        held = Held{balance.pressure, balance.piece};
        count.held[i] = held;
        ++count.burning;
        if (!writeBurningPoint(i, balance, outputs)) {
            count.aborted = true;
            return count;
        }
        // A point whose stations form no flow ends the run (ODE10, `failed`).
        if (!burnPointFlows(i, balance.pressure, outputs == BurnOutputs::Nozzle))
            return count;
        burningDistance.push_back(rv.burnDistance[i]);
        inverseRate.push_back(1.0 / balance.rate);
    }
    count.completed = true;
    writeBurnTimes(rv, n, count.burning, burningDistance, inverseRate);
    // Not one point burnt: there is no burn to report.
    if (count.burning == 0)
        failed = true;
    return count;
}

bool ODE::writeBurningPoint(std::size_t i, const Balance& balance, BurnOutputs outputs)
{
    RocketVariables& rv = *rocket;
    const double pc = balance.pressure;
    // V00/V01 for the pressure of the burn: the lookup of the balanced pressure, with
    // its codes. A chamber in a gap of the law burns by the law it holds, which is no
    // pressure outside the law.
    const BurnLaw::Piece& piece = law.pieces()[balance.piece];
    if (pc >= piece.lower && pc < piece.upper)
        lookUpRate(pc);
    rv.burnChamberPressure[i] = pc;
    judgeCondensedVolume(sizedChamberCondensed); // of the balance's chamber, sized last
    if (abortRequested())
        return false;
    if (outputs == BurnOutputs::Nozzle)
        burnPointFigures(i, pc);
    rv.burnRate[i] = balance.rate;
    return true;
}

void ODE::burnPointFigures(std::size_t i, double pc)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const double F = nozzleThrust(pc);
    const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
    rv.burnChamberT[i] = rv.chamberT;
    rv.burnMassFlow[i] = mdot;
    rv.burnThrust[i] = F;
    rv.burnIsp[i] = F / mdot;
    rv.burnCStar[i] = pc * rv.area[t] / mdot;
    rv.burnCE[i] = rv.burnIsp[i] / rv.burnCStar[i];
}

double ODE::nozzleThrust(double pc)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned e = rv.stationCount - 1;
    const unsigned f = frozenIndex;
    lnPressureRatio = std::log(pc / rv.p[t]);
    const double keptSeedStation = rv.T[e - 1];
    rv.T[e - 1] = rv.chamberT;
    // Only the throat, the freezing station and the exit are solved per point; the
    // station before one of them is not. With condensed phase pairs a station's pressure
    // is capped at its upstream neighbour's, so that neighbour holds the pressure of the
    // station solved before it at this point meanwhile, not the 0 or the earlier point's
    // value it keeps (which failed every exit of a potassium nitrate / sucrose grain).
    auto solveAfter = [&](unsigned j, unsigned upstream, bool frozen) {
        double& neighbour = rv.p[j - 1];
        const double kept = neighbour;
        if (j - 1 != upstream)
            neighbour = rv.p[upstream];
        solveStation(j, frozen);
        if (j - 1 != upstream)
            neighbour = kept;
    };
    if (f + 1 >= rv.stationCount) {
        solveAfter(e, t, false);
    } else if (t >= f) {
        solveAfter(e, t, true);
    } else {
        solveAfter(f, t, false);
        solveAfter(e, f, true);
    }
    if (e - 1 == t)
        rv.T[e - 1] = keptSeedStation; // the seed must not replace the throat's result
    const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
    return (rv.p[e] - rv.ambientPressure) * rv.area[e] + mdot * rv.u[e];
}

bool ODE::vacuumThrustAt(double pc, std::optional<Mixture::EquilibriumStart>& lastChamber, double& thrust)
{
    RocketVariables& rv = *rocket;
    double flux = 0.0;
    rv.chamberPressure = pc;
    if (!solveThroatFlux(pc, lastChamber, flux))
        return false;
    const unsigned e = rv.stationCount - 1;
    thrust = nozzleThrust(pc) + rv.ambientPressure * rv.area[e];
    return std::isfinite(thrust) && thrust > 0.0;
}
