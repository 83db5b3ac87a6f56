// What a user waits for, on the starting data set the build makes (bench/starting_data.h),
// with a potassium nitrate / sucrose propellant of 241 candidate species:
//   - choosing the propellant in the calculation tab and in the nozzle optimisation panel;
//   - "Display C*" in the propellant tab (100 chamber pressures), the real tab's click;
//   - loading a stored propellant in the propellant tab, the real tab with its selection
//     dialog answered: one that changes nothing in the databases, and loads that change
//     the selection each time (the two propellants alternate);
//   - the grain run of that propellant as the calculation tab starts it.
// The tabs run on the offscreen platform.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "bench/starting_data.h"
#include "bench/widget_bench.h"
#include "calculations/calculation_model.h"
#include "core/flags.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/rocket_variables.h"
#include "engine/threader.h"
#include "grain/grain_store.h"
#include "nozzle/optimisation.h"
#include "propellant/ui/prop_tab.h"

namespace {

using widget_bench::ensureApplication;
using widget_bench::startingData;

void BM_SelectPropellantInCalculationTab(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    starting_data::Set* data = startingData(state);
    if (!data)
        return;
    calc::CalculationModel model(nullptr, defaultProviders());
    for (auto _ : state) {
        const ViewMessages boxes = model.selectPropellant(starting_data::knsu, false);
        benchmark::DoNotOptimize(boxes.size());
    }
    if (flagsL.load() != 0 || !model.mixture || model.mixture->nSpecies != data->candidates)
        state.SkipWithError("propellant not loaded");
    else
        state.counters["species"] = model.mixture->nSpecies;
    flagsL = 0;
    setEngineMessageHandler({});
}
BENCHMARK(BM_SelectPropellantInCalculationTab)->Unit(benchmark::kMillisecond);

void BM_SelectPropellantInOptimisationPanel(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    if (!startingData(state))
        return;
    PropellantSelection selection;
    for (auto _ : state) {
        selection = selectOptimisationPropellant(starting_data::knsu);
        benchmark::DoNotOptimize(selection.mixture.get());
    }
    if (selection.critical)
        state.SkipWithError("propellant not loaded");
    flagsL = 0;
    setEngineMessageHandler({});
}
BENCHMARK(BM_SelectPropellantInOptimisationPanel)->Unit(benchmark::kMillisecond);

// The propellant tab showing the propellant's two reactant rows, 65 and 35.
void showPropellant(PropTab& tab, const starting_data::Set& data)
{
    tab.findChild<QLineEdit*>("line_Name")->setText(starting_data::knsu);
    tab.removeAllReactants();
    for (const std::string& reactant : data.reactants())
        tab.add_reactant(QString::fromStdString(reactant));
    tab.relativeMassField(0)->setText("65");
    tab.relativeMassField(1)->setText("35");
}

void BM_DisplayCStarClick(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    starting_data::Set* data = startingData(state);
    if (!data)
        return;
    ensureApplication();
    PropTab tab;
    tab.resize(1200, 800);
    showPropellant(tab, *data);
    QPushButton* display = tab.findChild<QPushButton*>("but_display");
    QCustomPlot* plot = tab.findChild<QCustomPlot*>("Graph");
    for (auto _ : state) {
        emit display->released();
        state.PauseTiming();
        const bool drawn = plot->graphCount() == 1;
        tab.clear_graph();
        state.ResumeTiming();
        if (!drawn) {
            state.SkipWithError("no curve drawn");
            break;
        }
    }
    flagsL = 0;
    flagsSP = 0;
    setEngineMessageHandler({});
}
BENCHMARK(BM_DisplayCStarClick)->Unit(benchmark::kMillisecond);

// Answers the next selection dialog with `name`, as soon as it is open.
void pickWhenAsked(const QString& name)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
            r->setChecked(r->text() == name);
        emit dialog->findChild<QPushButton*>("but_select")->released();
    });
    poll->start(0);
}

// One load through the tab's button, as the user loads.
bool load(PropTab& tab, const char* name)
{
    pickWhenAsked(name);
    emit tab.findChild<QPushButton*>("but_Load")->released();
    return tab.findChild<QLineEdit*>("line_Name")->text() == name;
}

