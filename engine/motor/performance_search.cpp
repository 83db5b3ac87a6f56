// The largest thrust, total impulse or specific impulse within the restrictions: the
// chamber pressure that maximises the figure, found by sampling a range of pressures
// uniformly and narrowing it around the best samples, pass after pass. Every sample is a
// throat sized for the grain's reference area at its pressure and an exit adapted to the
// ambient pressure. The motor on the best sample's nozzle judges it.
#include "engine/motor/performance_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/curves.h"
#include "core/flags.h"
#include "core/physical_limits.h"
#include "core/pi.h"
#include "core/preferences.h"
#include "engine/flow/ode.h"
#include "engine/motor/throat_flux_table.h"

namespace {

// The chamber pressure of sample k of the K a pass spreads evenly over [lo, hi].
double samplePressure(int k, int K, double lo, double hi)
{
    return lo + static_cast<double>(k) / (K - 1) * (hi - lo);
}

} // namespace

bool shrinkPerformanceRange(int b, int s, int K, double& lo, double& hi)
{
    auto at = [&](int k) { return samplePressure(k, K, lo, hi); };
    double newLo = lo, newHi = hi;
    if (b > 0 && s > 0) {
        newLo = at(std::min(b, s));
        newHi = at(std::max(b, s));
    } else if (b > 0) {
        if (b == K - 1)
            return false;
        newHi = at(b);
    } else {
        if (s == 0 || s == K - 1)
            return false;
        newHi = at(s);
    }
    lo = newLo;
    hi = newHi;
    return true;
}

// One search over the record's restrictions (optMinPressure to optMaxPressure). It leaves
// the best sample's throatArea, exitArea and optBestValue in the record, or says in the
// verdict why it found no optimum: the samples of its first pass, or the range it could
// not narrow.
class ODE::PerformanceSearch {
public:
    // `fluxTable` balances the samples' grain runs; it outlives the search (the throat flux
    // at a pressure is the same for every nozzle, so every search of a sizing shares it).
    PerformanceSearch(ODE& ode, SizingVerdict& verdict, ThroatFluxTable& fluxTable);
    // False when no optimum was found (or the search was aborted).
    bool run();

private:
    // What became of a sample: a figure, or why it was rejected (the verdict counts the
    // reasons over the first pass).
    enum class Sample {
        Figure,
        BelowAmbient,
        Unsolved,
        ThroatTooNarrow,
        ThroatTooWide,
        ExitTooNarrow,
        NoBurn,
        Aborted,
    };
    enum class Pass { Narrowed, Settled, Failed };
    // One pass over [lo, hi]: the range it narrows to, or why it cannot.
    Pass pass(bool first);
    // Sample j at chamber pressure pc: its throat and exit, and its figure into `value`.
    Sample sample(int j, double pc, bool first, double& value);
    // The target's figure of the nozzle the sample sized.
    Sample figure(double& value);
    Sample totalImpulse(double& value);
    void count(Sample rejected);
    double pressureAt(int j) const { return samplePressure(j, K, lo, hi); }

    ODE& ode;
    RocketVariables& rv;
    SizingVerdict& verdict;
    const unsigned t, e;
    const int K; // samples a pass
    const double Amin; // the restriction's smallest throat [m^2]
    const double fullRange; // the restrictions' range of pressures [Pa]
    std::vector<double> throats, exits; // each sample's, m^2
    std::optional<Mixture::EquilibriumStart> lastChamber, tableChamber;
    ThroatFluxTable& fluxTable;
    double lo = 0.0, hi = 0.0;
    double best = 0.0;
    int b = 0;
};

ODE::PerformanceSearch::PerformanceSearch(ODE& ode, SizingVerdict& verdict, ThroatFluxTable& fluxTable)
    : ode(ode), rv(*ode.rocket), verdict(verdict), t(rv.throatIndex), e(rv.stationCount - 1),
      K(NUM_POINTS_OPT >= 2.0 && NUM_POINTS_OPT <= 255.0 ? static_cast<int>(NUM_POINTS_OPT) : 0),
      Amin(geometry::pi * rv.optMinThroatRadius * rv.optMinThroatRadius),
      fullRange(rv.optMaxPressure - rv.optMinPressure), fluxTable(fluxTable)
{ }

