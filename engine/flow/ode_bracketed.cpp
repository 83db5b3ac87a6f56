// The throat and the stations solved again by bracketing, where the Newton solves of
// ode_stations.cpp leave them off the flow: a chamber almost wholly condensed expands
// with an isentropic exponent of a few hundredths, its sonic point lies within a few
// percent of the chamber pressure, and the flux of the isentrope rises and falls there
// far faster than the area-ratio estimates and the Newton steps (made for exponents near
// 1.2) can follow. On each side of the sonic point the flux rho u of the isentrope is
// monotonic in y = ln(pc/p), rising to the throat's from the chamber and falling after
// it, so a bracket of y holds exactly one root of a station's flux balance; the sonic
// point is the root of ln M. Both are found by regula falsi in its Illinois form (Dowell
// and Jarratt, BIT 11 (1971) 168-174).
#include <algorithm>
#include <cmath>

#include "core/flags.h"
#include "engine/flow/ode.h"
#include "engine/flow/saved_station.h"
#include "engine/flow/station_flow.h"

namespace {

// Largest y = ln(pc/p) searched (p = pc e^-40): no expansion of a nozzle goes further.
constexpr double Y_LIMIT = 40.0;
// Where the march to the sonic point starts, y = ln(pc/p): p a hundred-thousandth below
// the chamber's, closer than any flow's sonic point lies.
constexpr double THROAT_SEARCH_START = 1e-5;
// Bracket width in y at which a search stops; f is then as near its root as the
// equilibrium's own tolerances let it be.
constexpr double Y_WIDTH = 1e-13;
// |f| at which a search stops: ln of the mass-flux share, or of the Mach number (the
// states of the search scatter by some 1e-8 in them).
constexpr double F_TOLERANCE = 1e-7;
constexpr int SEARCH_LIMIT = 200;
// Bracket width in y within which a jump of the Mach number across 1 is a kink of the
// flux (a phase change), not a sonic point the search missed.
constexpr double KINK_WIDTH = 1e-9;
// Relative temperature difference within which the two ends of a flux jump are one
// invariant point (the equilibria's own tolerance on ln T is 1e-4, met a thousand
// times closer in these searches).
constexpr double PLATEAU_TEMPERATURE = 1e-6;
constexpr int BLEND_BISECTIONS = 60; // w to 1e-18

// The equilibria of a search converged a thousand times closer than the tolerances
// say: near the chamber of a flow whose sound speed is some ten metres a second the
// kinetic energy of a station is a millionth of its enthalpy, and the flux of states
// converged to the tolerances scatters by percents there.
constexpr double PRECISE_SOLVES = 1e-3;
class PreciseSolves {
public:
    explicit PreciseSolves(Mixture& m) : m_(m), kept_(m.convergenceScale) { m_.convergenceScale = PRECISE_SOLVES; }
    ~PreciseSolves() { m_.convergenceScale = kept_; }
    PreciseSolves(const PreciseSolves&) = delete;
    PreciseSolves& operator=(const PreciseSolves&) = delete;

private:
    Mixture& m_;
    double kept_;
};

struct Point {
    double y, f, lnT;
    Mixture::EquilibriumStart state; // the equilibrium found there (flows in equilibrium)
    // and its figures: K, J/kg, m^3/kg, m/s, -, J/(kg K), J/(kg K)
    double T = 0.0, h = 0.0, volume = 0.0, soundSpeed = 0.0, gamma = 0.0, cp = 0.0, cv = 0.0;
};

// A point at y = ln(pc/p) whose state starts from the temperature e^lnT.
Point pointAt(double y, double lnT)
{
    Point x;
    x.y = y;
    x.f = 0.0;
    x.lnT = lnT;
    return x;
}

// Illinois regula falsi on [a, b] with f(a) <= 0 <= f(b) (in either order of y); `at`
// evaluates f at y and returns false when it cannot. The root is the point it ends on,
// whose state `at` leaves behind, evaluated last; false when an evaluation failed. The
// species' range codes are those of that state alone: the flags as they stood before the
// search are put back first, and the trial states' codes go with them.
template <class At>
bool illinois(Point a, Point b, At at, double& f, uint32_t speciesCodes, Point* lastA = nullptr, Point* lastB = nullptr)
{
    int kept = 0;
    Point x = std::fabs(a.f) < std::fabs(b.f) ? a : b;
    for (int pass = 0; pass < SEARCH_LIMIT && std::fabs(b.y - a.y) > Y_WIDTH * std::max(1.0, std::fabs(a.y)); ++pass) {
        double y = (a.y * b.f - b.y * a.f) / (b.f - a.f);
        if (!(y > std::min(a.y, b.y) && y < std::max(a.y, b.y)))
            y = 0.5 * (a.y + b.y);
        // The temperature of the nearer end starts the solve.
        const double w = (y - a.y) / (b.y - a.y);
        x.y = y;
        x.lnT = a.lnT + w * (b.lnT - a.lnT);
        if (!at(x))
            return false;
        if (std::fabs(x.f) <= F_TOLERANCE)
            break;
        if (x.f < 0.0) {
            a = x;
            if (kept == -1)
                b.f *= 0.5;
            kept = -1;
        } else {
            b = x;
            if (kept == 1)
                a.f *= 0.5;
            kept = 1;
        }
    }
    f = x.f;
    if (lastA)
        *lastA = a;
    if (lastB)
        *lastB = b;
    flagsSP.store(speciesCodes);
    return at(x);
}

// The flux balance of station j at y = ln(pc/p), evaluated by `operator()`: f =
// ln(rho u / target), negative towards the chamber on a subsonic station's side and
// towards the exit on a supersonic one's; the sign is turned for the latter, so that f
// rises with y on both sides. False when the equilibrium failed (`solveFailed` set) or
// f is no number.
struct StationFlux {
    ODE& ode;
    RocketVariables& rv;
    unsigned j;
    bool frozen;
    double pc; // Pa
    double target; // kg/(m^2 s)
    double sign;
    bool& solveFailed;

