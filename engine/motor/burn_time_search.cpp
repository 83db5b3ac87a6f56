// The combustion-time target: the throat whose motor burns the target's time, searched
// over every throat the panel allows. The burn time is piecewise continuous in the throat
// (it jumps where a chamber steps across a limit of the law, or where the last burning
// point of a tail-off changes) and need not be monotone, so the search looks at the whole
// range: a sweep of grain runs from the entrance down to the throats whose motor rises
// above the law, every crossing of the target bracketed and refined, every near miss
// looked at closely. Every throat seen within OPT_TOL of the target is a candidate: a
// crossing, a flat stretch (n = 0), an end of the range, either side of a jump. The
// sweep's grain runs balance their chambers on a table of the throat flux
// (ThroatFluxTable); the candidates are then run as the motor itself, in the order a
// builder would take them (judgeCandidates), and the motor's verdict is the answer.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/curves.h"
#include "core/flags.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/motor/burn_judgement.h"
#include "engine/motor/throat_flux_table.h"
#include "engine/motor/throat_ranking.h"

namespace {

// Steps of the sweep in ln At (2 %), and how far it goes past the last throat whose motor
// stays inside the law (35 steps, a throat half as wide).
constexpr double sweepStep = 0.02;
constexpr int sweepTail = 35;
// Throats closer than this (relative) give the same nozzle to any digit a form shows: a
// burn time that still differs across the target between them jumps there.
constexpr double sameThroat = 1e-7;
// A crossing is refined until the model's time is this near the target (relative).
constexpr double crossingShare = 1e-6;
// The candidates run as the motor at most, each up to seven grain runs (onMotor).
constexpr std::size_t maxMotorTries = 8;

} // namespace

// The search on one record: its state is the sweep's samples, every run seen since, the
// throats that meet the target by the model, and the jumps found on the way.
class ODE::BurnTimeSearch {
public:
    explicit BurnTimeSearch(ODE& ode);
    BurnTimeSearch(const BurnTimeSearch&) = delete; // the table's solve refers to this search
    BurnTimeSearch& operator=(const BurnTimeSearch&) = delete;
    SizingVerdict run();

private:
    // One grain run of the search on a throat of area `throat` [m^2] (the contour's throat
    // station takes it): its burn time, and whether it is a result inside the law (below
    // `top`, its last limit [Pa]).
    struct Sample {
        double throat = 0.0;
        bool valid = false;
        bool aborted = false;
        bool unbalancedEverywhere = false; // no point found a balance
        double time = 0.0; // s
        double highest = 0.0; // the highest balanced chamber [Pa]
        double lowest = 0.0; // the lowest balanced chamber [Pa]
        std::size_t pieceLow = 0, pieceHigh = 0; // the pieces of the law the chamber held
        double meanPressure = 0.0; // over the burn's time, as the run's summary gives it [Pa]
    };
    // The burn time jumps across the target at `throat`, between two throats too close to
    // tell apart.
    struct Jump {
        double throat, narrowTime, wideTime;
        bool atLawStep; // the two sides hold pieces of the law its rate steps between
    };

    // The law's inversion for the target's mean burn rate, and the throat it sizes; false
    // when no pressure of the law gives that rate (the verdict says so).
    bool startFromTheLaw();
    // The sweep of model runs over every throat; false when aborted.
    bool sweep();
    // Every crossing of the target between two samples, refined on the model, and every
    // near miss looked at closely; `stopped` when aborted.
    void findCrossings();
    void refine(Sample a, Sample b, int depth);
    void edge(Sample valid, Sample invalid, int depth);
    void searchNearMisses();
    // The least miss between a and b (m between them): a candidate when it meets the
    // target; the best sample seen.
    Sample goldenSection(const Sample& a, const Sample& m, const Sample& b);
    // The nearest times of the sweep's least misses refined, before a refusal names them.
    void refineNearest();
    // A throat the model meets the target with, kept as a candidate.
    void keep(const Sample& s);
    // Whether a sample's chamber stays inside the law's limits over the burn.
    bool insideLaw(const Sample& s) const { return s.lowest >= bottom && s.highest < top; }
    bool lawStepsBetween(const Sample& a, const Sample& b) const;
    // The throats found, each run as the motor in the order a builder takes them: the
    // answer of the first the motor meets, else the last refusal; none when no throat was
    // found (or none met on the motor).
    std::optional<SizingVerdict> judgeCandidates();
    // Between the inversion's throat and the first candidate, the throat nearest the
    // inversion that still meets the target (by a margin the motor keeps); none when the
    // first candidate is that throat already.
    std::optional<Sample> nearestToInversion(const Sample& first);
    // Why the answer was taken among the candidates, into its verdict.
    void tellChoice(SizingVerdict& judged, const Sample& chosen) const;
    // The motor on a throat, with secant steps in ln At where it misses the tolerance.
    Sample onMotor(double throat);
    // The record's nozzle for a throat the motor meets the target with: the throat, and
    // the exit adapted to the motor's mean chamber; a refusal when that exit cannot be.
    std::optional<SizingVerdict> nozzleFor(const Sample& real);
    // No throat meets the target: what the search saw, and the nearest as the motor burns it.
    SizingVerdict missed();
    bool tellNearest(const Sample& nearest);
    bool tellAboveLaw();
    bool tellNoResult();

