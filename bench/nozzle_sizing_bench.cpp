// Speed of the nozzle optimisation panel's run, as its worker runs it: the sizing for a
// target on the potassium nitrate / sucrose tube of bench/knsu_grain_run.h, and the
// grain run that judges the sized nozzle. Argument: the target (0 chamber pressure of
// 3 MPa, 1 thrust between 1 and 8 MPa, 2 combustion time of 3 s, 3 total impulse between
// 1 and 8 MPa).
#include <benchmark/benchmark.h>

#include "bench/large_propellants.h"
#include "bench/panel_run.h"
#include "core/json_file.h"
#include "databases/compatible_lists.h"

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
BENCHMARK(BM_PanelRun)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The worst total-impulse maximisation the panel meets: the published five-interval law of
// this propellant (R. Nakka, up to 11.2 MPa) on the six-pointed star of
// bench/burn_time_target_bench.cpp, 1 to 11 MPa. The optimum's motor leaves the law (the
// star's area rises past its reference area), so the search runs again on lower "Max Pc"
// until its motor stays inside. Argument: the upper limit ("Max Pc") in MPa.
bool storeFiveIntervalStar()
{
    return panel_run::storeKnsuStar("Five intervals",
                                    {{0.103, 0.779, 10.708, 0.625},
                                     {0.779, 2.572, 8.763, -0.314},
                                     {2.572, 5.930, 7.852, -0.013},
                                     {5.930, 8.502, 3.907, 0.535},
                                     {8.502, 11.20, 9.653, 0.064}});
}

void BM_TotalImpulseLeavingTheLaw(benchmark::State& state)
{
    panel_run::PanelRun run("Five intervals", "Star", panel_run::starCone(), storeFiveIntervalStar);
    OptimisationForm form;
    form.propellantIndex = 0;
    form.propellant = "Five intervals";
    form.grainIndex = 1;
    form.ambient = "1";
    form.ambientUnit = 1;
    form.target = optTarget::TotalImpulse;
    form.minPressure = "1";
    form.maxPressure = QString::number(state.range(0));
    form.minPressureUnit = form.maxPressureUnit = 0; // MPa
    form.minThroatRadius = "1";
    form.minAreaRatio = "1.2";
    run.time(state, form);
}
BENCHMARK(BM_TotalImpulseLeavingTheLaw)->Arg(8)->Arg(11)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// The same maximisations on a propellant of about 250 products: potassium nitrate /
// sucrose 65/35 with every product of the public NASA Glenn thermodynamic file made of
// K, N, O, C and H selected, as the propellant tab's "select every compatible product"
// makes it (bench/large_propellants.h), beside the 25 products of the small one.
int& largeProductCount()
{
    static int count = 0;
    return count;
}

bool storeLargeFiveIntervalStar()
{
    if (!storeFiveIntervalStar())
        return false;
    // The species the small propellant's data folder holds, and every species of the
    // whole file beside them.
    JsonReadResult stored = readJsonFile(SPECIES);
    if (stored.status != JsonReadStatus::Ok)
        return false;
    nlohmann::json species = stored.document;
    for (const auto& [name, entry] : large_propellants::thermoFile().species.items())
        if (!species.contains(name))
            species[name] = entry;
    JsonReadResult propellants = readJsonFile(PROPELLANT);
    if (propellants.status != JsonReadStatus::Ok)
        return false;
    nlohmann::json doc = propellants.document;
    const std::vector<std::string> products = collectCompatibleSpecies({"K", "N", "O", "C", "H", "E"}, species);
    largeProductCount() = static_cast<int>(products.size());
    doc["Five intervals"]["Species"] = products;
    return writeJsonFile(SPECIES, species) && writeJsonFile(PROPELLANT, doc);
}

// Argument: the target (1 thrust, 3 total impulse) times 100 plus "Max Pc" in MPa; range
// 1 to 11 and 1 to 20 MPa, 1 atm, the six-pointed star.
void BM_MaximisationLargePropellant(benchmark::State& state)
{
    const bool large = state.range(1) != 0;
    panel_run::PanelRun run("Five intervals", "Star", panel_run::starCone(),
                            large ? storeLargeFiveIntervalStar : storeFiveIntervalStar);
    OptimisationForm form;
    form.propellantIndex = 0;
    form.propellant = "Five intervals";
    form.grainIndex = 1;
    form.ambient = "1";
    form.ambientUnit = 1;
    form.target = static_cast<int>(state.range(0) / 100);
    form.minPressure = "1";
    form.maxPressure = QString::number(state.range(0) % 100);
    form.minPressureUnit = form.maxPressureUnit = 0; // MPa
    form.minThroatRadius = "1";
    form.minAreaRatio = "1.2";
    run.time(state, form);
    state.counters["products"] = large ? largeProductCount() : static_cast<int>(knsu_grain::products.size());
}
// Arguments: target and Max Pc (above), then 0 for the 25 products, 1 for every product.
BENCHMARK(BM_MaximisationLargePropellant)
        ->Args({311, 0})
        ->Args({311, 1})
        ->Args({320, 1})
        ->Args({111, 1})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(1);

} // namespace
