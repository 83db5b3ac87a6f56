#pragma once
// The state of the calculation tab without its widgets: the results list (finished runs,
// the run in progress, the record being edited last), the propellant's mixture, the
// uniform reactant temperature, what each input choice writes into the record being
// edited, the checks of a run start and of a configuration save in their order with
// their messages, the run member for the chosen model, and the judgement of a finished
// run. Refusals come back to the view as boxes to show (core/view_message.h); only the
// questions asked in the middle of an operation (the single-temperature warnings, the
// overwrite question of a save) go through the message seam from here.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>

#include "calculations/calculation_providers.h"
#include "calculations/performance_summary.h"
#include "core/flags.h"
#include "core/message_texts.h"
#include "core/number_text.h"
#include "core/view_message.h"
#include "engine/flow/rocket_variables.h"

class Mixture;
class QObject;
class QThread;
class Threader;

namespace calc {

struct Configuration;

// The form as the user left it: the texts of the fields and the choices of the lists,
// boxes and buttons.
struct TabForm {
    QString name;
    bool autosave = false;
    int propellantIndex = -1;
    QString propellant;
    int nozzleIndex = -1;
    QString nozzle;
    bool grainMode = false;
    int grainIndex = -1;
    QString grain;
    QString pressure;
    int pressureUnit = 0;
    bool ode = true;
    bool frozen = false;
    QString frozenPosition; // the frozen point's x in the unit of the length combo
    int lengthUnit = 0; // 0 mm, 1 cm, 2 dm, 3 m
    bool fac = false;
    QString chamberArea;
    int areaUnit = 0;
    bool transport = true;
    bool heatWall = false;
    QString wallTemperature;
    QString ambient;
    int ambientUnit = 0;
    bool homTChecked = false;
    QString homT;
};

// Whether the form offers the frozen point (the rule of its widgets' enabling: the
// equilibrium model with "Frozen at" ticked), the only case in which its position is read.
bool frozenPointOffered(const TabForm& form);

// The form as a run start takes it, read once: the names as the record keeps them, the
// choices, and each number field read.
struct RunRequest {
    std::string name; // as typed; made unique among the finished runs
    bool autosave = false;
    int propellantIndex = -1;
    std::string propellant;
    int nozzleIndex = -1;
    std::string nozzle;
    bool grainMode = false;
    int grainIndex = -1;
    std::string grain;
    bool pressureGiven = false; // the pressure field holds text
    TypedNumber pressure; // chamber pressure, in the pressure combo's unit
    bool uniformTemperature = false; // "homT" ticked
    std::optional<double> homT; // [K]
    TypedNumber ambient; // in the ambient combo's unit
    std::optional<double> wallTemperature; // [K]
    bool fac = false;
    TypedNumber chamberArea; // in the area combo's unit
    bool frozenPoint = false; // the form offers the frozen point (frozenPointOffered)
    TypedNumber frozenPosition; // in the length combo's unit
    bool transport = true;
    bool heatWall = false;
    bool ode = true;
};
RunRequest readRunRequest(const TabForm& form);

// The tab's own operation a run start needs on the way: the autosave. The values of the
// fields come in the TabForm and flow one way.
struct FormActions {
    std::function<bool()> save; // the configuration save (autosave before a run)
};

// What a check hands back for the form to show besides its boxes: the pressure field
// emptied after its refusal, the frozen point moved onto the station it was placed on.
struct FormEcho {
    bool clearPressure = false;
    std::optional<uint32_t> frozenStation;
};

// Solver member of a run, by model, combustor and pressure or grain mode.
enum class RunMember { OdeIac, OdeIacGrain, OdeFac, OdkIac, Unsupported };
struct RunMemberChoice {
    RunMember member;
    QString message; // the refusal of an unsupported combination
};
RunMemberChoice chooseRunMember(bool ode, bool infiniteArea, bool grainRun);

// How a finished run is taken back.
enum class RunOutcome { CriticalError, NotConverged, Aborted, Succeeded };
struct RunReport {
    bool result = true; // what the worker reported (false: no usable result)
    bool abortRequested = false;
    bool unitRaised = false; // U raised during the run
    uint32_t newLoadCodes = 0; // L codes the run raised itself
    uint32_t kineticCodes = 0; // flagsODK at the end
    uint32_t speciesCodes = 0; // flagsSP at the end
    uint32_t flowCodes = 0; // flagsODE at the end
};
RunOutcome judgeRun(const RunReport& report);

// What the tab tells when a run comes back: the boxes (a failure's critical box, a child of
// the tab with the program's title and icon), then the status bar's text for `statusTime`
// ms. Every outcome also pops up the lists of raised codes.
struct RunFinishNotice {
    ViewMessages messages;
    QString status;
    int statusTime = 10000; // [ms]
};
// `explanation`: what failed and what to do, the informative text of a failure's box.
RunFinishNotice runFinishNotice(RunOutcome outcome, const QString& explanation = QString());

// A run checked and built, not yet started. Made and destroyed where the worker's type
// is known, so that a view can hold one without the engine's headers.
struct PreparedRun {
    PreparedRun();
    PreparedRun(PreparedRun&&) noexcept;
    PreparedRun& operator=(PreparedRun&&) noexcept;
    ~PreparedRun();
    std::unique_ptr<Threader> worker;
    std::shared_ptr<RocketVariables> record;
    std::shared_ptr<Mixture> mixture; // the run's own copy, read back when it has failed
    RunMember member = RunMember::OdeIac;
};

// Result of an input choice that loads a nozzle into the record being edited.
struct NozzleSelection {
    bool loaded = false;
    uint32_t throatIndex = 0; // the station nearest to x = 0
    uint32_t stationCount = 0;
    double entranceArea = 0.0; // [m^2]
    ViewMessages messages; // the nozzle loader's boxes, for the view to show
};

// The run start: the run when every check passed, else the refusal to show.
struct RunStart {
    std::optional<PreparedRun> run;
    ViewMessages messages;
    FormEcho echo;
    // The propellant was loaded again (its files changed since it was chosen).
    bool propellantReloaded = false;
    // The nozzle was read again: the nozzle tab's "Current", or a stored nozzle whose file
    // changed since it was chosen (its boxes are among `messages`). The form's frozen
    // point then spans its stations.
    std::optional<NozzleSelection> nozzleReread;
    // The grain was read again, as the nozzle.
    bool grainReread = false;
    // Something was loaded again: the flag menus are to list what the loads raised.
    bool reloaded() const { return propellantReloaded || nozzleReread || grainReread; }
    // The status bar's text once the start is over without a run.
    QString refusedStatus() const;
};

// The configuration save: true when written or when the user declined to overwrite.
struct SaveOutcome {
    bool saved = false;
    ViewMessages messages; // the refusal, the failed write or "Successful save"
    FormEcho echo;
};

class CalculationModel {
public:
    explicit CalculationModel(QObject* messageParent, CalculationProviders providers = defaultProviders());
    ~CalculationModel();

