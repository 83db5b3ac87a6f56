// The grain burn: the infinite-area combustor over the burn-back curve of a solid grain.
// At each point the chamber pressure is the balance a motor reaches, not the one a solver
// start happens to fall into. A law of several intervals can give a burn point more than
// one balance (a rate that steps up at a limit) or a balance at a limit (a rate that steps
// down there): the chamber fills from the ambient pressure at ignition and stops at the
// first balance it meets, and from point to point it follows its balance, moving the way
// the gas surplus drives it when that balance vanishes. The burn times follow from the
// burn rates of the balanced points.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/burnout.h"
#include "core/curves.h"
#include "core/flags.h"
#include "core/physical_limits.h"
#include "core/preferences.h"
#include "engine/ode.h"
#include "engine/throat_flux_table.h"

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
    const std::size_t n = usableBurnPoints();
    // Burn times need at least two points of the burn-back curve.
    if (n < 2) {
        failed = true;
        return count;
    }
    // The end of the burn: a sample that has burnt out (core/burnout.h), or a chamber
    // balanced at or below the ambient pressure (and never below the lowest pressure of a
    // real chamber).
    const double burntOut = burntOutArea(rv.burnArea[0]);
    const double burnout = burnoutPressure();
    // No chamber pressure balances a grain without a burn rate (a = 0 or not a number),
    // without density, with a law of no stable balance, or with a burning area below 0
    // or not a number: refused with the burn-law code before any chamber is solved.
    bool areasUsable = true;
    for (std::size_t i = 0; i < n; ++i)
        areasUsable = areasUsable && rv.burnArea[i] >= -burntOut && std::isfinite(rv.burnArea[i])
                && std::isfinite(rv.burnDistance[i]);
    if (!areasUsable || !burnLawUsable()) {
        raiseFlag(flagsV, code::V02);
        failed = true;
        return count;
    }
    clearBurnSeries(n);
    const unsigned t = rv.throatIndex;
    // Burnt distance and 1/r of the burning points: the quadrature of the burn time.
    std::vector<double> burningDistance, inverseRate;
    // The law is walked as a motor's chamber walks it: from the ambient pressure at
    // ignition, then from balance to balance.
    const std::vector<BurnLaw::Piece>& pieces = law.pieces();
    // The law the motor's chamber holds at the last burning point; none at ignition and
    // after a burnout, when it fills from the ambient pressure.
    std::optional<Held> held;
    count.held.assign(n, std::nullopt);
    count.status.assign(n, BurnPoint::BurntOut);
    // Each chamber starts from the last converged chamber, the first one from the
    // caller's (a few Newton steps instead of a start from the initial estimate); a
    // failed warm start is solved again from the initial estimate before the run counts
    // it as a failure.
    for (std::size_t i = 0; i < n; ++i) {
        // A point without burning surface produces no gas: it is not searched (the search
        // would drive pc towards 0).
        Balance balance;
        balance.point = BurnPoint::BurntOut;
        if (!burntOutSample(rv.burnArea[i], rv.burnArea[0], i + 1 == n))
            balance = motorBalance(rv.burnArea[i], held, burnout, rv.area[t], pieces, lastChamber);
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
        const double pc = balance.pressure;
        held = Held{pc, balance.piece};
        count.held[i] = held;
        ++count.burning;
        // V00/V01 for the pressure of the burn: the lookup of the balanced pressure, with
        // its codes. A chamber in a gap of the law burns by the law it holds, which is no
        // pressure outside the law.
        if (pc >= pieces[balance.piece].lower && pc < pieces[balance.piece].upper)
            lookUpRate(pc);
        rv.burnChamberPressure[i] = pc;
        if (abortRequested()) {
            count.aborted = true;
            return count;
        }
        if (outputs == BurnOutputs::Nozzle)
            burnPointFigures(i, pc);
        rv.burnRate[i] = balance.rate;
        burningDistance.push_back(rv.burnDistance[i]);
        inverseRate.push_back(1.0 / balance.rate);
    }

    count.completed = true;
    // Not one point burnt: there is no burn to report, and no time passed.
    if (count.burning == 0) {
        std::fill(rv.burnTimes.begin(), rv.burnTimes.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
        failed = true;
        return count;
    }
    writeBurnTimes(n, count.burning, burningDistance, inverseRate);
    return count;
}