    Sample sample(double throat, BurnCount* burn = nullptr);
    // A grain run balanced on the table of the throat flux.
    Sample model(double throat);
    // A grain run of the motor itself, counted in the verdict's passes.
    Sample motor(double throat, BurnCount* burn = nullptr);
    double error(const Sample& s) const { return s.time - target; }
    bool meets(const Sample& s, double share) const { return s.valid && std::fabs(error(s)) <= share * target; }
    SizingVerdict aborted();
    // The codes raised since the search started cleared, those of the law's start raised:
    // the search's trial runs leave the codes of the motor that answers.
    void keepAnswerCodes();

    ODE& ode;
    RocketVariables& rv;
    SizingVerdict verdict;
    const double target; // s
    const double top; // the law's last limit [Pa]
    const double bottom; // the law's first limit [Pa]
    const double cap; // the highest chamber pressure a result may have [Pa]
    double widest = 0.0; // the widest throat searched [m^2]
    BurnTimeStart start;
    uint32_t codesBefore[3] = {};
    std::optional<Mixture::EquilibriumStart> chamber, tableChamber;
    std::optional<double> inversion; // the throat the law's inversion sizes [m^2]
    ThroatFluxTable table;
    std::vector<Sample> samples; // the sweep's
    std::vector<Sample> seen; // the sweep's and the refinements' runs
    std::vector<Sample> candidates; // throats that meet the target by the model
    std::size_t ordered = 0; // candidates ordered and looked at by judgeCandidates
    std::vector<double> tried; // throats run as the motor on behalf of a candidate
    std::optional<Sample> nearestInversion;
    std::vector<Jump> jumps;
    bool stopped = false;
    // The model's times lie within about 1e-4 of the motor's: a quarter of the tolerance
    // leaves the motor room to meet it.
    const double modelShare = 0.25 * OPT_TOL;
};

ODE::BurnTimeSearch::BurnTimeSearch(ODE& ode)
    : ode(ode), rv(*ode.rocket), target(rv.targetBurnTime), top(ode.law.top()), bottom(ode.law.bottom()),
      cap(std::isfinite(top) ? std::min(top, physical::maxChamberPressure) : physical::maxChamberPressure),
      // The sweep's grain runs balance on the table; the motor's on its own solves.
      table(ode.burnoutPressure(), cap, [this](double p, double& q) {
          this->rv.chamberPressure = p;
          return this->ode.solveThroatFlux(p, tableChamber, q);
      })
{ }

SizingVerdict ODE::sizeForBurnTime()
{
    readBurnLaw();
    return BurnTimeSearch(*this).run();
}

SizingVerdict ODE::BurnTimeSearch::run()
{
    if (!ode.sizingInputsUsable(SizingTarget::BurnTime))
        return verdict;
    verdict.lawTop = top;
    if (!startFromTheLaw())
        return verdict;
    if (!sweep())
        return aborted();
    findCrossings();
    searchNearMisses();
    if (stopped)
        return aborted();
    std::optional<SizingVerdict> answer = judgeCandidates();
    if (answer && (answer->met() || answer->outcome == SizingVerdict::Outcome::Aborted))
        return *answer;
    // Before a refusal, the least misses refined: one may meet the target after all.
    refineNearest();
    if (stopped)
        return aborted();
    if (ordered < candidates.size()) {
        if (std::optional<SizingVerdict> again = judgeCandidates())
            answer = again;
    }
    if (answer)
        return *answer;
    return missed();
}