SizingVerdict ODE::sizeForPerformance()
{
    RocketVariables& rv = *rocket;
    readBurnLaw();
    // The samples' grain runs balance their chambers on a table of the throat flux (as the
    // combustion-time search's model runs do): a few dozen chamber solves for every
    // search of this sizing instead of a few for each point of every sample's burn. The
    // motor that judges the optimum solves its own.
    std::optional<Mixture::EquilibriumStart> fluxChamber;
    ThroatFluxTable fluxTable(burnoutPressure(), physical::maxChamberPressure, [&](double p, double& q) {
        rv.chamberPressure = p;
        return solveThroatFlux(p, fluxChamber, q);
    });
    SizingVerdict search;
    if (!PerformanceSearch(*this, search, fluxTable).run()) {
        if (abortRequested())
            search.outcome = SizingVerdict::Outcome::Aborted;
        else if (search.searchFault != SizingVerdict::SearchFault::None)
            search.outcome = SizingVerdict::Outcome::PerformanceNotFound;
        return search;
    }
    SizingVerdict verdict = judgeSizedMotor(SizingTarget::Performance);
    verdict.bestPressure = search.bestPressure;
    // The samples' total impulses come from tables; the optimum's is its motor's own
    // burn, the grain run on the written nozzle.
    if (rv.optTarget == 2 && verdict.totalImpulse > 0.0)
        rv.optBestValue = verdict.totalImpulse;
    if (verdict.outcome != SizingVerdict::Outcome::AboveLaw || !(verdict.bestPressure > 0.0))
        return verdict;
    // The optimum's motor rises above the law: the highest "Max Pc" whose optimum keeps it
    // inside, searched as the user would, with the search run again on lower ranges. The
    // motor's chamber scales about as the sized pressure, so the first guess lies below the
    // best pressure by the share the motor rose above the top; from a "Max Pc" that keeps
    // it inside, halvings in ln Max Pc towards the given one, a few searches in all.
    const double givenMax = rv.optMaxPressure;
    const double top = verdict.lawTop;
    double above = givenMax, inside = 0.0;
    // A "Max Pc" below the best pressure by the share the motor rose above the top, and
    // at least a tenth below the last one tried.
    auto belowTheTop = [top](double best, double highest, double lastMax) {
        return std::min(0.995 * best * top / highest, 0.9 * lastMax);
    };
    double maxPressure = belowTheTop(verdict.bestPressure, verdict.highestPressure, givenMax);
    for (int attempt = 0; attempt < 8 && !abortRequested(); ++attempt) {
        if (!(maxPressure > rv.optMinPressure) || (inside > 0.0 && above / inside < 1.02))
            break;
        rv.optMaxPressure = maxPressure;
        SizingVerdict again;
        const bool found = PerformanceSearch(*this, again, fluxTable).run();
        const SizingVerdict judged = found ? judgeSizedMotor(SizingTarget::Performance) : SizingVerdict{};
        if (judged.met()) {
            inside = maxPressure;
            verdict.insideMaxPressure = maxPressure;
            verdict.insideBest = rv.optTarget == 2 && judged.totalImpulse > 0.0 ? judged.totalImpulse : rv.optBestValue;
        } else {
            above = maxPressure;
        }
        if (inside > 0.0)
            maxPressure = std::sqrt(inside * above);
        else if (judged.outcome == SizingVerdict::Outcome::AboveLaw && judged.highestPressure > 0.0)
            maxPressure = belowTheTop(again.bestPressure, judged.highestPressure, maxPressure);
        else
            maxPressure *= 0.8;
    }
    rv.optMaxPressure = givenMax;
    return verdict;
}

bool ODE::PerformanceSearch::run()
{
    using Fault = SizingVerdict::SearchFault;
    if (!ode.sizingInputsUsable(SizingTarget::Performance))
        return false;
    verdict.samples = K;
    verdict.rangeFrom = rv.optMinPressure;
    verdict.rangeTo = rv.optMaxPressure;
    verdict.minThroat = Amin;
    verdict.entranceArea = rv.area[0];
    throats.assign(K > 0 ? K : 0, 0.0);
    exits.assign(throats.size(), 0.0);
    lo = rv.optMinPressure;
    hi = rv.optMaxPressure;
    for (uint32_t n = 0; n < OPT_MAX_ITER; ++n) {
        if (ode.abortRequested())
            return false;
        // Fewer than two samples, or no pressure range to sample, cannot shrink a range.
        if (K < 2 || !(fullRange > 0.0)) {
            verdict.searchFault = K < 2 ? Fault::NoSamples : Fault::NoRange;
            raiseFlag(flagsV, code::OPT01);
            return false;
        }
        const Pass end = pass(n == 0);
        if (end == Pass::Failed)
            return false;
        if (end == Pass::Settled) {
            if (ode.abortRequested())
                return false;
            rv.throatArea = throats[b];
            rv.optBestValue = best;
            rv.exitArea = exits[b];
            return true;
        }
    }
    verdict.searchFault = Fault::PassesUsedUp;
    verdict.lastFrom = lo;
    verdict.lastTo = hi;
    raiseFlag(flagsV, code::OPT00);
    return false;
}

ODE::PerformanceSearch::Pass ODE::PerformanceSearch::pass(bool first)
{
    using Fault = SizingVerdict::SearchFault;
    // The best sample (b, its figure B1) and the second best (s, B2); a later sample wins
    // a tie for the best.
    double B1 = 0.0, B2 = 0.0;
    int s = 0;
    b = 0;
    for (int j = 0; j < K; ++j) {
        double value = 0.0;
        const Sample got = sample(j, pressureAt(j), first, value);
        if (got == Sample::Aborted)
            return Pass::Failed;
        if (got != Sample::Figure) {
            if (first)
                count(got);
            continue;
        }
        if (value >= B1) {
            s = b;
            B2 = B1;
            b = j;
            B1 = value;
        } else if (value > B2) {
            s = j;
            B2 = value;
        }
    }
    best = B1;
    verdict.lastFrom = lo;
    verdict.lastTo = hi;
    verdict.bestPressure = pressureAt(b);
    if (!shrinkPerformanceRange(b, s, K, lo, hi)) {
        verdict.searchFault = !(B1 > 0.0) ? Fault::NoUsableSample
                : b == K - 1              ? Fault::BestAtTheTop
                                          : Fault::BestAtTheBottom;
        raiseFlag(flagsV, code::OPT01);
        return Pass::Failed;
    }
    return std::fabs(hi - lo) / fullRange < OPT_TOL ? Pass::Settled : Pass::Narrowed;
}

