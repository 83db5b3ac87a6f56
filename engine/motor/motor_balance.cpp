// The balance of a motor's chamber at one point of a grain's burn: the pressure at which
// the nozzle passes the gas the grain makes, the one a motor reaches rather than the one a
// solver start happens to fall into. A law of several intervals can give a burn point more
// than one balance (a rate that steps up at a limit) or a balance at a limit (a rate that
// steps down there): the chamber fills from the ambient pressure at ignition and stops at
// the first balance it meets, and from point to point it follows its balance, moving the
// way the gas surplus drives it when that balance vanishes.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/physical_limits.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/motor/throat_flux_table.h"

// The walk of one balance along the pieces of the run's law. In piece k the gas the grain
// makes over the gas the nozzle passes is R = Ab rho a p^n / (At q), q the throat mass flux
// at p; it falls as p rises (q grows about as p, and n < 1), so each piece holds at most
// one balance, a stable one, which [lo, hi] brackets. Where the surplus (or the deficit)
// lasts to the edge of the piece's range, what happens there decides: the chamber stops
// inside the piece, sits at the limit (where the rate steps down across it), or walks on
// into the next piece. A grain run walks at every point and a search runs thousands of
// grain runs: the steps of the walk are inline.
class ODE::ChamberWalk {
public:
    ChamberWalk(ODE& ode, double burningArea, std::optional<Mixture::EquilibriumStart>& lastChamber)
        : ode(ode), law(ode.law), pieces(ode.law.pieces()), production(burningArea * ode.rocket->propellantDensity),
          throat(ode.rocket->area[ode.rocket->throatIndex]), burnout(ode.burnoutPressure()), lastChamber(lastChamber)
    { }
    // The balance from the last point's (none: a chamber filling from the burnout pressure).
    Balance from(std::optional<Held> held);

private:
    // An end of the bracket: a probed pressure, or the end of the piece's range, not yet
    // probed.
    struct End {
        double p;
        bool probed;
    };
    enum class Way { Up, Down };
    double firstPressure(std::optional<Held> held) const;
    // Each of these is false once the walk has ended, with `out` its end.
    // One pass: the probe at p, the bracket it narrows and the next pressure into p.
    bool step(double& p);
    // The drive that would leave the bracket going `way`, followed to the edge of the
    // piece's range; the next pressure into `next`.
    bool crossEdge(Way way, double& next);
    // The throat flux at p into `flux` (one solve for each new pressure).
    bool probe(double p);
    bool balanced(double p, double rate);
    bool end(BurnPoint point)
    {
        out.point = point;
        return false;
    }
    // R of a piece at p with the flux of the last probe.
    double surplus(std::size_t piece, double p) const
    {
        return production * pieces[piece].a * std::pow(p, pieces[piece].n) / (throat * flux);
    }

    ODE& ode;
    const BurnLaw& law;
    const std::vector<BurnLaw::Piece>& pieces;
    const double production; // kg/m per unit of burnt distance
    const double throat; // m^2
    const double burnout; // Pa
    std::optional<Mixture::EquilibriumStart>& lastChamber;
    Balance out;
    std::size_t k = 0;
    End lo{0.0, false}, hi{0.0, false};
    double evaluatedAt = -1.0, flux = 0.0;
};

ODE::Balance ODE::motorBalance(double burningArea, std::optional<Held> from,
                               std::optional<Mixture::EquilibriumStart>& lastChamber)
{
    return ChamberWalk(*this, burningArea, lastChamber).from(from);
}

bool ODE::solveThroatFlux(double p, std::optional<Mixture::EquilibriumStart>& lastChamber, double& flux)
{
    const RocketVariables& rv = *rocket;
    if (!solveChamber(p, lastChamber) || !solveSizingThroat(p))
        return false;
    flux = rv.rho[rv.throatIndex] * rv.u[rv.throatIndex];
    return true;
}

ODE::Balance ODE::ChamberWalk::from(std::optional<Held> held)
{
    if (pieces.empty()) {
        end(BurnPoint::Unbalanced); // no rate at any pressure
        return out;
    }
    // Filling from the ambient pressure, the chamber starts in the piece that holds it;
    // from a balance, in the piece it held there.
    k = held ? std::min(held->piece, pieces.size() - 1) : law.pieceFrom(burnout);
    if (PRES_MAX_ITER == 0) {
        end(BurnPoint::Unbalanced);
        return out;
    }
    lo = {std::max(law.reachDown(k), burnout), false};
    hi = {law.reachUp(k), false};
    double p = firstPressure(held);
    // Every probe counts; the limits of a law of N intervals add at most 2 N probes.
    const uint64_t budget = uint64_t(PRES_MAX_ITER) + 2 * pieces.size() + 2;
    for (uint64_t pass = 0; pass < budget; ++pass) {
        if (!step(p))
            return out;
    }
    end(BurnPoint::Unbalanced);
    return out;
}