bool ODE::BurnTimeSearch::startFromTheLaw()
{
    // The law's inversion: the pressure of the mean burn rate the target needs. No motor
    // burns a mean rate the law gives at no pressure; otherwise the throat it sizes for the
    // reference area chooses among the throats that meet the target.
    const double meanRate = rv.burnDistance[ode.usableBurnPoints() - 1] / target;
    start = ode.law.startForMeanRate(meanRate, ode.burnoutPressure());
    // A burn is never longer than the web at the law's slowest rate; it may be shorter than
    // the web at its fastest, where the chamber falls to the ambient pressure before the
    // web is burnt (a star's tail-off), so only a rate below the law's is out of reach.
    if (start.unreachable && meanRate < start.lowestRate) {
        verdict.outcome = SizingVerdict::Outcome::BurnRateUnreachable;
        verdict.requiredRate = meanRate;
        verdict.lowestRate = start.lowestRate;
        verdict.highestRate = start.highestRate;
        raiseFlag(flagsV, code::OPT01);
        return false;
    }
    codesBefore[0] = flagsV.load();
    codesBefore[1] = flagsODE.load();
    codesBefore[2] = flagsSP.load();
    if (physical::chamberPressureInRange(start.pressure) && rv.combustionArea > 0.0) {
        rv.chamberPressure = rv.targetPressure = start.pressure;
        if (ode.solveChamber(start.pressure, chamber) && ode.sizeThroat(SizedExit::Contour) && rv.throatArea > 0.0
            && std::isfinite(rv.throatArea))
            inversion = rv.throatArea;
    }
    verdict.lawBottom = bottom;
    if (inversion) {
        verdict.inversionThroat = *inversion;
        verdict.inversionPressure = start.pressure;
        verdict.inversionFlatFrom = start.flatFrom;
        verdict.inversionFlatTo = start.flatTo;
    }
    return true;
}

ODE::BurnTimeSearch::Sample ODE::BurnTimeSearch::sample(double throat, BurnCount* out)
{
    Sample s;
    s.throat = throat;
    rv.area[rv.throatIndex] = throat;
    BurnCount burn = ode.grainBurn(chamber, BurnOutputs::Balance);
    if (burn.aborted || ode.abortRequested()) {
        s.aborted = true;
        return s;
    }
    bool any = false;
    for (const std::optional<Held>& h : burn.held) {
        if (!h)
            continue;
        s.highest = std::max(s.highest, h->pressure);
        s.lowest = any ? std::min(s.lowest, h->pressure) : h->pressure;
        s.pieceLow = any ? std::min(s.pieceLow, h->piece) : h->piece;
        s.pieceHigh = any ? std::max(s.pieceHigh, h->piece) : h->piece;
        any = true;
    }
    const std::size_t n = ode.usableBurnPoints();
    s.unbalancedEverywhere = burn.completed && burn.burning == 0 && burn.unbalanced > 0;
    s.time = n > 0 && rv.burnTimes.size() >= n ? rv.burnTimes[n - 1] : 0.0;
    s.valid = burn.completed && !ode.failed && burn.unbalanced == 0 && judgeBurnSeries(rv, false) == BurnFault::None
            && s.highest < top && s.time > 0.0 && std::isfinite(s.time);
    if (s.valid)
        s.meanPressure = integrate(rv.burnChamberPressure, rv.burnTimes, 0.0, s.time) / s.time;
    if (out)
        *out = std::move(burn);
    return s;
}

ODE::BurnTimeSearch::Sample ODE::BurnTimeSearch::model(double throat)
{
    ode.fluxModel = &table;
    const Sample s = sample(throat);
    ode.fluxModel = nullptr;
    return s;
}

ODE::BurnTimeSearch::Sample ODE::BurnTimeSearch::motor(double throat, BurnCount* burn)
{
    ++verdict.passes;
    return sample(throat, burn);
}

SizingVerdict ODE::BurnTimeSearch::aborted()
{
    verdict.outcome = SizingVerdict::Outcome::Aborted;
    return verdict;
}

