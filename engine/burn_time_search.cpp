// The combustion-time target: the throat whose motor burns the target's time, searched
// over every throat the panel allows. The burn time is piecewise continuous in the throat
// (it jumps where a chamber steps across a limit of the law) and need not be monotone, so
// the search looks at the whole range: a sweep of grain runs from the entrance down to
// the throats whose motor rises above the law, every crossing of the target bracketed and
// refined, every near miss looked at closely. The sweep's grain runs balance their chambers
// on a table of the throat flux (ThroatFluxTable); the throats it finds are then run as
// the motor itself, and the motor's verdict is the answer.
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
#include "engine/burn_judgement.h"
#include "engine/ode.h"
#include "engine/throat_flux_table.h"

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
        double meanPressure = 0.0; // over the burn's time, as the run's summary gives it [Pa]
    };
    // The burn time jumps across the target at `throat`, between two throats too close to
    // tell apart.
    struct Jump {
        double throat, narrowTime, wideTime;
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
    void goldenSection(const Sample& a, const Sample& m, const Sample& b);
    // The throats found, each run as the motor: the answer of the first the motor meets,
    // else the last refusal; none when no throat was found (or none met on the motor).
    std::optional<SizingVerdict> judgeCandidates();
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
    const double cap; // the highest chamber pressure a result may have [Pa]
    double widest = 0.0; // the widest throat searched [m^2]
    BurnTimeStart start;
    uint32_t codesBefore[3] = {};
    std::optional<Mixture::EquilibriumStart> chamber, tableChamber;
    std::optional<double> inversion; // the throat the law's inversion sizes [m^2]
    ThroatFluxTable table;
    std::vector<Sample> samples; // the sweep's
    std::vector<Sample> seen; // the sweep's and the refinements' runs
    std::vector<double> candidates; // throats that meet the target by the model
    std::vector<Jump> jumps;
    bool stopped = false;
    // The model's times lie within about 1e-4 of the motor's: a quarter of the tolerance
    // leaves the motor room to meet it.
    const double modelShare = 0.25 * OPT_TOL;
};

ODE::BurnTimeSearch::BurnTimeSearch(ODE& ode)
    : ode(ode), rv(*ode.rocket), target(rv.targetBurnTime), top(ode.law.top()),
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
    if (std::optional<SizingVerdict> answer = judgeCandidates())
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
    for (const std::optional<Held>& h : burn.held)
        if (h)
            s.highest = std::max(s.highest, h->pressure);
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
    return true;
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
            // A time steep enough to meet the tolerance here, or a jump across it.
            const Sample& nearer = std::fabs(error(a)) < std::fabs(error(b)) ? a : b;
            if (meets(nearer, modelShare)) {
                candidates.push_back(nearer.throat);
                return;
            }
            const bool aNarrow = a.throat < b.throat;
            jumps.push_back({std::min(a.throat, b.throat), aNarrow ? a.time : b.time, aNarrow ? b.time : a.time});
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
            candidates.push_back(m.throat);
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
    if (meets(inside, modelShare))
        candidates.push_back(inside.throat);
    else if ((error(inside) > 0.0) != (error(valid) > 0.0))
        refine(valid, inside, depth);
}

void ODE::BurnTimeSearch::searchNearMisses()
{
    // A time that comes near the target between two samples without crossing it: the
    // least miss there.
    for (std::size_t i = 1; i + 1 < samples.size() && !stopped; ++i) {
        const Sample &a = samples[i - 1], &m = samples[i], &b = samples[i + 1];
        if (!(a.valid && m.valid && b.valid) || meets(m, modelShare))
            continue;
        const double miss = std::fabs(error(m));
        if (!(miss <= std::fabs(error(a)) && miss <= std::fabs(error(b)) && miss < 4.0 * OPT_TOL * target))
            continue;
        goldenSection(a, m, b);
    }
}

void ODE::BurnTimeSearch::goldenSection(const Sample& a, const Sample& m, const Sample& b)
{
    // The least miss between a and b by golden sections in ln At.
    const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
    double lo = std::log(b.throat), hi = std::log(a.throat);
    for (int step = 0; step < 40 && !stopped && hi - lo > 1e-9; ++step) {
        const double x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo);
        const Sample s1 = model(std::exp(x1)), s2 = model(std::exp(x2));
        if (s1.aborted || s2.aborted) {
            stopped = true;
            break;
        }
        seen.push_back(s1);
        seen.push_back(s2);
        if (meets(s1, modelShare) || meets(s2, modelShare)) {
            candidates.push_back(meets(s1, modelShare) ? s1.throat : s2.throat);
            break;
        }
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
}

std::optional<SizingVerdict> ODE::BurnTimeSearch::judgeCandidates()
{
    // The throats that meet the target, the one nearest the law's own inversion first
    // (else the widest first).
    auto distance = [&](double throat) { return inversion ? std::fabs(std::log(throat / *inversion)) : -throat; };
    std::sort(candidates.begin(), candidates.end(), [&](double a, double b) { return distance(a) < distance(b); });
    std::optional<SizingVerdict> lastRefusal;
    for (const double throat : candidates) {
        if (ode.abortRequested())
            return aborted();
        const Sample real = onMotor(throat);
        if (real.aborted)
            return aborted();
        if (!meets(real, OPT_TOL))
            continue;
        if (std::optional<SizingVerdict> refused = nozzleFor(real))
            return refused;
        keepAnswerCodes();
        SizingVerdict judged = ode.judgeSizedMotor(SizingTarget::BurnTime);
        judged.passes = verdict.passes;
        if (judged.met() || judged.outcome == SizingVerdict::Outcome::Aborted)
            return judged;
        lastRefusal = judged;
    }
    return lastRefusal;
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
    const Sample real = motor(nearest.throat);
    if (real.aborted)
        return false;
    const Sample& told = real.valid ? real : nearest;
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
    // the entrance's).
    verdict.shortestTime = 0.0;
    BurnCount burn;
    const Sample real = motor(inversion ? *inversion : widest, &burn);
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