    bool operator()(Point& x) const
    {
        rv.p[j] = pc / std::exp(x.y);
        rv.T[j] = std::exp(x.lnT);
        if (!ode.stateAtPressure(j, frozen)) {
            solveFailed = true;
            return false;
        }
        x.lnT = std::log(rv.T[j]);
        x.f = sign * std::log(rv.rho[j] * rv.u[j] / target);
        if (!frozen) {
            const Mixture& m = *ode.mixture;
            x.state = m.convergedState();
            x.T = rv.T[j];
            x.h = m.enthalpy;
            x.volume = 1.0 / m.density;
            x.soundSpeed = m.soundSpeed;
            x.gamma = m.gamma;
            x.cp = m.cp;
            x.cv = m.cv;
        }
        return std::isfinite(x.f);
    }
};

// Where station j's side of the flow starts (after the throat t) or ends (before it): the
// throat; for a frozen station past a freezing point f between the throat and it, the
// freezing station, whose state the frozen flow starts from; for a station in equilibrium
// ahead of a freezing point ahead of the throat, the freezing station, which its flow
// reaches next.
unsigned sideReference(unsigned t, unsigned f, unsigned j, bool supersonic, bool frozen)
{
    if (supersonic && frozen && f > t && f < j)
        return f;
    if (!supersonic && !frozen && f < t && j < f)
        return f;
    return t;
}

// From `from`, whose flux is above the station's, steps out towards the exit, each twice
// the last, until the flux has fallen below it: a (f <= 0) and b (f > 0).
bool stepOutPastRoot(const StationFlux& at, Point from, double firstStep, Point& a, Point& b)
{
    a = from;
    if (!at(a) || a.f > 0.0)
        return false;
    b = a;
    for (double step = firstStep; b.f <= 0.0; step *= 2.0) {
        a = b;
        b.y = a.y + step;
        if (b.y > Y_LIMIT || !at(b))
            return false;
    }
    return true;
}

// From `from`, whose state at its pressure passes less than the station's flux, steps
// back towards the throat (y = `limit`), each step twice the last from a hair, until the
// flux is above it: a (f <= 0) and b (f > 0).
bool stepBackToRoot(const StationFlux& at, Point from, double limit, Point& a, Point& b)
{
    b = from;
    at.ode.mixture->startFrom(from.state);
    if (!at(b) || !(b.f > 0.0))
        return false;
    a = b;
    for (double step = KINK_WIDTH * std::max(1.0, from.y); a.f > 0.0; step *= 2.0) {
        b = a;
        a.y = std::max(limit, b.y - step);
        if (!at(a) || (a.f > 0.0 && !(a.y > limit)))
            return false;
    }
    return true;
}

// The bracket of a station after the throat, stepped out from a state whose flux is above
// the station's. The station before, solved just now on the same side and no wider,
// passes at least this station's flux and lies next to its root; the throat (`start`,
// the side's reference) does for every station, but the mixture, left at the station
// before, would have to be solved back up the whole expansion to it (a composition far
// down a nozzle of liquid beryllia does not always find the throat's state again).
bool bracketPastThroat(const StationFlux& at, const Point& start, unsigned reference, Point& a, Point& b)
{
    const RocketVariables& rv = at.rv;
    const unsigned j = at.j;
    const uint32_t codes = flagsSP.load();
    if (j - 1 > reference && rv.area[j - 1] <= rv.area[j]) {
        Point before = pointAt(std::log(at.pc / rv.p[j - 1]), std::log(rv.T[j - 1]));
        // The solves start from the station before's composition (the state the mixture
        // holds now); the search back below starts from it again.
        before.state = at.ode.mixture->convergedState();
        if (std::isfinite(before.y) && stepOutPastRoot(at, before, 0.05, a, b))
            return true;
        // From the throat after all, with none of the trials' codes.
        at.solveFailed = false;
        flagsSP.store(codes);
        if (stepOutPastRoot(at, start, std::max(0.05, 0.5 * start.y), a, b))
            return true;
        // The station before lay on an invariant point's plateau (a mix of its ends,
        // which no solve at its pressure gives back: there it finds the far end, whose
        // flux is below this station's), and this station's root lies on the same
        // plateau: its flux jumps across the station's at that one pressure. The
        // bracket is that jump, from a hair towards the throat, where the state has its
        // upstream phases.
        at.solveFailed = false;
        flagsSP.store(codes);
        if (stepBackToRoot(at, before, start.y, a, b))
            return true;
        at.solveFailed = false;
        flagsSP.store(codes);
        return false;
    }
    return stepOutPastRoot(at, start, std::max(0.05, 0.5 * start.y), a, b);
}

// The bracket of a station before the throat, between the chamber (no flux) and `start`,
// the throat or freezing station that ends its side (the throat's flux); f is the
// freezing station.
bool bracketBeforeThroat(const StationFlux& at, const Point& start, unsigned f, Point& a, Point& b)
{
    const RocketVariables& rv = at.rv;
    const unsigned j = at.j;
    b = start;
    if (!at(b) || b.f < 0.0)
        return false;
    const unsigned lower = at.frozen && f < j ? f : j;
    a = b;
    a.y = lower != j ? std::log(at.pc / rv.p[lower]) : 1e-3 * b.y;
    a.lnT = lower != j ? std::log(rv.T[lower]) : std::log(rv.chamberT);
    // Closer to the chamber the flux falls; so close that the kinetic energy is below
    // what the equilibrium resolves, a state has no velocity at all (its enthalpy a hair
    // above the chamber's): one step back towards the throat then.
    for (int pass = 0; pass < 60; ++pass) {
        if (!at(a)) {
            if (at.solveFailed)
                return false;
            a.y *= 2.0;
        } else if (a.f > 0.0) {
            a.y *= 0.5;
        } else {
            return true;
        }
        if (!(a.y < b.y))
            break;
    }
    return false;
}

} // namespace

