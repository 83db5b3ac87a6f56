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
#include <functional>
#include <limits>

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

// The codes raised since `before` cleared from a word: the search's trial runs leave the
// codes of the motor that answers.
void clearRaisedSince(std::atomic<uint32_t>& word, uint32_t before)
{
    clearFlag(word, word.load() & ~before);
}

} // namespace

ODE::BurnTimeSample ODE::burnTimeSample(double throat, std::optional<Mixture::EquilibriumStart>& chamber, double top,
                                        BurnCount* out)
{
    RocketVariables& rv = *rocket;
    BurnTimeSample s;
    s.throat = throat;
    rv.area[rv.throatIndex] = throat;
    failed = false;
    BurnCount burn = grainBurn(chamber, BurnOutputs::Balance);
    if (burn.aborted || abortRequested()) {
        s.aborted = true;
        return s;
    }
    for (const std::optional<Held>& h : burn.held)
        if (h)
            s.highest = std::max(s.highest, h->pressure);
    const std::size_t n = usableBurnPoints();
    s.unbalancedEverywhere = burn.completed && burn.burning == 0 && burn.unbalanced > 0;
    s.time = n > 0 && rv.burnTimes.size() >= n ? rv.burnTimes[n - 1] : 0.0;
    s.valid = burn.completed && !failed && burn.unbalanced == 0 && judgeBurnSeries(rv, false) == BurnFault::None
            && s.highest < top && s.time > 0.0 && std::isfinite(s.time);
    if (s.valid)
        s.meanPressure = integrate(rv.burnChamberPressure, rv.burnTimes, 0.0, s.time) / s.time;
    if (out)
        *out = std::move(burn);
    return s;
}

SizingVerdict ODE::sizeForBurnTime()
{
    readBurnLaw();
    return burnTimeSearch();
}