void ODE::BurnTimeSearch::keepAnswerCodes()
{
    clearRaisedSince(flagsV, codesBefore[0]);
    clearRaisedSince(flagsODE, codesBefore[1]);
    clearRaisedSince(flagsSP, codesBefore[2]);
    if (start.belowLaw)
        raiseFlag(flagsV, code::V00);
    if (start.aboveLaw)
        raiseFlag(flagsV, code::V01);
}

bool ODE::BurnTimeSearch::sweep()
{
    // From the entrance (a throat at least as wide is no nozzle) to the narrowest throat
    // of a nozzle, ending once the motor has risen above the law for a while: narrower
    // throats only raise the chamber.
    widest = rv.area[0] * (1.0 - 1e-9);
    const double narrowest = geometry::pi * 0.25 * physical::minLength * physical::minLength;
    int aboveInARow = 0;
    for (double throat = widest; throat >= narrowest; throat *= std::exp(-sweepStep)) {
        const Sample s = model(throat);
        if (s.aborted)
            return false;
        samples.push_back(s);
        const bool above = s.highest >= cap || s.unbalancedEverywhere;
        aboveInARow = above ? aboveInARow + 1 : 0;
        if (aboveInARow >= sweepTail)
            break;
    }
    verdict.searchedTo = widest;
    verdict.searchedFrom = samples.empty() ? widest : samples.back().throat;
    seen = samples;
    // Every throat of the sweep that meets the target is a candidate (a flat stretch, an
    // end of the range), and so is the inversion's own throat where it meets it.
    for (const Sample& s : samples)
        keep(s);
    if (inversion && *inversion <= widest && *inversion >= verdict.searchedFrom) {
        const Sample s = model(*inversion);
        if (s.aborted)
            return false;
        seen.push_back(s);
        keep(s);
    }
    return true;
}

void ODE::BurnTimeSearch::keep(const Sample& s)
{
    if (meets(s, OPT_TOL))
        candidates.push_back(s);
}

bool ODE::BurnTimeSearch::lawStepsBetween(const Sample& a, const Sample& b) const
{
    // The pieces one side's chamber held and the other's did not, and a step of the rate
    // at a limit between them.
    if (a.pieceLow == b.pieceLow && a.pieceHigh == b.pieceHigh)
        return false;
    const std::size_t from = std::min(a.pieceLow, b.pieceLow), to = std::max(a.pieceHigh, b.pieceHigh);
    for (std::size_t k = from; k < to; ++k)
        if (ode.law.stepsAfter(k))
            return true;
    return false;
}

void ODE::BurnTimeSearch::findCrossings()
{
    // Every crossing of the target between two throats, refined by bisection in ln At;
    // where the times stay apart across throats too close to tell, the time jumps there.
    for (std::size_t i = 0; i + 1 < samples.size() && !stopped; ++i) {
        const Sample &a = samples[i], &b = samples[i + 1];
        if (a.valid && b.valid && (error(a) > 0.0) != (error(b) > 0.0))
            refine(a, b, 0);
        else if (a.valid && !b.valid)
            edge(a, b, 0);
        else if (!a.valid && b.valid)
            edge(b, a, 0);
    }
}

void ODE::BurnTimeSearch::refine(Sample a, Sample b, int depth)
{
    // a and b valid with the target between their times.
    for (int step = 0; step < 80 && !stopped; ++step) {
        if (std::fabs(a.throat / b.throat - 1.0) < sameThroat) {
            // A time steep enough to meet the tolerance here, or a jump across it: either
            // side within the tolerance is a candidate.
            const Sample& nearer = std::fabs(error(a)) < std::fabs(error(b)) ? a : b;
            keep(a);
            keep(b);
            if (meets(nearer, modelShare))
                return;
            const bool aNarrow = a.throat < b.throat;
            jumps.push_back({std::min(a.throat, b.throat), aNarrow ? a.time : b.time, aNarrow ? b.time : a.time,
                             lawStepsBetween(a, b)});
            return;
        }
        const Sample m = model(std::sqrt(a.throat * b.throat));
        if (m.aborted) {
            stopped = true;
            return;
        }
        seen.push_back(m);
        if (!m.valid) {
            if (depth < 3) {
                edge(a, m, depth + 1);
                edge(b, m, depth + 1);
            }
            return;
        }
        // The crossing itself, as near as the model tells it.
        if (std::fabs(error(m)) <= crossingShare * target) {
            candidates.push_back(m);
            return;
        }
        ((error(m) > 0.0) == (error(a) > 0.0) ? a : b) = m;
    }
}