// 0: the stored selection is already the databases' (nothing changes, nothing is
// written); 1: the LOX/LH2 example and the nitrate/sucrose propellant alternate, so that
// every load marks species and reactions anew and writes the databases.
void BM_LoadPropellant(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    if (!startingData(state))
        return;
    ensureApplication();
    PropTab tab;
    const bool alternate = state.range(0) == 1;
    if (!load(tab, starting_data::knsu)) {
        state.SkipWithError("not loaded");
        return;
    }
    bool knsuNext = false;
    for (auto _ : state) {
        const char* name = alternate && !knsuNext ? starting_data::loxLh2 : starting_data::knsu;
        knsuNext = !knsuNext;
        if (!load(tab, name)) {
            state.SkipWithError("not loaded");
            break;
        }
    }
    // Leaves the databases as the other benchmarks found them.
    load(tab, starting_data::knsu);
    flagsF = 0;
    setEngineMessageHandler({});
}
BENCHMARK(BM_LoadPropellant)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GrainRunOfStartingDataPropellant(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    if (!startingData(state))
        return;
    calc::CalculationModel model(nullptr, defaultProviders());
    showViewMessages(nullptr, model.selectPropellant(starting_data::knsu, false));
    if (!model.selectNozzle(starting_data::conical).loaded || !model.selectGrain(starting_data::tube).value) {
        state.SkipWithError("nozzle or grain not loaded");
        return;
    }
    calc::TabForm form;
    form.name = "Bench";
    form.propellantIndex = 0;
    form.propellant = starting_data::knsu;
    form.nozzleIndex = 1;
    form.nozzle = starting_data::conical;
    form.grainMode = true;
    form.grainIndex = 1;
    form.grain = starting_data::tube;
    form.wallTemperature = "300";
    form.ambient = "0.1";
    form.frozenPosition = "0";
    std::shared_ptr<RocketVariables> last;
    for (auto _ : state) {
        std::optional<calc::PreparedRun> prepared = model.prepareRun(form, calc::FormActions{}).run;
        if (!prepared) {
            state.SkipWithError("run refused");
            return;
        }
        prepared->worker->runCalculations();
        last = prepared->record;
        benchmark::DoNotOptimize(last->burnThrust.back());
    }
    if (!last || !(last->burnTimes.back() > 0.0)) {
        state.SkipWithError("no burn computed");
        return;
    }
    calc::computeSummary(*last, last->ambientPressure);
    state.counters["species"] = model.mixture->nSpecies;
    state.counters["burn_time_s"] = last->burnTime;
    state.counters["mean_Isp_m_s"] = last->specificImpulse;
    flagsL = 0;
    setEngineMessageHandler({});
}
BENCHMARK(BM_GrainRunOfStartingDataPropellant)->Unit(benchmark::kMillisecond);

// Choosing the propellant while its data files are dated a day ahead, as files copied with
// their dates from a computer whose clock is ahead are: each change is judged by its bytes
// once, then by the files' stamps. Their times are set, then left to settle as the set's
// own files are; they are put back afterwards.
void BM_SelectPropellantDatedAhead(benchmark::State& state)
{
    setEngineMessageHandler([](const EngineMessage&) {});
    if (!startingData(state))
        return;
    namespace fs = std::filesystem;
    const std::vector<std::string> files = {SPECIES, REACTANTS, KINETICS, PROPELLANT};
    std::vector<fs::file_time_type> kept;
    for (const std::string& f : files) {
        kept.push_back(fs::last_write_time(f));
        fs::last_write_time(f, fs::file_time_type::clock::now() + std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    calc::CalculationModel model(nullptr, defaultProviders());
    for (auto _ : state) {
        const ViewMessages boxes = model.selectPropellant(starting_data::knsu, false);
        benchmark::DoNotOptimize(boxes.size());
    }
    if (flagsL.load() != 0 || !model.mixture)
        state.SkipWithError("propellant not loaded");
    for (std::size_t k = 0; k < files.size(); ++k)
        fs::last_write_time(files[k], kept[k]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    flagsL = 0;
    setEngineMessageHandler({});
}
BENCHMARK(BM_SelectPropellantDatedAhead)->Unit(benchmark::kMillisecond);

// Saving a grain into the set's Grains.json, as the grain tab's save does (each under a
// name of its own): the file's lock, its look at the disk, the write.
void BM_SaveGrain(benchmark::State& state)
{
    if (!startingData(state))
        return;
    grain::GrainEntry entry;
    entry.points = 100;
    entry.parameters = {50.0, 20.0, 100.0, 1};
    static int k = 0; // every name new, across the runs the benchmark makes
    for (auto _ : state) {
        const Reported<grain::SaveOutcome> saved
                = grain::saveGrainEntry(nullptr, "Bench_" + std::to_string(k++), entry);
        if (saved.value != grain::SaveOutcome::Saved) {
            state.SkipWithError("grain not saved");
            break;
        }
    }
    refreshFlag = 0;
}
BENCHMARK(BM_SaveGrain)->Unit(benchmark::kMillisecond);

} // namespace