SizingVerdict ODE::burnTimeSearch()
{
    RocketVariables& rv = *rocket;
    SizingVerdict verdict;
    if (!sizingInputsUsable(SizingTarget::BurnTime))
        return verdict;
    const std::size_t n = usableBurnPoints();
    const unsigned t = rv.throatIndex;
    const unsigned e = rv.stationCount - 1;
    const double target = rv.targetBurnTime;
    const double top = law.top();
    verdict.lawTop = top;

    // The law's inversion: the pressure of the mean burn rate the target needs. No motor
    // burns a mean rate the law gives at no pressure; otherwise the throat it sizes for the
    // reference area chooses among the throats that meet the target.
    const double meanRate = rv.burnDistance[n - 1] / target;
    const BurnTimeStart start = law.startForMeanRate(meanRate, burnoutPressure());
    // A burn is never longer than the web at the law's slowest rate; it may be shorter than
    // the web at its fastest, where the chamber falls to the ambient pressure before the
    // web is burnt (a star's tail-off), so only a rate below the law's is out of reach.
    if (start.unreachable && meanRate < start.lowestRate) {
        verdict.outcome = SizingVerdict::Outcome::BurnRateUnreachable;
        verdict.requiredRate = meanRate;
        verdict.lowestRate = start.lowestRate;
        verdict.highestRate = start.highestRate;
        raiseFlag(flagsV, code::OPT01);
        return verdict;
    }
    const uint32_t codesBefore[] = {flagsV.load(), flagsODE.load(), flagsSP.load()};
    auto keepAnswerCodes = [&] {
        clearRaisedSince(flagsV, codesBefore[0]);
        clearRaisedSince(flagsODE, codesBefore[1]);
        clearRaisedSince(flagsSP, codesBefore[2]);
        if (start.belowLaw)
            raiseFlag(flagsV, code::V00);
        if (start.aboveLaw)
            raiseFlag(flagsV, code::V01);
    };
    std::optional<Mixture::EquilibriumStart> chamber;
    std::optional<double> inversion;
    if (physical::chamberPressureInRange(start.pressure) && rv.combustionArea > 0.0) {
        rv.chamberPressure = rv.targetPressure = start.pressure;
        if (solveChamber(start.pressure, chamber) && sizeThroat(SizedExit::Contour) && rv.throatArea > 0.0
            && std::isfinite(rv.throatArea))
            inversion = rv.throatArea;
    }

    // The sweep's grain runs balance on the table; the motor's on its own solves.
    const double cap = std::isfinite(top) ? std::min(top, physical::maxChamberPressure) : physical::maxChamberPressure;
    std::optional<Mixture::EquilibriumStart> tableChamber;
    ThroatFluxTable table(burnoutPressure(), cap, [&](double p, double& q) {
        rv.chamberPressure = p;
        return solveThroatFlux(p, tableChamber, q);
    });
    auto model = [&](double throat) {
        fluxModel = &table;
        const BurnTimeSample s = burnTimeSample(throat, chamber, top);
        fluxModel = nullptr;
        return s;
    };
    auto motor = [&](double throat, BurnCount* burn = nullptr) {
        ++verdict.passes;
        return burnTimeSample(throat, chamber, top, burn);
    };
    auto aborted = [&] {
        verdict.outcome = SizingVerdict::Outcome::Aborted;
        return verdict;
    };
    auto error = [&](const BurnTimeSample& s) { return s.time - target; };
    auto meets
            = [&](const BurnTimeSample& s, double share) { return s.valid && std::fabs(error(s)) <= share * target; };
    // The model's times lie within about 1e-4 of the motor's: a quarter of the tolerance
    // leaves the motor room to meet it.
    const double modelShare = 0.25 * OPT_TOL;

    // The sweep, from the entrance (a throat at least as wide is no nozzle) to the
    // narrowest throat of a nozzle, ending once the motor has risen above the law for a
    // while: narrower throats only raise the chamber.
    const double widest = rv.area[0] * (1.0 - 1e-9);
    const double narrowest = geometry::pi * 0.25 * physical::minLength * physical::minLength;
    std::vector<BurnTimeSample> samples;
    int aboveInARow = 0;
    for (double throat = widest; throat >= narrowest; throat *= std::exp(-sweepStep)) {
        const BurnTimeSample s = model(throat);
        if (s.aborted)
            return aborted();
        samples.push_back(s);
        const bool above = s.highest >= cap || s.unbalancedEverywhere;
        aboveInARow = above ? aboveInARow + 1 : 0;
        if (aboveInARow >= sweepTail)
            break;
    }
    verdict.searchedTo = widest;
    verdict.searchedFrom = samples.empty() ? widest : samples.back().throat;

    // Every crossing of the target between two throats, refined by bisection in ln At;
    // where the times stay apart across throats too close to tell, the time jumps there.
    struct Candidate {
        double throat;
    };
    std::vector<Candidate> candidates;
    std::vector<BurnTimeSample> seen = samples; // with the refinements' runs
    struct Jump {
        double throat, narrowTime, wideTime;
    };
    std::vector<Jump> jumps;
    bool stopped = false;
    // a and b valid with the target between their times.
    std::function<void(BurnTimeSample, BurnTimeSample, int)> refine;
    // a valid, b not: the valid throat nearest the edge, and any crossing before it.
    std::function<void(BurnTimeSample, BurnTimeSample, int)> edge;
    refine = [&](BurnTimeSample a, BurnTimeSample b, int depth) {
        for (int step = 0; step < 80 && !stopped; ++step) {
            if (std::fabs(a.throat / b.throat - 1.0) < sameThroat) {
                // A time steep enough to meet the tolerance here, or a jump across it.
                const BurnTimeSample& nearer = std::fabs(error(a)) < std::fabs(error(b)) ? a : b;
                if (meets(nearer, modelShare)) {
                    candidates.push_back({nearer.throat});
                    return;
                }
                const bool aNarrow = a.throat < b.throat;
                jumps.push_back({std::min(a.throat, b.throat), aNarrow ? a.time : b.time, aNarrow ? b.time : a.time});
                return;
            }
            const BurnTimeSample m = model(std::sqrt(a.throat * b.throat));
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
                candidates.push_back({m.throat});
                return;
            }
            ((error(m) > 0.0) == (error(a) > 0.0) ? a : b) = m;
        }
    };
    edge = [&](BurnTimeSample valid, BurnTimeSample invalid, int depth) {
        BurnTimeSample inside = valid;
        for (int step = 0; step < 40 && !stopped && std::fabs(inside.throat / invalid.throat - 1.0) > sameThroat;
             ++step) {
            const BurnTimeSample m = model(std::sqrt(inside.throat * invalid.throat));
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
            candidates.push_back({inside.throat});
        else if ((error(inside) > 0.0) != (error(valid) > 0.0))
            refine(valid, inside, depth);
    };
    for (std::size_t i = 0; i + 1 < samples.size() && !stopped; ++i) {
        const BurnTimeSample &a = samples[i], &b = samples[i + 1];
        if (a.valid && b.valid && (error(a) > 0.0) != (error(b) > 0.0))
            refine(a, b, 0);
        else if (a.valid && !b.valid)
            edge(a, b, 0);
        else if (!a.valid && b.valid)
            edge(b, a, 0);
    }
    // A time that comes near the target between two samples without crossing it: the
    // least miss there, by golden sections in ln At.
    for (std::size_t i = 1; i + 1 < samples.size() && !stopped; ++i) {
        const BurnTimeSample &a = samples[i - 1], &m = samples[i], &b = samples[i + 1];
        if (!(a.valid && m.valid && b.valid) || meets(m, modelShare))
            continue;
        const double miss = std::fabs(error(m));
        if (!(miss <= std::fabs(error(a)) && miss <= std::fabs(error(b)) && miss < 4.0 * OPT_TOL * target))
            continue;
        const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
        double lo = std::log(b.throat), hi = std::log(a.throat);
        for (int step = 0; step < 40 && !stopped && hi - lo > 1e-9; ++step) {
            const double x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo);
            const BurnTimeSample s1 = model(std::exp(x1)), s2 = model(std::exp(x2));
            if (s1.aborted || s2.aborted) {
                stopped = true;
                break;
            }
            seen.push_back(s1);
            seen.push_back(s2);
            if (meets(s1, modelShare) || meets(s2, modelShare)) {
                candidates.push_back({meets(s1, modelShare) ? s1.throat : s2.throat});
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
    if (stopped)
        return aborted();

    // The throats that meet the target, the one nearest the law's own inversion first.
    auto distance = [&](double throat) {
        return inversion ? std::fabs(std::log(throat / *inversion)) : -throat; // else the widest first
    };
    std::sort(candidates.begin(), candidates.end(),
              [&](const Candidate& a, const Candidate& b) { return distance(a.throat) < distance(b.throat); });
    SizingVerdict lastRefusal;
    bool judged = false;
    for (const Candidate& c : candidates) {
        if (abortRequested())
            return aborted();
        // The motor itself on that throat; where the model's small error leaves it outside
        // the tolerance, secant steps in ln At on the motor's own times.
        BurnTimeSample real = motor(c.throat);
        if (real.aborted)
            return aborted();
        double x = std::log(c.throat), xNext = x + 1e-3;
        for (int pass = 0; pass < 6 && real.valid && !meets(real, OPT_TOL); ++pass) {
            const BurnTimeSample next = motor(std::exp(xNext));
            if (next.aborted)
                return aborted();
            if (!next.valid)
                break;
            const double slope = (error(next) - error(real)) / (xNext - x);
            real = next;
            x = xNext;
            if (!(slope != 0.0) || !std::isfinite(slope))
                break;
            xNext = x - error(real) / slope;
        }
        if (!meets(real, OPT_TOL))
            continue;
        // Met by the motor: the throat, and the exit adapted to the motor's mean chamber.
        rv.throatArea = real.throat;
        rv.area[t] = real.throat;
        if (rv.adaptExit) {
            const double pMean = real.meanPressure;
            rv.chamberPressure = pMean;
            bool solved = false;
            SizingFailure exit = SizingFailure::Exit;
            if (pMean > rv.ambientPressure && solveChamber(pMean, chamber) && solveSizingThroat(pMean)) {
                solved = true;
                exit = adaptExit(real.throat);
            }
            if (exit != SizingFailure::None) {
                keepAnswerCodes();
                SizingVerdict refused = sizingStopped(exit);
                if (refused.outcome == SizingVerdict::Outcome::NotSized) {
                    refused.outcome = SizingVerdict::Outcome::ExitNotAdapted;
                    refused.exitEquilibriumFailed = solved || pMean > rv.ambientPressure;
                }
                refused.exitChamberPressure = pMean;
                refused.exitAmbientPressure = rv.ambientPressure;
                refused.sized = true;
                return refused;
            }
        }
        rv.exitArea = rv.area[e];
        keepAnswerCodes();
        SizingVerdict judgedVerdict = judgeSizedMotor(SizingTarget::BurnTime);
        judgedVerdict.passes = verdict.passes;
        if (judgedVerdict.met() || judgedVerdict.outcome == SizingVerdict::Outcome::Aborted)
            return judgedVerdict;
        lastRefusal = judgedVerdict;
        judged = true;
    }
    if (judged)
        return lastRefusal;

    // No throat meets it: the times over the throats whose motor is a result, and the
    // nearest one as the motor burns it.
    keepAnswerCodes();
    raiseFlag(flagsV, code::OPT01);
    verdict.outcome = SizingVerdict::Outcome::BurnTimeMissed;
    const BurnTimeSample* nearest = nullptr;
    verdict.shortestTime = std::numeric_limits<double>::infinity();
    for (const BurnTimeSample& s : seen) {
        if (!s.valid)
            continue;
        verdict.shortestTime = std::min(verdict.shortestTime, s.time);
        verdict.longestTime = std::max(verdict.longestTime, s.time);
        verdict.burningFrom = verdict.burningFrom > 0.0 ? std::min(verdict.burningFrom, s.throat) : s.throat;
        verdict.burningTo = std::max(verdict.burningTo, s.throat);
        if (!nearest || std::fabs(error(s)) < std::fabs(error(*nearest)))
            nearest = &s;
    }
    if (nearest) {
        const BurnTimeSample real = motor(nearest->throat);
        if (real.aborted)
            return aborted();
        const BurnTimeSample& told = real.valid ? real : *nearest;
        verdict.nearestTime = told.time;
        verdict.nearestThroat = told.throat;
        verdict.highestPressure = told.highest;
        verdict.shortestTime = std::min(verdict.shortestTime, told.time);
        verdict.longestTime = std::max(verdict.longestTime, told.time);
        for (const Jump& j : jumps) {
            if (!verdict.jumps
                || std::fabs(std::log(j.throat / told.throat))
                        < std::fabs(std::log(verdict.jumpThroat / told.throat))) {
                verdict.jumps = true;
                verdict.jumpThroat = j.throat;
                verdict.jumpFrom = j.narrowTime;
                verdict.jumpTo = j.wideTime;
            }
        }
    }
    // Where narrower throats leave the law: the widest throat whose motor rises above it.
    const BurnTimeSample* above = nullptr;
    for (const BurnTimeSample& s : seen)
        if (std::isfinite(top) && s.highest >= top && (!above || s.throat > above->throat))
            above = &s;
    if (above) {
        const BurnTimeSample real = motor(above->throat);
        if (real.aborted)
            return aborted();
        verdict.aboveLawThroat = above->throat;
        verdict.aboveLawPressure = real.highest >= top ? real.highest : above->highest;
    }
    if (!nearest) {
        // No throat gives a result: what the motor does on the throat of the inversion
        // (or the entrance's).
        verdict.shortestTime = 0.0;
        BurnCount burn;
        const BurnTimeSample real = motor(inversion ? *inversion : widest, &burn);
        if (real.aborted)
            return aborted();
        verdict.faultThroat = real.throat;
        verdict.highestPressure = real.highest;
        if (real.highest >= top)
            verdict.fault = SizingVerdict::RunFault::None;
        else
            describeBurnFault(burn, verdict);
    }
    return verdict;
}