void ODE::BurnTimeSearch::edge(Sample valid, Sample invalid, int depth)
{
    // valid a result, invalid not: the valid throat nearest the edge, and any crossing
    // before it.
    Sample inside = valid;
    for (int step = 0; step < 40 && !stopped && std::fabs(inside.throat / invalid.throat - 1.0) > sameThroat; ++step) {
        const Sample m = model(std::sqrt(inside.throat * invalid.throat));
        if (m.aborted) {
            stopped = true;
            return;
        }
        (m.valid ? inside : invalid) = m;
    }
    if (inside.throat == valid.throat)
        return;
    seen.push_back(inside);
    if (meets(inside, OPT_TOL)) {
        // The end of the range meets the target: so does a throat a little inside it,
        // which leaves the motor's own balance room to stay inside the law.
        keep(inside);
        const double throat = inside.throat * std::exp(std::log(valid.throat / inside.throat) > 0.0 ? 1e-3 : -1e-3);
        if ((throat - valid.throat) * (throat - inside.throat) < 0.0) {
            const Sample m = model(throat);
            if (m.aborted) {
                stopped = true;
                return;
            }
            seen.push_back(m);
            keep(m);
        }
    }
    if (!meets(inside, modelShare) && (error(inside) > 0.0) != (error(valid) > 0.0))
        refine(valid, inside, depth);
}

void ODE::BurnTimeSearch::searchNearMisses()
{
    // A time that comes near the target between two samples without crossing it: the
    // least miss there.
    for (std::size_t i = 1; i + 1 < samples.size() && !stopped; ++i) {
        const Sample &a = samples[i - 1], &m = samples[i], &b = samples[i + 1];
        // A sample well within the tolerance is a candidate as it stands.
        if (!(a.valid && m.valid && b.valid) || meets(m, 0.5 * OPT_TOL))
            continue;
        const double miss = std::fabs(error(m));
        if (!(miss <= std::fabs(error(a)) && miss <= std::fabs(error(b)) && miss < 4.0 * OPT_TOL * target))
            continue;
        goldenSection(a, m, b);
    }
}

ODE::BurnTimeSearch::Sample ODE::BurnTimeSearch::goldenSection(const Sample& a, const Sample& m, const Sample& b)
{
    // The least miss between a and b by golden sections in ln At. A time that jumps in
    // between leaves the sections on its nearer side.
    const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
    double lo = std::log(std::min(a.throat, b.throat)), hi = std::log(std::max(a.throat, b.throat));
    Sample best = m;
    for (int step = 0; step < 40 && !stopped && hi - lo > 1e-9; ++step) {
        const double x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo);
        const Sample s1 = model(std::exp(x1)), s2 = model(std::exp(x2));
        if (s1.aborted || s2.aborted) {
            stopped = true;
            break;
        }
        seen.push_back(s1);
        seen.push_back(s2);
        for (const Sample* s : {&s1, &s2})
            if (s->valid && std::fabs(error(*s)) < std::fabs(error(best)))
                best = *s;
        if (meets(best, modelShare))
            break;
        // A crossing after all: refined as the others.
        if (s1.valid && (error(s1) > 0.0) != (error(m) > 0.0)) {
            refine(s1, m, 0);
            break;
        }
        if (s2.valid && (error(s2) > 0.0) != (error(m) > 0.0)) {
            refine(s2, m, 0);
            break;
        }
        const double f1 = s1.valid ? std::fabs(error(s1)) : std::numeric_limits<double>::infinity();
        const double f2 = s2.valid ? std::fabs(error(s2)) : std::numeric_limits<double>::infinity();
        if (f1 < f2)
            hi = x2;
        else
            lo = x1;
    }
    keep(best);
    return best;
}

