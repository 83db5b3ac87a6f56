#pragma once
// The optimisation panel's run as its worker runs it, shared by the panel benchmarks: the
// run data of bench/knsu_grain_run.h (plus what a benchmark stores over it), a propellant
// and a grain chosen as the panel chooses them, a conical nozzle made current, and the
// start read from a form before each sizing and its motor's verdict.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/knsu_grain_run.h"
#include "bench/star_cone.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/ode.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_model.h"
#include "nozzle/optimisation.h"

namespace panel_run {

class PanelRun {
public:
    // `storeMore` writes over the run data what the benchmark needs (true when written).
    PanelRun(
            const std::string& propellant, const std::string& grain, const ConicalForm& cone,
            const std::function<bool()>& storeMore = [] { return true; })
        : propellant_(propellant)
    {
        setEngineMessageHandler([](const EngineMessage&) {});
        if (!knsu_grain::storeRunData(dir_.path()) || !storeMore()) {
            error_ = "run data not stored";
            return;
        }
        mixture_ = selectOptimisationPropellant(propellant).mixture;
        if (!mixture_ || selectOptimisationGrain(grain, grain_).value != GrainSelection::Loaded) {
            error_ = "propellant or grain not loaded";
            return;
        }
        NozzleModel nozzle;
        if (!nozzle.computeConical(cone, 0).accepted())
            error_ = "nozzle refused";
    }

    ~PanelRun()
    {
        for (std::string* path : {&appDirectory, &SPECIES, &REACTANTS, &KINETICS, &PROPELLANT, &GRAIN, &NOZZLE})
            path->clear();
        currentNozzle = CurrentNozzle{};
        setEngineMessageHandler({});
    }

    // Times the panel's run of `form` (propellant and grain of this run) over the state's
    // iterations; the counter "met" is 1 when the last run met its target.
    void time(benchmark::State& state, const OptimisationForm& form)
    {
        if (!error_.empty()) {
            state.SkipWithError(error_.c_str());
            return;
        }
        OptimisationSteps steps;
        const std::string name = propellant_;
        steps.loadBurnLaw = [name](RocketVariables& r, ViewMessages* refusals) {
            return optimisationProviders().burnLaw(name, r.propellantDensity, r.vieilleLimits, r.vieilleA, r.vieilleN,
                                                   refusals);
        };
        steps.rebuildNozzle = [] { return true; };
        bool met = false;
        for (auto _ : state) {
            auto record = std::make_shared<RocketVariables>(grain_);
            const OptimisationStart start = prepareOptimisation(form, steps, currentNozzle, *record);
            if (!start.started()) {
                state.SkipWithError("start refused");
                break;
            }
            ODE ode(mixture_, record, false, false);
            met = optimisationMember(start.member)(ode);
            benchmark::DoNotOptimize(record->throatArea);
        }
        state.counters["met"] = met ? 1 : 0;
    }

private:
    QTemporaryDir dir_;
    std::string propellant_;
    std::shared_ptr<Mixture> mixture_;
    RocketVariables grain_;
    std::string error_;
};

// Stores the potassium nitrate / sucrose of bench/knsu_grain_run.h under `name` with the
// burn law `intervals`, and as grain "Star" a six-pointed star of 100 burn-back points
// (84 mm case, 44 and 20 mm across its points and inner vertices, 180 mm long).
inline bool storeKnsuStar(const std::string& name, const std::vector<VielleInterval>& intervals)
{
    PropellantEntry knsu;
    knsu.composition = {{"KNO3(a)", 65.0}, {"C12H22O11(cr)", 35.0}};
    knsu.elements = {"K", "N", "O", "C", "H", "E"};
    knsu.species = knsu_grain::products;
    SolidPropellantData solid = knsu_grain::burnLaw();
    solid.intervals = intervals;
    knsu.solid = solid;
    const nlohmann::json star = {{"Comb_type", 1},
                                 {"Geo_type", 2},
                                 {"Parameters", {84.0, 44.0, 20.0, 180.0, 1, 6}},
                                 {"Points", 100},
                                 {"Units", 0}};
    return writeJsonFile(PROPELLANT, nlohmann::json{{name, toJson(knsu)}})
            && writeJsonFile(GRAIN, nlohmann::json{{"Star", star}});
}

} // namespace panel_run