bool ODE::bracketStation(unsigned j, bool frozen, bool& solveFailed)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const double pc = rv.chamberPressure;
    const uint32_t speciesCodes = flagsSP.load();
    solveFailed = false;
    const double target = rv.rho[t] * rv.u[t] * rv.area[t] / rv.area[j]; // kg/(m^2 s)
    if (!(target > 0.0) || !std::isfinite(target))
        return false;
    const SavedStation kept = saveStation(rv, j);
    auto restore = [&] {
        restoreStation(rv, j, kept);
        return false;
    };
    const bool supersonic = j > t;
    const StationFlux at{*this, rv, j, frozen, pc, target, supersonic ? -1.0 : 1.0, solveFailed};
    const unsigned reference = sideReference(t, frozenIndex, j, supersonic, frozen);
    const Point start = pointAt(std::log(pc / rv.p[reference]), std::log(rv.T[reference]));
    // a: f <= 0, b: f >= 0.
    Point a, b;
    const bool bracketed = start.y > 0.0 && std::isfinite(start.y)
            && (supersonic ? bracketPastThroat(at, start, reference, a, b)
                           : bracketBeforeThroat(at, start, frozenIndex, a, b));
    if (!bracketed)
        return solveFailed ? false : restore();
    double miss = 0.0;
    Point lastA, lastB;
    if (!illinois(a, b, at, miss, speciesCodes, &lastA, &lastB))
        return solveFailed ? false : restore();
    if (std::fabs(std::expm1(miss)) <= flow::stationSolveTolerance)
        return true;
    auto plateauEnd = [](const Point& x) {
        return PlateauEnd{x.y, x.lnT, &x.state, {x.T, x.h, x.volume, x.soundSpeed, x.gamma, x.cp, x.cv}};
    };
    if (!frozen && blendAcrossPlateau(j, plateauEnd(lastA), plateauEnd(lastB), target))
        return true;
    return restore();
}

