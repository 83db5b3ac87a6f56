#pragma once
// The optimisation panel's run as its worker runs it, shared by the panel benchmarks: the
// run data of bench/knsu_grain_run.h (plus what a benchmark stores over it), a propellant
// and a grain chosen as the panel chooses them, a conical nozzle made current, and the
// start read from a form before each sizing and its motor's verdict.
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/knsu_grain_run.h"
#include "engine/engine_messages.h"
#include "engine/ode.h"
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

} // namespace panel_run