void ODE::clearBurnSeries(std::size_t n)
{
    RocketVariables& rv = *rocket;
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

void ODE::burnPointFigures(std::size_t i, double pc)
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
    const double F = (rv.p[e] - rv.ambientPressure) * rv.area[e] + mdot * rv.u[e];
    rv.burnChamberT[i] = rv.chamberT;
    rv.burnMassFlow[i] = mdot;
    rv.burnThrust[i] = F;
    rv.burnIsp[i] = F / mdot;
    rv.burnCStar[i] = pc * rv.area[t] / mdot;
    rv.burnCE[i] = rv.burnIsp[i] / rv.burnCStar[i];
}

void ODE::writeBurnTimes(std::size_t n, std::size_t burning, const std::vector<double>& burningDistance,
                         const std::vector<double>& inverseRate)
{
    RocketVariables& rv = *rocket;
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

bool ODE::throatFluxAt(double p, std::optional<Mixture::EquilibriumStart>& lastChamber, double& flux)
{
    if (fluxModel)
        return fluxModel->flux(p, flux);
    return solveThroatFlux(p, lastChamber, flux);
}

bool ODE::solveThroatFlux(double p, std::optional<Mixture::EquilibriumStart>& lastChamber, double& flux)
{
    RocketVariables& rv = *rocket;
    rv.chamberPressure = p;
    if (!solveChamber(p, lastChamber) || !solveSizingThroat(p))
        return false;
    const unsigned t = rv.throatIndex;
    flux = rv.rho[t] * rv.u[t];
    return true;
}

ODE::Balance ODE::motorBalance(double burningArea, std::optional<Held> from, double burnoutPressure, double throat,
                               const std::vector<BurnLaw::Piece>& pieces,
                               std::optional<Mixture::EquilibriumStart>& lastChamber)
{
    RocketVariables& rv = *rocket;
    const double production = burningArea * rv.propellantDensity; // kg/m per unit of burnt distance
    Balance out;
    // Gas the grain makes over gas the nozzle passes, with piece k's law at p and the
    // throat mass flux q at p: Ab rho a p^n / (At q). Within a piece of n < 1 it falls as p
    // rises (q grows about as p), so each piece holds at most one balance, a stable one.
    auto surplus = [&](std::size_t k, double p, double q) {
        return production * pieces[k].a * std::pow(p, pieces[k].n) / (throat * q);
    };
    // The range of the law a chamber holding piece k burns by: up to where the next piece
    // starts and down to where the one below ends. Where the pieces meet these are the
    // piece's own limits; across a gap the chamber keeps the law it holds.
    auto upperOf = [&](std::size_t k) { return law.reachUp(k); };
    auto lowerOf = [&](std::size_t k) { return law.reachDown(k); };
    auto ends = [&](BurnPoint point) {
        out.point = point;
        return out;
    };
    // A balanced point: in piece k on its law, or at a limit where the rate steps down
    // with the rate that passes the nozzle there (between the two laws' rates).
    double evaluatedAt = -1.0, flux = 0.0;
    auto probe = [&](double p) {
        if (evaluatedAt == p)
            return true;
        if (abortRequested()) {
            out.point = BurnPoint::Aborted;
            return false;
        }
        if (!throatFluxAt(p, lastChamber, flux)) {
            out.point = BurnPoint::Failed;
            return false;
        }
        evaluatedAt = p;
        return true;
    };
    std::size_t k = 0;
    auto balanced = [&](double p, double rate) {
        out.pressure = p;
        out.rate = rate;
        out.piece = k;
        // The outputs of the point are those of its own chamber and throat.
        if (!probe(p))
            return out;
        return ends(p > burnoutPressure ? BurnPoint::Burning : BurnPoint::BurntOut);
    };

    if (pieces.empty())
        return ends(BurnPoint::Unbalanced); // no rate at any pressure
    // Filling from the ambient pressure, the chamber starts in the piece that holds it;
    // from a balance, in the piece it held there.
    k = from ? std::min(from->piece, pieces.size() - 1) : law.pieceFrom(burnoutPressure);
    if (PRES_MAX_ITER == 0)
        return ends(BurnPoint::Unbalanced);
    // The bracket of piece k's balance: lo has a surplus (or is the piece's lower end,
    // not yet probed), hi a deficit (or is its upper end, not yet probed).
    double lo = std::max(lowerOf(k), burnoutPressure), hi = upperOf(k);
    bool loProbed = false, hiProbed = false;
    // A piece holds one balance at most, so a fill may be searched from any pressure of
    // the piece: the first estimate where it lies in the piece (a law of one interval is
    // searched as it always was), and only a balance below it asks for a chamber at the
    // ambient pressure, which in vacuum is the 1 Pa floor.
    double p = from ? from->pressure : PRES_INITIAL_ESTIMATE;
    if (!from && !(p >= lo && p < hi))
        p = p < lo ? lo : std::max(lo, 0.5 * hi);
    // Every probe counts; the limits of a law of N intervals add at most 2 N probes.
    const uint64_t budget = uint64_t(PRES_MAX_ITER) + 2 * pieces.size() + 2;
    for (uint64_t pass = 0; pass < budget; ++pass) {
        if (!probe(p))
            return out;
        const BurnLaw::Piece& piece = pieces[k];
        const double R = surplus(k, p, flux);
        if (!std::isfinite(R) || !(R > 0.0))
            return ends(BurnPoint::Unbalanced);
        if (std::fabs(R - 1.0) < PRES_TOL)
            return balanced(p, piece.a * std::pow(p, piece.n));
        if (R > 1.0) {
            lo = p;
            loProbed = true;
        } else {
            hi = p;
            hiProbed = true;
            // A deficit at the pressure where the burn ends: the chamber empties.
            if (p <= burnoutPressure)
                return ends(BurnPoint::BurntOut);
        }
        // A surplus just below and a deficit just above one pressure: the throat's flux
        // jumps across the balance there (a condensed phase forming at the throat, as
        // potassium carbonate does near 900 Pa), and the chamber sits at it, burning by its
        // law; no pressure on either side balances.
        if (loProbed && hiProbed && hi - lo <= 1e-9 * hi)
            return balanced(p, piece.a * std::pow(p, piece.n));
        // The balance of this piece if c* did not change with pressure:
        // Ab rho a p^n = At p/c* gives p* = p R^(1/(1-n)).
        double next = p * std::pow(R, 1.0 / (1.0 - piece.n));
        if (R > 1.0 && !(next < hi) && !hiProbed && std::isfinite(hi)) {
            // The surplus may last up to the piece's upper limit: what happens there
            // decides whether the chamber stops inside the piece.
            if (!probe(hi))
                return out;
            const double below = surplus(k, hi, flux);
            if (!(below > 1.0)) {
                hiProbed = true;
                next = std::sqrt(lo * hi);
            } else {
                if (k + 1 == pieces.size())
                    return ends(BurnPoint::Unbalanced); // the law has no rate above
                const double above = surplus(k + 1, hi, flux);
                // Surplus below the limit and none above: the chamber sits at the limit.
                if (!(above > 1.0 + PRES_TOL))
                    return balanced(hi, throat * flux / production);
                ++k;
                lo = hi;
                loProbed = true;
                hi = upperOf(k);
                hiProbed = false;
                next = lo * std::pow(above, 1.0 / (1.0 - pieces[k].n));
            }
        } else if (R < 1.0 && !(next > lo) && !loProbed) {
            // The deficit may last down to the piece's lower end: the end of the burn, or a
            // limit below which the law makes more gas.
            const double bottom = std::max(lowerOf(k), burnoutPressure);
            if (!probe(bottom))
                return out;
            const double aboveBottom = surplus(k, bottom, flux);
            if (aboveBottom > 1.0) {
                loProbed = true;
                lo = bottom;
                next = std::sqrt(lo * hi);
            } else {
                if (bottom == burnoutPressure)
                    return ends(BurnPoint::BurntOut);
                if (k == 0)
                    return ends(BurnPoint::Unbalanced); // the law has no rate below
                const double below = surplus(k - 1, bottom, flux);
                // Deficit above the limit and surplus below: the chamber sits at the limit.
                if (!(below < 1.0 - PRES_TOL))
                    return balanced(bottom, throat * flux / production);
                --k;
                hi = bottom;
                hiProbed = true;
                lo = std::max(lowerOf(k), burnoutPressure);
                loProbed = false;
                next = hi * std::pow(below, 1.0 / (1.0 - pieces[k].n));
            }
        }
        // Inside the bracket; halved in ln p where the update leaves it.
        if (!(next > lo && next < hi))
            next = std::isfinite(hi) ? std::sqrt(lo * hi) : 2.0 * lo;
        // A balance above the pressures of a real chamber is no result, and the
        // equilibrium need not be tried there.
        if (!(next < physical::maxChamberPressure))
            return ends(BurnPoint::Unbalanced);
        p = next;
    }
    return ends(BurnPoint::Unbalanced);
}