    // Finished runs in run order, then (while a run is going) the running run's record,
    // then the record being edited. Never empty.
    std::vector<std::shared_ptr<RocketVariables>> results;
    std::shared_ptr<Mixture> mixture; // the chosen propellant's; null until one is chosen
    double homT = 0.0; // last accepted uniform reactant temperature [K]; 0 until then
    bool warnSingleDefined = true;
    bool running = false;
    uint16_t pendingAbortTimers = 0;

    RocketVariables& edited() { return *results.back(); }
    // The finished runs: every record but the one being edited and the one running.
    std::size_t finishedCount() const;
    std::vector<std::shared_ptr<RocketVariables>> finishedRuns() const;
    // The record the worker is filling, null outside a run.
    const std::shared_ptr<RocketVariables>& runRecord() const { return runRecord_; }
    // The record at `index` of the results list, or null.
    std::shared_ptr<RocketVariables> recordAt(int index) const;
    // Finished run `index`, or null.
    std::shared_ptr<RocketVariables> finishedRun(int index) const;
    // The records a plot selector entry (plot-view numbering) draws: every finished run of
    // its kind for a "Plot all" entry, else the record at the entry's position, unless a
    // worker is filling it.
    std::vector<std::shared_ptr<RocketVariables>> recordsToDraw(int selector) const;