ODE::PerformanceSearch::Sample ODE::PerformanceSearch::sample(int j, double pc, bool first, double& value)
{
    // A chamber at or below the ambient pressure blows nothing out of the nozzle (a
    // lower limit of 0 is allowed): that sample is rejected without a solve.
    if (!(pc > 0.0) || !physical::chamberAboveAmbient(pc, rv.ambientPressure))
        return Sample::BelowAmbient;
    rv.chamberPressure = pc;
    rv.targetPressure = pc;
    // A sample whose chamber, throat or exit could not be solved is rejected. Each
    // chamber starts from the last converged one (a sample's, or the last chamber of a
    // sample's grain run). Every sample sizes its throat for the grain's reference area
    // and adapts its exit itself, below.
    if (!ode.solveChamber(pc, lastChamber) || !ode.sizeThroat(SizedExit::Contour))
        return Sample::Unsolved;
    const double At = rv.throatArea;
    if (first) {
        if (!(verdict.lowPressure > 0.0)) {
            verdict.lowPressure = pc;
            verdict.lowThroat = At;
        }
        verdict.highPressure = pc;
        verdict.highThroat = At;
    }
    if (At < Amin || At >= rv.area[0])
        return At < Amin ? Sample::ThroatTooNarrow : Sample::ThroatTooWide;
    rv.area[t] = At;
    throats[j] = At;
    if (!ode.adaptedExitStation())
        return Sample::Unsolved;
    const double Ae = rv.area[e];
    if (rv.optMinAreaRatio * rv.throatArea > Ae)
        return Sample::ExitTooNarrow;
    exits[j] = Ae;
    const Sample got = figure(value);
    return got == Sample::Figure && !std::isfinite(value) ? Sample::Unsolved : got;
}

ODE::PerformanceSearch::Sample ODE::PerformanceSearch::figure(double& value)
{
    switch (rv.optTarget) {
    case 0: value = rv.rho[t] * rv.u[t] * rv.area[t] * rv.u[e]; break; // thrust of the adapted nozzle
    case 2: return totalImpulse(value);
    case 3: value = rv.u[e]; break; // specific impulse of the adapted nozzle
    default: value = 0.0;
    }
    return Sample::Figure;
}

ODE::PerformanceSearch::Sample ODE::PerformanceSearch::totalImpulse(double& value)
{
    // The motor's burn on this sample's nozzle: its chambers balanced on the flux table,
    // its thrust at each point from a table of the nozzle's thrust into vacuum over the
    // chamber pressure (smooth as the flux is: ln(F/p) in ln p, nodes 10 % apart, solved
    // where the burn needs them), less the ambient pressure on the exit.
    ode.fluxModel = &fluxTable;
    const BurnCount burn = ode.grainBurn(lastChamber, BurnOutputs::Balance);
    ode.fluxModel = nullptr;
    if (burn.aborted || ode.abortRequested())
        return Sample::Aborted;
    if (ode.failed)
        return Sample::NoBurn;
    const std::size_t n = ode.usableBurnPoints();
    if (ode.writeOutputs) {
        ThroatFluxTable thrust(ode.burnoutPressure(), physical::maxChamberPressure,
                               [this](double p, double& F) { return ode.vacuumThrustAt(p, tableChamber, F); });
        for (std::size_t i = 0; i < n && i < burn.held.size(); ++i) {
            if (!burn.held[i])
                continue;
            double F = 0.0;
            if (!thrust.flux(burn.held[i]->pressure, F))
                return Sample::Unsolved;
            rv.burnThrust[i] = F - rv.ambientPressure * rv.area[e];
        }
    }
    value = integrate(rv.burnThrust, rv.burnTimes, 0.0, rv.burnTimes[n - 1]);
    return Sample::Figure;
}

void ODE::PerformanceSearch::count(Sample rejected)
{
    switch (rejected) {
    case Sample::BelowAmbient: ++verdict.belowAmbient; break;
    case Sample::Unsolved: ++verdict.unsolved; break;
    case Sample::ThroatTooNarrow: ++verdict.throatTooNarrow; break;
    case Sample::ThroatTooWide: ++verdict.throatTooWide; break;
    case Sample::ExitTooNarrow: ++verdict.exitTooNarrow; break;
    case Sample::NoBurn: ++verdict.noBurn; break;
    case Sample::Figure:
    case Sample::Aborted: break;
    }
}