bool ODE::blendAcrossPlateau(unsigned j, const PlateauEnd& endA, const PlateauEnd& endB, double target)
{
    const double yA = endA.y, yB = endB.y, lnTA = endA.lnT, lnTB = endB.lnT;
    RocketVariables& rv = *rocket;
    Mixture& m = *mixture;
    if (!(std::fabs(yB - yA) <= KINK_WIDTH * std::max(1.0, std::fabs(yA))))
        return false;
    struct End {
        Mixture::EquilibriumStart state;
        double T, h, volume, soundSpeed, gamma, cp, cv;
    };
    auto keep = [&](End& e) {
        e = {m.convergedState(), rv.T[j], m.enthalpy, 1.0 / m.density, m.soundSpeed, m.gamma, m.cp, m.cv};
    };
    // One end as the solve finds it at the plateau's pressure, the other with the
    // transition's other phase in place of its own.
    rv.p[j] = rv.chamberPressure / std::exp(0.5 * (yA + yB));
    rv.T[j] = std::exp(0.5 * (lnTA + lnTB));
    End a, b;
    if (!stateAtPressure(j, false))
        return false;
    keep(a);
    // Along the plateau h and the volume per kilogram are linear in the share w of end
    // b, and so the flux u/V is monotonic: bisection.
    auto mix = [](double x, double y, double w) { return (1.0 - w) * x + w * y; };
    auto flux
            = [&](double w) { return std::sqrt(2.0 * (rv.chamberH - mix(a.h, b.h, w))) / mix(a.volume, b.volume, w); };
    auto plateau = [&] {
        m.enthalpyEntropy(rv.T[j]);
        m.equilibriumProperties(rv.T[j]);
        keep(b);
        return std::fabs(b.T - a.T) <= PLATEAU_TEMPERATURE * a.T && (flux(0.0) - target) * (flux(1.0) - target) <= 0.0;
    };
    // One end solved again (the attempt before may have left the mixture elsewhere).
    auto solveEndAgain = [&] {
        m.startFrom(a.state);
        rv.T[j] = a.T;
        if (!stateAtPressure(j, false))
            return false;
        keep(a);
        return true;
    };
    // The bracket's own ends, a hair either side of the point: the states the flow holds
    // on each side of it, whichever phase the plateau uses up towards the exit (with
    // little of the metal's liquid left, the metal's liquid rather than the oxide's: the
    // far end then holds the oxide's two phases, where its melting plateau begins).
    // (Taken as the search found them: solved again, the states a hair from the point
    // may fall on its other side.)
    auto asFound = [&](const PlateauEnd& end, End& e) {
        if (!end.start || end.start->moles.empty())
            return false;
        const EndFigures& q = end.figures;
        e = {*end.start, q.T, q.h, q.volume, q.soundSpeed, q.gamma, q.cp, q.cv};
        return true;
    };
    auto bracketEnds = [&] {
        if (!asFound(endA, a) || !asFound(endB, b))
            return false;
        const bool plateauAcross = std::fabs(b.T - a.T) <= PLATEAU_TEMPERATURE * a.T
                && (flux(0.0) - target) * (flux(1.0) - target) <= 0.0;
        if (!plateauAcross)
            return false;
        // The mix is made at the point: the temperature and pressure of end b.
        m.temperature = b.T;
        m.logTemperature = std::log(b.T);
        rv.p[j] = rv.chamberPressure / std::exp(endB.y);
        rv.T[j] = b.T;
        m.pressure = rv.p[j];
        m.logPressureRatio = std::log(rv.p[j] / 100000.0);
        return true;
    };
    if (!(m.solveOtherSideOfTransition(rv.T[j]) && plateau())) {
        // No melting substance's other side: the point of three condensed phases, whose
        // other end has the exchange among them made.
        if (!(solveEndAgain() && m.solveOtherSideOfExchange(rv.T[j]) && plateau()) && !bracketEnds())
            return false;
    }
    double lo = 0.0, hi = 1.0;
    const bool rising = flux(1.0) > flux(0.0);
    for (int k = 0; k < BLEND_BISECTIONS; ++k) {
        const double w = 0.5 * (lo + hi);
        ((flux(w) < target) == rising ? lo : hi) = w;
    }
    const double w = 0.5 * (lo + hi);
    m.blendStates(a.state, b.state, w);
    // The equilibrium sound speed of an invariant point is nil (the pressure cannot move
    // while the phases trade mass); the station shows the ends' figures, weighted alike.
    m.soundSpeed = mix(a.soundSpeed, b.soundSpeed, w);
    m.gamma = mix(a.gamma, b.gamma, w);
    m.cp = mix(a.cp, b.cp, w);
    m.cv = mix(a.cv, b.cv, w);
    stationState(j);
    return true;
}

