/*
 * Maps the optimisation targets to their unit items, unit kinds and direction, and loads the
 * panel's propellant and grain into its state. It also picks the grain's reference area and builds
 * the solver member for a run. The loaders come from one process-wide providers object. Both
 * selections clear their flag codes before calling a loader and read them back afterwards, so only
 * codes raised by that load count.
 */
#include "nozzle/optimisation.h"

#include <algorithm>
#include <cmath>

#include "core/curves.h"
#include "core/flags.h"
#include "core/preferences.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/ode.h"
#include "engine/flow/rocket_variables.h"
#include "engine/flow/sizing_verdict.h"

QStringList targetUnitItems(int target)
{
    switch (target) {
    case optTarget::ChamberPressure: return {"Mpa", "atm", "bar"};
    case optTarget::Thrust: return {"N", "kN", "kgf"};
    case optTarget::CombustionTime: return {"s", "ms"};
    case optTarget::TotalImpulse: return {"N s", "kN s", "kgf s"};
    case optTarget::SpecificImpulse: return {"m/s", "km/s", "s"};
    // An unknown target gets no unit items.
    default: return {};
    }
}

UnitKind targetUnitKind(int target)
{
    switch (target) {
    case optTarget::ChamberPressure: return unitKind::Pressure;
    case optTarget::Thrust: return unitKind::Force;
    case optTarget::CombustionTime: return unitKind::Time;
    case optTarget::TotalImpulse: return unitKind::Impulse;
    case optTarget::SpecificImpulse: return unitKind::Velocity;
    default: return unitKind::Single;
    }
}

bool isMaximisation(int target)
{
    return target == optTarget::Thrust || target == optTarget::TotalImpulse || target == optTarget::SpecificImpulse;
}

OptimisationProviders& optimisationProviders()
{
    // Built once on first use; callers get a reference, so providers replaced through it serve
    // every later call.
    static OptimisationProviders providers = standardOptimisationProviders();
    return providers;
}

double grainReferenceArea(int rule, double initialArea, const std::vector<double>& y, const std::vector<double>& A)
{
    // Only the shorter curve's length is used, so mismatched curves are never read past their
    // ends: with 5 distances and 4 areas, rule 1 gives A[3].
    const std::size_t n = std::min(y.size(), A.size());
    if (n == 0)
        return initialArea;
    switch (rule) {
    case 1: return A[n - 1];
    case 2: return *std::min_element(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(n));
    case 3: return *std::max_element(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(n));
    case 4: {
        const double distance = y[n - 1];
        // The negated test also catches a NaN distance, along with zero and negative ones.
        if (!(distance > 0.0) || !std::isfinite(distance))
            return initialArea; // a grain that burns no distance has no mean
        return integrate(A, y, 0.0, distance) / distance;
    }
    default: return initialArea;
    }
}

PropellantSelection selectOptimisationPropellant(const std::string& name)
{
    PropellantSelection out;
    clearFlag(flagsL, code::propellantLoadCodes);
    out.mixture = optimisationProviders().propellantMixture(name, &out.messages);
    // A missing mixture counts as critical even when no code was raised.
    out.critical = flagRaised(flagsL, code::propellantLoadCodes) || !out.mixture;
    if (!out.critical)
        out.mixture->setReactantEnthalpy(OPT_TREAC);
    return out;
}

Reported<GrainSelection> selectOptimisationGrain(const std::string& name, RocketVariables& record)
{
    Reported<GrainSelection> out;
    clearFlag(flagsL, code::L09);
    const double initial
            = optimisationProviders().grainBurnback(name, &record.burnDistance, &record.burnArea, &out.messages);
    out.value = GrainSelection::Deselect;
    if (initial < 0.0) {
        // The curve of an earlier choice is not this one's: no start may size for it.
        record.burnDistance.clear();
        record.burnArea.clear();
        record.burnPoints = 0;
        record.combustionArea = 0.0;
        return out;
    }
    record.combustionArea = initial;
    // Each burn series is resized to the curve's point count, so they all share one length; any
    // added elements start at 0.
    record.burnPoints = static_cast<uint32_t>(record.burnDistance.size());
    for (const RocketVariables::Series& series : RocketVariables::burnSeries())
        (record.*series.values).resize(record.burnPoints, 0.0);
    record.isGrain = true;
    out.value = GrainSelection::Critical;
    // With L09 raised, the result is Critical and the reference area stays the initial area,
    // whatever OPT_AREA asks.
    if (flagRaised(flagsL, code::L09))
        return out;
    record.combustionArea = grainReferenceArea(OPT_AREA, initial, record.burnDistance, record.burnArea);
    out.value = GrainSelection::Loaded;
    return out;
}

std::function<bool(ODE&)> optimisationMember(OptimisationMember member, std::shared_ptr<SizingVerdict> verdict)
{
    // Defaults to the performance sizing, so Performance needs no assignment in the switch.
    SizingVerdict (ODE::*sizing)() = &ODE::sizeForPerformance;
    switch (member) {
    case OptimisationMember::Pressure: sizing = &ODE::sizeForPressure; break;
    case OptimisationMember::BurnTime: sizing = &ODE::sizeForBurnTime; break;
    case OptimisationMember::Performance: break;
    }
    return [sizing, verdict](ODE& ode) {
        SizingVerdict v = (ode.*sizing)();
        // Whether the verdict is met is read before the verdict is moved out into the shared one,
        // which the caller reads after the run; with no shared verdict, only the boolean comes
        // back.
        const bool met = v.met();
        if (verdict)
            *verdict = std::move(v);
        return met;
    };
}