void ODE::BurnTimeSearch::refineNearest()
{
    // The time need not be smooth between two steps of the sweep (a tail-off's sawtooth
    // jumps by a percent or two within one), so the steps whose times come within 3 % of
    // the nearest seen are looked at sixteen times finer, the twelve nearest at most, and
    // the least miss of each refined by golden sections.
    auto miss
            = [&](const Sample& s) { return s.valid ? std::fabs(error(s)) : std::numeric_limits<double>::infinity(); };
    double nearest = std::numeric_limits<double>::infinity();
    for (const Sample& s : seen)
        nearest = std::min(nearest, miss(s));
    if (!std::isfinite(nearest))
        return;
    std::vector<std::size_t> steps;
    for (std::size_t i = 0; i + 1 < samples.size(); ++i)
        if (std::min(miss(samples[i]), miss(samples[i + 1])) <= nearest + 0.03 * target)
            steps.push_back(i);
    std::sort(steps.begin(), steps.end(), [&](std::size_t i, std::size_t j) {
        return std::min(miss(samples[i]), miss(samples[i + 1])) < std::min(miss(samples[j]), miss(samples[j + 1]));
    });
    constexpr int finer = 16;
    for (std::size_t k = 0; k < steps.size() && k < 12 && !stopped; ++k) {
        const Sample &a = samples[steps[k]], &b = samples[steps[k] + 1];
        std::vector<Sample> grid{a};
        for (int m = 1; m < finer && !stopped; ++m) {
            const Sample s = model(a.throat * std::pow(b.throat / a.throat, static_cast<double>(m) / finer));
            if (s.aborted) {
                stopped = true;
                return;
            }
            seen.push_back(s);
            keep(s);
            grid.push_back(s);
        }
        grid.push_back(b);
        std::size_t least = 1;
        for (std::size_t m = 1; m + 1 < grid.size(); ++m)
            if (miss(grid[m]) < miss(grid[least]))
                least = m;
        if (grid.size() > 2 && grid[least - 1].valid && grid[least].valid && grid[least + 1].valid
            && !meets(grid[least], modelShare))
            goldenSection(grid[least - 1], grid[least], grid[least + 1]);
    }
    // The nearest seen, if near the tolerance, is tried on the motor too: its own time
    // may meet what the model's misses by a hair.
    const Sample* best = nullptr;
    for (const Sample& s : seen)
        if (!best || miss(s) < miss(*best))
            best = &s;
    if (best && miss(*best) < 1.2 * OPT_TOL * target && !meets(*best, OPT_TOL))
        candidates.push_back(*best);
}

std::optional<SizingVerdict> ODE::BurnTimeSearch::judgeCandidates()
{
    // The order a builder takes the throats that meet the target in (throat_ranking.h).
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Sample& a, const Sample& b) {
        return takenBefore({a.throat, insideLaw(a)}, {b.throat, insideLaw(b)}, inversion);
    });
    if (!candidates.empty() && !nearestInversion) {
        const std::optional<Sample> nearer = nearestToInversion(candidates.front());
        if (stopped)
            return aborted();
        if (nearer)
            candidates.insert(candidates.begin(), *nearer);
    }
    ordered = candidates.size();
    std::optional<SizingVerdict> lastRefusal;
    for (const Sample& c : candidates) {
        // Each throat once, and a few at most: a throat the motor misses where the model
        // met is rare, and the next one in the order is nearly as good.
        if (tried.size() >= maxMotorTries)
            break;
        if (std::any_of(tried.begin(), tried.end(),
                        [&](double t) { return std::fabs(t / c.throat - 1.0) < sameThroat; }))
            continue;
        tried.push_back(c.throat);
        if (ode.abortRequested())
            return aborted();
        const Sample real = onMotor(c.throat);
        if (real.aborted)
            return aborted();
        if (!meets(real, OPT_TOL))
            continue;
        if (std::optional<SizingVerdict> refused = nozzleFor(real))
            return refused;
        keepAnswerCodes();
        SizingVerdict judged = ode.judgeSizedMotor(SizingTarget::BurnTime);
        judged.passes = verdict.passes;
        if (judged.met())
            tellChoice(judged, c);
        if (judged.met() || judged.outcome == SizingVerdict::Outcome::Aborted)
            return judged;
        lastRefusal = judged;
    }
    return lastRefusal;
}