bool ODE::sonicThroat(bool frozen)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const double pc = rv.chamberPressure;
    const uint32_t speciesCodes = flagsSP.load();
    bool failed = false;
    throatPhaseChange.reset();
    // f = ln M on the model's own sound speed: negative on the chamber's side. A state
    // too close to the chamber for the equilibrium to resolve its velocity (no number)
    // counts as at rest.
    auto at = [&](Point& x) {
        rv.p[t] = pc / std::exp(x.y);
        rv.T[t] = std::exp(x.lnT);
        if (!stateAtPressure(t, frozen)) {
            failed = true;
            return false;
        }
        x.lnT = std::log(rv.T[t]);
        x.f = std::log(rv.u[t] / rv.soundSpeed[t]);
        if (std::isnan(x.f))
            x.f = -1.0;
        return std::isfinite(x.f);
    };
    // The throat is the flow's first sonic point from the chamber (the flux's first
    // maximum): marched to from close to the chamber in steps of half again.
    Point a = pointAt(THROAT_SEARCH_START, std::log(rv.chamberT));
    if (!at(a) || a.f >= 0.0)
        return false;
    Point b = a;
    while (b.f < 0.0) {
        a = b;
        b.y = 1.5 * a.y;
        if (b.y > Y_LIMIT || !at(b))
            return false;
    }
    double f = 0.0;
    Point before, after;
    if (!illinois(a, b, at, f, speciesCodes, &before, &after) || failed)
        return false;
    if (std::fabs(std::expm1(f)) <= flow::throatMachTolerance)
        return true;
    // Where a condensed product appears the isentrope's sound speed drops at once, and
    // the Mach number jumps across 1 with no sonic point: the flux peaks at that kink,
    // which is the throat (its state is continuous there, one side's sound speed shown).
    if (std::fabs(after.y - before.y) <= KINK_WIDTH * std::max(1.0, after.y) && before.f < 0.0 && after.f > 0.0) {
        throatPhaseChange = PhaseChangeThroat{std::exp(before.f), std::exp(after.f)};
        return true;
    }
    return false;
}