inline double ODE::ChamberWalk::firstPressure(std::optional<Held> held) const
{
    if (held)
        return held->pressure;
    // A piece holds one balance at most, so a fill may be searched from any pressure of
    // the piece: from the first estimate, the preference every balance search starts
    // from, where it lies in the piece; only a balance below it asks for a chamber at the
    // ambient pressure, which in vacuum is the 1 Pa floor.
    const double p = PRES_INITIAL_ESTIMATE;
    if (p >= lo.p && p < hi.p)
        return p;
    return p < lo.p ? lo.p : std::max(lo.p, 0.5 * hi.p);
}

inline bool ODE::ChamberWalk::step(double& p)
{
    if (!probe(p))
        return false;
    const BurnLaw::Piece& piece = pieces[k];
    const double R = surplus(k, p);
    if (!std::isfinite(R) || !(R > 0.0))
        return end(BurnPoint::Unbalanced);
    if (std::fabs(R - 1.0) < PRES_TOL)
        return balanced(p, piece.rate(p));
    if (R > 1.0) {
        lo = {p, true};
    } else {
        hi = {p, true};
        // A deficit at the pressure where the burn ends: the chamber empties.
        if (p <= burnout)
            return end(BurnPoint::BurntOut);
    }
    // A surplus just below and a deficit just above one pressure: the throat's flux
    // jumps across the balance there (a condensed phase forming at the throat, as
    // potassium carbonate does near 900 Pa), and the chamber sits at it, burning by its
    // law; no pressure on either side balances.
    if (lo.probed && hi.probed && hi.p - lo.p <= 1e-9 * hi.p)
        return balanced(p, piece.rate(p));
    // The balance of this piece if c* did not change with pressure:
    // Ab rho a p^n = At p/c* gives p* = p R^(1/(1-n)).
    double next = p * std::pow(R, 1.0 / (1.0 - piece.n));
    if (R != 1.0) {
        const Way way = R > 1.0 ? Way::Up : Way::Down;
        const End& edge = way == Way::Up ? hi : lo;
        const bool leaves = way == Way::Up ? !(next < edge.p) : !(next > edge.p);
        if (leaves && !edge.probed && std::isfinite(edge.p) && !crossEdge(way, next))
            return false;
    }
    // Inside the bracket; halved in ln p where the update leaves it.
    if (!(next > lo.p && next < hi.p))
        next = std::isfinite(hi.p) ? std::sqrt(lo.p * hi.p) : 2.0 * lo.p;
    // A balance above the pressures of a real chamber is no result, and the
    // equilibrium need not be tried there.
    if (!(next < physical::maxChamberPressure))
        return end(BurnPoint::Unbalanced);
    p = next;
    return true;
}

inline bool ODE::ChamberWalk::crossEdge(Way way, double& next)
{
    // Going up, the surplus may last up to the piece's upper end; going down, the deficit
    // down to its lower end: the end of the burn, or a limit below which the law makes
    // more gas.
    const bool up = way == Way::Up;
    End& edge = up ? hi : lo;
    End& behind = up ? lo : hi;
    if (!probe(edge.p))
        return false;
    const double atEdge = surplus(k, edge.p);
    if (up ? !(atEdge > 1.0) : atEdge > 1.0) {
        // The drive turns before the edge: the balance lies inside the piece.
        edge.probed = true;
        next = std::sqrt(lo.p * hi.p);
        return true;
    }
    if (!up && edge.p == burnout)
        return end(BurnPoint::BurntOut);
    if (up ? k + 1 == pieces.size() : k == 0)
        return end(BurnPoint::Unbalanced); // the law has no rate beyond
    const std::size_t beyond = up ? k + 1 : k - 1;
    const double across = surplus(beyond, edge.p);
    // Driven up to the limit and not on across it (a surplus below and none above, or a
    // deficit above and a surplus below): the chamber sits at the limit, burning at the
    // rate that passes the nozzle there.
    if (up ? !(across > 1.0 + PRES_TOL) : !(across < 1.0 - PRES_TOL))
        return balanced(edge.p, throat * flux / production);
    k = beyond;
    behind = {edge.p, true};
    edge = {up ? law.reachUp(k) : std::max(law.reachDown(k), burnout), false};
    next = behind.p * std::pow(across, 1.0 / (1.0 - pieces[k].n));
    return true;
}

inline bool ODE::ChamberWalk::probe(double p)
{
    if (evaluatedAt == p)
        return true;
    if (ode.abortRequested())
        return end(BurnPoint::Aborted);
    bool solved = false;
    if (ode.fluxModel) {
        solved = ode.fluxModel->flux(p, flux);
    } else {
        // The record's chamber pressure is that of the chamber solved last: a balanced
        // point's stations are solved from it. Each chamber starts from the last converged
        // one, the first from the caller's (a few Newton steps instead of a start from the
        // initial estimate); a failed warm start is solved again from the initial estimate
        // before the run counts it as a failure.
        ode.rocket->chamberPressure = p;
        solved = ode.solveThroatFlux(p, lastChamber, flux);
    }
    if (!solved)
        return end(BurnPoint::Failed);
    evaluatedAt = p;
    return true;
}

inline bool ODE::ChamberWalk::balanced(double p, double rate)
{
    out.pressure = p;
    out.rate = rate;
    out.piece = k;
    // The outputs of the point are those of its own chamber and throat.
    if (!probe(p))
        return false;
    return end(p > burnout ? BurnPoint::Burning : BurnPoint::BurntOut);
}