std::optional<ODE::BurnTimeSearch::Sample> ODE::BurnTimeSearch::nearestToInversion(const Sample& first)
{
    if (!inversion || *inversion > widest || *inversion < verdict.searchedFrom
        || std::fabs(std::log(first.throat / *inversion)) < 1e-6)
        return std::nullopt;
    Sample near = first, far = model(*inversion);
    if (far.aborted) {
        stopped = true;
        return std::nullopt;
    }
    const double share = 0.97 * OPT_TOL;
    auto good = [&](const Sample& s) { return meets(s, share) && insideLaw(s) == insideLaw(first); };
    if (!good(near) || good(far)) {
        nearestInversion = good(far) ? far : near;
        return good(far) ? std::optional<Sample>(far) : std::nullopt;
    }
    // Halvings in ln At to a thousandth of a percent of the throat.
    for (int step = 0; step < 40 && std::fabs(std::log(near.throat / far.throat)) > 1e-5; ++step) {
        const Sample m = model(std::sqrt(near.throat * far.throat));
        if (m.aborted) {
            stopped = true;
            return std::nullopt;
        }
        (good(m) ? near : far) = m;
    }
    nearestInversion = near;
    return near;
}

void ODE::BurnTimeSearch::tellChoice(SizingVerdict& judged, const Sample& chosen) const
{
    // The distinct throats the search saw meet the target, and what set this one first.
    std::vector<double> throats;
    bool someOutside = false;
    for (const Sample& c : candidates) {
        someOutside = someOutside || !insideLaw(c);
        if (std::none_of(throats.begin(), throats.end(),
                         [&](double t) { return std::fabs(t / c.throat - 1.0) < 1e-4; }))
            throats.push_back(c.throat);
    }
    judged.throatsMeeting = static_cast<int>(throats.size());
    judged.meetingFrom = *std::min_element(throats.begin(), throats.end());
    judged.meetingTo = *std::max_element(throats.begin(), throats.end());
    judged.choseInsideLaw = someOutside && insideLaw(chosen);
    // Those inside the law come first: the one taken is outside only when all are.
    judged.onlyOutsideLaw = !insideLaw(chosen);
    judged.lawBottom = bottom;
    judged.lawTop = top;
    judged.inversionThroat = verdict.inversionThroat;
    judged.inversionPressure = verdict.inversionPressure;
    judged.inversionFlatFrom = verdict.inversionFlatFrom;
    judged.inversionFlatTo = verdict.inversionFlatTo;
}

ODE::BurnTimeSearch::Sample ODE::BurnTimeSearch::onMotor(double throat)
{
    // Where the model's small error leaves the motor outside the tolerance, secant steps
    // in ln At on the motor's own times.
    Sample real = motor(throat);
    if (real.aborted)
        return real;
    double x = std::log(throat), xNext = x + 1e-3;
    for (int pass = 0; pass < 6 && real.valid && !meets(real, OPT_TOL); ++pass) {
        const Sample next = motor(std::exp(xNext));
        if (next.aborted)
            return next;
        if (!next.valid)
            break;
        const double slope = (error(next) - error(real)) / (xNext - x);
        real = next;
        x = xNext;
        if (!(slope != 0.0) || !std::isfinite(slope))
            break;
        xNext = x - error(real) / slope;
    }
    return real;
}

std::optional<SizingVerdict> ODE::BurnTimeSearch::nozzleFor(const Sample& real)
{
    rv.throatArea = real.throat;
    rv.area[rv.throatIndex] = real.throat;
    if (rv.adaptExit) {
        const double pMean = real.meanPressure;
        rv.chamberPressure = pMean;
        const bool aboveAmbient = pMean > rv.ambientPressure;
        SizingFailure exit = SizingFailure::Exit;
        if (aboveAmbient && ode.solveChamber(pMean, chamber) && ode.solveSizingThroat(pMean))
            exit = ode.adaptExit(real.throat);
        if (exit != SizingFailure::None) {
            keepAnswerCodes();
            SizingVerdict refused = sizingStopped(exit);
            if (refused.outcome == SizingVerdict::Outcome::NotSized) {
                refused.outcome = SizingVerdict::Outcome::ExitNotAdapted;
                refused.exitEquilibriumFailed = aboveAmbient;
            }
            refused.exitChamberPressure = pMean;
            refused.exitAmbientPressure = rv.ambientPressure;
            refused.sized = true;
            return refused;
        }
    }
    rv.exitArea = rv.area[rv.stationCount - 1];
    return std::nullopt;
}

