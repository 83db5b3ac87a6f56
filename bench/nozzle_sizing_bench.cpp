// Speed of the nozzle optimisation panel's run, as its worker runs it: the sizing for a
// target on the potassium nitrate / sucrose tube of bench/knsu_grain_run.h, and the
// grain run that judges the sized nozzle. Argument: the target (0 chamber pressure of
// 3 MPa, 1 thrust between 1 and 8 MPa, 2 combustion time of 3 s).
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/knsu_grain_run.h"
#include "engine/engine_messages.h"
#include "engine/ode.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/optimisation.h"

namespace {

void BM_PanelRun(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    QTemporaryDir dir;
    if (!knsu_grain::storeRunData(dir.path())) {
        state.SkipWithError("run data not stored");
        return;
    }
    const std::shared_ptr<Mixture> mixture = selectOptimisationPropellant("KNSU").mixture;
    RocketVariables grain;
    if (!mixture || selectOptimisationGrain("Tube", grain).value != GrainSelection::Loaded) {
        state.SkipWithError("propellant or grain not loaded");
        return;
    }
    // The panel's nozzle: a cone of 40 mm entrance, 9 mm throat, 25.5 mm exit.
    ConicalForm cone;
    cone.points = "100";
    cone.entrance = "40";
    cone.throat = "9";
    cone.exit = "25.5";
    cone.convergentAngle = "30";
    cone.divergentAngle = "15";
    NozzleModel nozzle;
    if (!nozzle.computeConical(cone, 0).accepted()) {
        state.SkipWithError("nozzle refused");
        return;
    }
    OptimisationForm form;
    form.propellantIndex = 0;
    form.propellant = "KNSU";
    form.grainIndex = 1;
    form.ambient = "1";
    form.ambientUnit = 1;
    form.target = static_cast<int>(state.range(0));
    form.targetValue = "3"; // MPa or s
    form.targetUnit = 0;
    form.adaptExit = true;
    form.minPressure = "10";
    form.maxPressure = "80";
    form.minPressureUnit = form.maxPressureUnit = 2;
    form.minThroatRadius = "1";
    form.minAreaRatio = "1.2";
    OptimisationSteps steps;
    steps.loadBurnLaw = [](RocketVariables& r, ViewMessages* refusals) {
        return optimisationProviders().burnLaw("KNSU", r.propellantDensity, r.vieilleLimits, r.vieilleA, r.vieilleN,
                                               refusals);
    };
    steps.rebuildNozzle = [] { return true; };
    bool met = false;
    for (auto _ : state) {
        auto record = std::make_shared<RocketVariables>(grain);
        const OptimisationStart start = prepareOptimisation(form, steps, currentNozzle, *record);
        if (!start.started()) {
            state.SkipWithError("start refused");
            break;
        }
        ODE ode(mixture, record, false, false);
        met = optimisationMember(start.member)(ode);
        benchmark::DoNotOptimize(record->throatArea);
    }
    state.counters["met"] = met ? 1 : 0;
    for (std::string* path : {&appDirectory, &SPECIES, &REACTANTS, &KINETICS, &PROPELLANT, &GRAIN, &NOZZLE})
        path->clear();
    currentNozzle = CurrentNozzle{};
    setEngineMessageHandler({});
}
BENCHMARK(BM_PanelRun)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
