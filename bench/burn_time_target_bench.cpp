// Speed of the optimisation panel's combustion-time target on a stepped burn law: the
// potassium nitrate / sucrose of bench/knsu_grain_run.h with a law whose rate steps down
// at 2.2 MPa and up at 4.8 MPa, a six-pointed star of 100 burn-back points (84 mm case,
// 44 and 20 mm across its points and inner vertices, 180 mm long, burning on its port),
// a cone of 80 mm entrance, 1 atm, the exit adapted. Argument: the target in ms; 1800,
// 2000, 2480 and 2600 are met (2480 by three throats), 4000 is refused (no throat burns
// that long). The worker's member as the panel runs it, search and motor's verdict.
#include <benchmark/benchmark.h>

#include "bench/panel_run.h"

namespace {

bool storeStepDownStar()
{
    return panel_run::storeKnsuStar("Step down", {{0.1, 2.2, 9.5, 0.3}, {2.2, 4.8, 6.8, 0.3}, {4.8, 200.0, 10.4, 0.3}});
}

void BM_BurnTimeTarget(benchmark::State& state)
{
    panel_run::PanelRun run("Step down", "Star", panel_run::starCone(), storeStepDownStar);
    OptimisationForm form;
    form.propellantIndex = 0;
    form.propellant = "Step down";
    form.grainIndex = 1;
    form.ambient = "1";
    form.ambientUnit = 1;
    form.target = optTarget::CombustionTime;
    form.targetValue = QString::number(state.range(0));
    form.targetUnit = 1; // ms
    form.adaptExit = true;
    run.time(state, form);
}
BENCHMARK(BM_BurnTimeTarget)->Arg(1800)->Arg(2000)->Arg(2480)->Arg(2600)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