    // Input choices (the record being edited and the mixture). Each hands back the
    // loader's boxes for the view to show once the call returns.
    // Loads the propellant; applies the uniform temperature when it is on and set. The
    // single-temperature warnings of that are asked during the call, so before the view
    // shows the returned boxes: the tab passes false and reapplies after showing them.
    ViewMessages selectPropellant(const std::string& name, bool uniformTemperatureOn);
    // The accepted uniform temperature applied again to a newly loaded mixture (nothing
    // while it is 0), with the single-temperature warnings in 6 digits.
    void reapplyUniformTemperature();
    NozzleSelection selectNozzle(const std::string& name);
    // False when the grain could not be loaded.
    Reported<bool> selectGrain(const std::string& name);
    // Chamber pressure text in the unit of the pressure combo into the record being
    // edited; false with its refusal (`echo.clearPressure` says whether the field is
    // to be emptied).
    struct PressureChoice {
        bool accepted = false;
        ViewMessages messages;
        FormEcho echo;
    };
    PressureChoice selectChamberPressure(const QString& text, int unitIndex);
    // Uniform reactant temperature: applied to the mixture with the single-temperature
    // warnings; false with "Invalid homogeneous temperature" (homT is kept).
    Reported<bool> applyUniformTemperature(const QString& text);
    // The frozen point typed in the length unit, placed on the nearest station of the
    // nozzle being edited; nullopt with "Invalid position" when it is no number, or
    // without a box when no nozzle is loaded.
    Reported<std::optional<uint32_t>> placeFrozenPoint(const QString& text, int lengthUnit) const;
    // The reactants back at their own temperatures: the propellant is built again (with
    // the loader's boxes handed back).
    ViewMessages restoreReactantTemperatures(const std::string& propellant);

    // Run start: the checks in order with their refusals (for a grain run the burn-law
    // loader's box is the refusal), then the run's own copies of the record and the
    // mixture, the solver and its worker. A run never uses data older than its files: a
    // propellant whose files changed since it was chosen is loaded again, and so is a
    // stored nozzle or grain whose file changed, one whose last load failed (a damaged
    // file, an entry gone: named at every start, whatever codes were cleared meanwhile),
    // and "Current" (the item another tab shows now) is always read again, each as the
    // user's choice would load it (its loader's boxes come before any refusal, and one
    // that refuses with a box that says why ends the start without a box of its own). The
    // lists keep their choice.
    RunStart prepareRun(const TabForm& form, const FormActions& actions);
    // Puts the run's record before the record being edited, notes the codes raised so
    // far and starts the worker; `onFinished` runs in the context's thread.
    QThread* startRun(PreparedRun run, QObject* context, std::function<void(bool)> onFinished);
    // The tab is closing: a run still going is asked to stop (the kinetic and grain runs
    // notice), its thread quit and joined; its completion is not delivered.
    void stopRunOnClose();
    // The run came back: judged by the codes it raised itself, then, when they allow a
    // result, by its figures after its summary (judgeRunFigures; a fault raises its code
    // and makes the run a critical error). A run that is not kept leaves the results list;
    // a failed one always carries a critical code (ODE05, or ODE07 for a grain run whose
    // points found no balanced pressure, when the solver named none). `runIndex` is its
    // position among the finished runs.
    struct Completion {
        RunOutcome outcome = RunOutcome::Succeeded;
        std::size_t runIndex = 0;
        // A critical or non-converged run: what failed and what to do (the informative
        // text of its box).
        QString explanation;
        // The codes the run raised itself, for the pop-up lists: those of its flow,
        // species, kinetic and burn-law words, and the load and unit codes raised by the
        // run rather than by choices made meanwhile. Codes left from earlier actions (a
        // file code of a list read, say) are not among them.
        FlagSet raised;
    };
    Completion finishRun(bool result);