SizingVerdict ODE::BurnTimeSearch::missed()
{
    // The times over the throats whose motor is a result, and the nearest one as the
    // motor burns it.
    keepAnswerCodes();
    raiseFlag(flagsV, code::OPT01);
    verdict.outcome = SizingVerdict::Outcome::BurnTimeMissed;
    const Sample* nearest = nullptr;
    verdict.shortestTime = std::numeric_limits<double>::infinity();
    for (const Sample& s : seen) {
        if (!s.valid)
            continue;
        verdict.shortestTime = std::min(verdict.shortestTime, s.time);
        verdict.longestTime = std::max(verdict.longestTime, s.time);
        verdict.burningFrom = verdict.burningFrom > 0.0 ? std::min(verdict.burningFrom, s.throat) : s.throat;
        verdict.burningTo = std::max(verdict.burningTo, s.throat);
        if (!nearest || std::fabs(error(s)) < std::fabs(error(*nearest)))
            nearest = &s;
    }
    if (nearest && !tellNearest(*nearest))
        return aborted();
    if (!tellAboveLaw())
        return aborted();
    if (!nearest && !tellNoResult())
        return aborted();
    return verdict;
}

bool ODE::BurnTimeSearch::tellNearest(const Sample& nearest)
{
    // The motor's own time on the model's nearest throats: beside a jump the motor may
    // land on the jump's other side, so the five nearest (a tenth of a percent apart at
    // least) are run and the motor's nearest is told.
    std::vector<const Sample*> order;
    for (const Sample& s : seen)
        if (s.valid)
            order.push_back(&s);
    std::stable_sort(order.begin(), order.end(),
                     [&](const Sample* a, const Sample* b) { return std::fabs(error(*a)) < std::fabs(error(*b)); });
    std::vector<Sample> runs;
    for (const Sample* s : order) {
        if (runs.size() >= 5)
            break;
        if (std::any_of(runs.begin(), runs.end(),
                        [&](const Sample& r) { return std::fabs(std::log(r.throat / s->throat)) < 1e-3; }))
            continue;
        Sample real = motor(s->throat);
        if (real.aborted)
            return false;
        runs.push_back(real.valid ? real : *s);
    }
    Sample real = runs.empty() ? nearest : runs.front();
    for (const Sample& r : runs)
        if (std::fabs(error(r)) < std::fabs(error(real)))
            real = r;
    const Sample& told = real;
    verdict.nearestTime = told.time;
    verdict.nearestThroat = told.throat;
    verdict.highestPressure = told.highest;
    verdict.shortestTime = std::min(verdict.shortestTime, told.time);
    verdict.longestTime = std::max(verdict.longestTime, told.time);
    for (const Jump& j : jumps) {
        if (!verdict.jumps
            || std::fabs(std::log(j.throat / told.throat)) < std::fabs(std::log(verdict.jumpThroat / told.throat))) {
            verdict.jumps = true;
            verdict.jumpThroat = j.throat;
            verdict.jumpFrom = j.narrowTime;
            verdict.jumpTo = j.wideTime;
            verdict.jumpAtLawStep = j.atLawStep;
        }
    }
    return true;
}

bool ODE::BurnTimeSearch::tellAboveLaw()
{
    // Where narrower throats leave the law: the widest throat whose motor rises above it.
    const Sample* above = nullptr;
    for (const Sample& s : seen)
        if (std::isfinite(top) && s.highest >= top && (!above || s.throat > above->throat))
            above = &s;
    if (!above)
        return true;
    const Sample real = motor(above->throat);
    if (real.aborted)
        return false;
    verdict.aboveLawThroat = above->throat;
    verdict.aboveLawPressure = real.highest >= top ? real.highest : above->highest;
    return true;
}

bool ODE::BurnTimeSearch::tellNoResult()
{
    // No throat gives a result: what the motor does on the throat of the inversion (or
    // the entrance's). An inversion's throat at least as wide as the entrance is no
    // nozzle's: neither run nor named.
    verdict.shortestTime = 0.0;
    BurnCount burn;
    const Sample real = motor(inversion && *inversion <= widest ? *inversion : widest, &burn);
    if (real.aborted)
        return false;
    verdict.faultThroat = real.throat;
    verdict.highestPressure = real.highest;
    if (real.highest >= top)
        verdict.fault = SizingVerdict::MotorFault::None;
    else
        ode.describeBurnFault(burn, verdict);
    return true;
}