bool ODE::bracketThroat(bool frozen)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const SavedStation kept = saveStation(rv, t);
    const uint32_t speciesCodes = flagsSP.load();
    const Mixture keptMixture = *mixture;
    bool found = false;
    {
        const PreciseSolves precise(*mixture);
        found = sonicThroat(frozen);
    }
    if (found)
        return true;
    // The passes' last throat stays, the mixture in the state they left.
    *mixture = keptMixture;
    flagsSP.store(speciesCodes);
    restoreStation(rv, t, kept);
    return false;
}

bool ODE::solveStationsPrecisely(bool infiniteArea)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned e = rv.stationCount - 1;
    const unsigned f = std::min<unsigned>(frozenIndex, e);
    const PreciseSolves precise(*mixture);
    bool solveFailed = false;
    // A flow that freezes ahead of the throat keeps the throat and the freezing station
    // its frozen-throat balance made; the other stations are solved again against them.
    if (f < t)
        return bracketAroundFrozenThroat(f, EntranceFreezing::Kept, solveFailed);
    // The chamber too: its enthalpy is where every station's velocity comes from, and
    // a flow of a few metres a second there asks it to a millionth.
    if (infiniteArea) {
        mixture->reset();
        if (!mixture->solveEquilibrium(rv.chamberT, rv.chamberPressure, true))
            return false;
        chamberOutputs();
    }
    if (!sonicThroat(false))
        return false;
    lnPressureRatio = std::log(rv.chamberPressure / rv.p[t]);
    stationOutputs(t, false);
    // In equilibrium up to the freezing station, then frozen with its composition.
    for (unsigned j = 0; j <= e; ++j) {
        if (j == t)
            continue;
        const bool frozen = j > f;
        if (frozen && j == f + 1 && f == t) {
            // The throat's composition for the frozen stations, solved again after the
            // stations ahead of it: the throat shows the one they carry.
            if (!stateAtPressure(t, false))
                return false;
            stationOutputs(t, false);
        }
        if (!bracketStation(j, frozen, solveFailed))
            return false;
        stationOutputs(j, frozen);
    }
    return true;
}

bool ODE::solveFrozenBalancePrecisely()
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned f = frozenIndex;
    if (!(f < t))
        return false;
    const PreciseSolves precise(*mixture);
    mixture->reset();
    if (!mixture->solveEquilibrium(rv.chamberT, rv.chamberPressure, true))
        return false;
    chamberOutputs();
    // The balance starts from the equilibrium throat.
    if (!sonicThroat(false))
        return false;
    lnPressureRatio = std::log(rv.chamberPressure / rv.p[t]);
    if (frozenThroatBalance(false) != FreezingStation::Held)
        return false;
    bool solveFailed = false;
    return bracketAroundFrozenThroat(f, EntranceFreezing::SolvedAgain, solveFailed);
}

bool ODE::bracketAroundFrozenThroat(unsigned f, EntranceFreezing entrance, bool& solveFailed)
{
    RocketVariables& rv = *rocket;
    const unsigned t = rv.throatIndex;
    const unsigned e = rv.stationCount - 1;
    for (unsigned j = 0; j < f; ++j) {
        if (!bracketStation(j, false, solveFailed))
            return false;
        stationOutputs(j, false);
    }
    // The freezing station's composition for the frozen stations (solved again, so the
    // station and the throat show it as they carry it).
    if (f > 0 || entrance == EntranceFreezing::SolvedAgain) {
        if (!stateAtPressure(f, false))
            return false;
        stationOutputs(f, false);
        stateAtPressure(t, true);
        stationOutputs(t, true);
    }
    for (unsigned j = f + 1; j <= e; ++j) {
        if (j == t)
            continue;
        if (!bracketStation(j, true, solveFailed))
            return false;
        stationOutputs(j, true);
    }
    return true;
}