    // The codes the last input choice raised (propellant, nozzle, grain or the reactants'
    // own temperatures), counted after the load codes it clears: what the choice's
    // pop-up lists.
    const FlagSet& lastChoiceCodes() const { return lastChoiceCodes_; }

    // Configuration save: the checks in order with their refusals, then the file.
    SaveOutcome saveConfiguration(const TabForm& form);

    // Forgets the finished runs (a running run stays until it reports) and starts a new
    // record being edited.
    void clearResults();

private:
    // The steps of a run start, in their order. Each `take` step judges its part of the
    // form (the propellant, nozzle or grain read again where its file changed) and writes
    // what it accepted into the record being edited and returns true, or puts its refusal
    // into `start` (no box where a callee has shown its own) and returns false.
    bool nameRun(const RunRequest& request, const FormActions& actions, RunStart& start);
    bool takePropellant(const RunRequest& request, RunStart& start);
    bool takeNozzle(const RunRequest& request, RunStart& start);
    bool takeGrain(const RunRequest& request, RunStart& start);
    bool takeChamberPressure(const RunRequest& request, RunStart& start);
    bool takeUniformTemperature(const RunRequest& request, RunStart& start);
    bool takeAmbientAndWall(const RunRequest& request, RunStart& start);
    bool takeCombustor(const RunRequest& request, RunStart& start);
    bool takeFrozenPoint(const RunRequest& request, RunStart& start);
    // The checks of a configuration save, in their order, filling the entry to store:
    // the choices (name, propellant, nozzle, grain or pressure, model, frozen point),
    // then the numbers. False with the refusal in `out`.
    bool checkStoredChoices(const RunRequest& request, Configuration& c, SaveOutcome& out);
    bool checkStoredNumbers(const RunRequest& request, Configuration& c, SaveOutcome& out);
    // The run's own copies of the record and the mixture, the solver and its worker.
    PreparedRun buildRun(RunMember member, bool frozenFlow) const;
    // The input choices on a number already read (the public ones read the text first).
    PressureChoice selectChamberPressure(bool given, const TypedNumber& typed);
    Reported<bool> applyUniformTemperature(std::optional<double> typed);
    Reported<std::optional<uint32_t>> placeFrozenPoint(const TypedNumber& typed) const;

    void singleDefinedWarnings(int digits);
    // Notes the L codes an input choice raised while a run is going (they are not the run's).
    void noteSelectionCodes(const FlagSet& before);
    QObject* parent_;
    CalculationProviders providers_;
    std::shared_ptr<RocketVariables> runRecord_;
    std::shared_ptr<Mixture> runMixture_;
    QPointer<QThread> runThread_;
    MixtureSources mixtureSources_; // what the mixture was built from
    std::uint64_t nozzleSource_ = 0; // the nozzles file's version the nozzle was loaded from
    std::uint64_t grainSource_ = 0; // the grains file's version the grain was loaded from
    // The item each last choice loaded into the record being edited; empty when that load
    // failed (the record then holds no stations, curve or mixture to run on). A run start
    // loads a chosen item again unless it is the one loaded, so that an item no readable
    // file holds is named at every start, also after the codes were cleared.
    std::optional<std::string> loadedPropellant_;
    std::optional<std::string> loadedNozzle_;
    std::optional<std::string> loadedGrain_;
    uint32_t loadCodesAtStart_ = 0;
    FlagSet lastChoiceCodes_;
    uint32_t loadCodesBySelections_ = 0; // L codes the input choices raised during the run
    bool unitAtStart_ = false;
};

} // namespace calc
