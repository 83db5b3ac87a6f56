// Speed of the nozzle optimisation panel's run, as its worker runs it: the sizing for a
// target on the potassium nitrate / sucrose tube of bench/knsu_grain_run.h, and the
// grain run that judges the sized nozzle. Argument: the target (0 chamber pressure of
// 3 MPa, 1 thrust between 1 and 8 MPa, 2 combustion time of 3 s).
#include <benchmark/benchmark.h>

#include "bench/panel_run.h"

namespace {

void BM_PanelRun(benchmark::State& state)
{
    // The panel's nozzle: a cone of 40 mm entrance, 9 mm throat, 25.5 mm exit.
    ConicalForm cone;
    cone.points = "100";
    cone.entrance = "40";
    cone.throat = "9";
    cone.exit = "25.5";
    cone.convergentAngle = "30";
    cone.divergentAngle = "15";
    panel_run::PanelRun run("KNSU", "Tube", cone);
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
    run.time(state, form);
}
BENCHMARK(BM_PanelRun)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
