#include "calculations/calculation_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QThread>

#include "calculations/calculation_labels.h"
#include "calculations/calculation_options.h"
#include "calculations/configuration_store.h"
#include "calculations/run_inputs.h"
#include "calculations/run_judgement.h"
#include "core/calculation_activity.h"
#include "core/flag_codes.h"
#include "core/flags.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/physical_limits.h"
#include "core/preferences.h"
#include "core/units.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/ode.h"
#include "engine/kinetics/odk.h"
#include "engine/threader.h"
#include "nozzle/nozzle_limits.h"

namespace calc {

RunMemberChoice chooseRunMember(bool ode, bool infiniteArea, bool grainRun)
{
    if (ode) {
        if (infiniteArea)
            return {grainRun ? RunMember::OdeIacGrain : RunMember::OdeIac, {}};
        if (!grainRun)
            return {RunMember::OdeFac, {}};
        return {RunMember::Unsupported, QStringLiteral("ODE FAC with grain not yet supported")};
    }
    if (infiniteArea && !grainRun)
        return {RunMember::OdkIac, {}};
    if (infiniteArea)
        return {RunMember::Unsupported, QStringLiteral("ODK with grain not yet supported")};
    if (grainRun)
        return {RunMember::Unsupported, QStringLiteral("ODK FAC with grain not yet supported")};
    return {RunMember::Unsupported, QStringLiteral("ODK FAC not yet supported")};
}

PreparedRun::PreparedRun() = default;
PreparedRun::PreparedRun(PreparedRun&&) noexcept = default;
PreparedRun& PreparedRun::operator=(PreparedRun&&) noexcept = default;
PreparedRun::~PreparedRun() = default;

bool frozenPointOffered(const TabForm& form)
{
    OptionSwitches switches;
    switches.ode = form.ode;
    switches.frozen = form.frozen;
    return optionEnables(switches).frozenPoint;
}

namespace {

// The run raised a code of its own that makes it a critical error.
bool criticalCodeRaised(const RunReport& report)
{
    return report.unitRaised || report.newLoadCodes != 0 || (report.kineticCodes & code::criticalKineticCodes) != 0
            || (report.flowCodes & code::criticalFlowCodes) != 0;
}

} // namespace

RunOutcome judgeRun(const RunReport& report)
{
    // The user's abort comes first: whatever the run was doing when it was stopped (a
    // retry cut short, an integration ended halfway), its codes describe a run the user
    // gave up, not a failure to report.
    if (report.abortRequested)
        return RunOutcome::Aborted;
    if (criticalCodeRaised(report))
        return RunOutcome::CriticalError;
    if (report.speciesCodes & code::SP10)
        return RunOutcome::NotConverged;
    // The solver ended without a usable result and said why through no code.
    if (!report.result)
        return RunOutcome::CriticalError;
    return RunOutcome::Succeeded;
}

RunFinishNotice runFinishNotice(RunOutcome outcome, const QString& explanation)
{
    // A failure's box is the program's own (its title and icon), not a bare tab box.
    auto failure = [&explanation](const QString& text) {
        ViewMessage box;
        box.box.icon = Msg::Critical;
        box.box.text = text;
        box.box.informativeText = explanation;
        return RunFinishNotice{{box}, text::runFailedStatus};
    };
    switch (outcome) {
    case RunOutcome::CriticalError: return failure(text::criticalRun);
    case RunOutcome::NotConverged: return failure(text::notConverged);
    case RunOutcome::Aborted: return RunFinishNotice{{}, text::runAbortedStatus};
    case RunOutcome::Succeeded: break;
    }
    return RunFinishNotice{{}, text::runFinishedStatus};
}

CalculationModel::CalculationModel(QObject* messageParent, CalculationProviders providers)
    : parent_(messageParent), providers_(std::move(providers))
{
    results.push_back(std::make_shared<RocketVariables>());
}

CalculationModel::~CalculationModel()
{
    // A run whose completion never came back (the tab closed during it) stops counting.
    if (running)
        calculationFinished();
}

std::size_t CalculationModel::finishedCount() const
{
    return results.size() - 1 - (runRecord_ ? 1 : 0);
}

std::vector<std::shared_ptr<RocketVariables>> CalculationModel::finishedRuns() const
{
    return {results.begin(), results.begin() + static_cast<std::ptrdiff_t>(finishedCount())};
}

std::shared_ptr<RocketVariables> CalculationModel::recordAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= results.size())
        return nullptr;
    return results[static_cast<std::size_t>(index)];
}

std::shared_ptr<RocketVariables> CalculationModel::finishedRun(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= finishedCount())
        return nullptr;
    return results[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<RocketVariables>> CalculationModel::recordsToDraw(int selector) const
{
    std::vector<std::shared_ptr<RocketVariables>> records;
    if (selector == plotSelector::allStationary || selector == plotSelector::allTime) {
        for (const auto& r : finishedRuns())
            if (r->isGrain == (selector == plotSelector::allTime))
                records.push_back(r);
    } else if (std::shared_ptr<RocketVariables> r = recordAt(plotSelector::runOf(selector, false));
               r && r != runRecord_) {
        records.push_back(std::move(r));
    }
    return records;
}

void CalculationModel::noteSelectionCodes(const FlagSet& before)
{
    lastChoiceCodes_ = raisedSince(before);
    if (running)
        loadCodesBySelections_ |= lastChoiceCodes_.l;
}

ViewMessages CalculationModel::selectPropellant(const std::string& name, bool uniformTemperatureOn)
{
    clearFlag(flagsL, code::propellantLoadCodes);
    const FlagSet before = flagsNow();
    ViewMessages messages;
    // Taken before the load: a file that changes in between makes the next run load again.
    mixtureSources_ = providers_.propellantSources ? providers_.propellantSources() : MixtureSources{};
    if (providers_.loadPropellantMixture)
        mixture = providers_.loadPropellantMixture(name, &edited().speciesNames, &messages);
    if (!mixture)
        mixture = std::make_shared<Mixture>(); // raises L07: nothing can be computed with it
    noteSelectionCodes(before);
    if (flagRaised(flagsL, code::propellantLoadCodes))
        loadedPropellant_.reset();
    else
        loadedPropellant_ = name;
    if (uniformTemperatureOn)
        reapplyUniformTemperature();
    return messages;
}

void CalculationModel::reapplyUniformTemperature()
{
    if (homT == 0.0 || !mixture)
        return;
    singleDefinedWarnings(6);
    mixture->setReactantEnthalpy(homT);
    warnSingleDefined = true;
}

ViewMessages CalculationModel::restoreReactantTemperatures(const std::string& propellant)
{
    return selectPropellant(propellant, false);
}

NozzleSelection CalculationModel::selectNozzle(const std::string& name)
{
    NozzleSelection out;
    clearFlag(flagsL, code::L08);
    const FlagSet before = flagsNow();
    // Taken before the load, as the propellant's sources.
    nozzleSource_ = providers_.nozzleSource ? providers_.nozzleSource() : 0;
    RocketVariables& rv = edited();
    out.loaded = providers_.loadNozzle
            && providers_.loadNozzle(name, rv.x, rv.area, rv.throatDiameter, rv.throatCurvatureRadius, &out.messages);
    noteSelectionCodes(before);
    if (!out.loaded || rv.x.empty() || rv.area.size() != rv.x.size()) {
        out.loaded = false;
        // The stations of an earlier load are not this choice's: no run may use them.
        rv.x.clear();
        rv.area.clear();
        rv.stationCount = 0;
        rv.throatIndex = 0;
        loadedNozzle_.reset();
        return out;
    }
    loadedNozzle_ = name;
    rv.throatIndex = nozzle::throatStation(rv.x);
    rv.stationCount = static_cast<uint32_t>(rv.x.size());
    rv.resizeStations();
    out.throatIndex = rv.throatIndex;
    out.stationCount = rv.stationCount;
    out.entranceArea = rv.area.front();
    return out;
}

Reported<bool> CalculationModel::selectGrain(const std::string& name)
{
    Reported<bool> out;
    clearFlag(flagsL, code::L09);
    const FlagSet before = flagsNow();
    grainSource_ = providers_.grainSource ? providers_.grainSource() : 0;
    RocketVariables& rv = edited();
    // The initial burning area (the first of the curve), negative when not loaded.
    rv.combustionArea = providers_.loadGrainBurnback
            ? providers_.loadGrainBurnback(name, rv.burnDistance, rv.burnArea, &out.messages)
            : -1.0;
    noteSelectionCodes(before);
    if (rv.combustionArea < 0.0) {
        // As the nozzle's stations: an earlier curve is not this choice's.
        rv.burnDistance.clear();
        rv.burnArea.clear();
        rv.burnPoints = 0;
        loadedGrain_.reset();
        return out;
    }
    loadedGrain_ = name;
    rv.burnPoints = static_cast<uint32_t>(rv.burnDistance.size());
    for (const RocketVariables::Series& s : RocketVariables::burnSeries())
        (rv.*s.values).resize(rv.burnPoints, 0.0);
    out.value = true;
    return out;
}

CalculationModel::PressureChoice CalculationModel::selectChamberPressure(const QString& text, int unitIndex)
{
    return selectChamberPressure(!text.isEmpty(), TypedNumber{readNumber(text), unitIndex});
}

CalculationModel::PressureChoice CalculationModel::selectChamberPressure(bool given, const TypedNumber& typed)
{
    PressureChoice out;
    if (!given) {
        out.messages.push_back(tabViewMessage(Msg::Critical, text::noPressure));
        return out;
    }
    // A number that no pressure in pascals can hold (1e308 MPa) is no pressure either.
    const std::optional<double> pascals = readPressure(typed.value, typed.unit);
    if (!pascals || !std::isfinite(*pascals)) {
        out.messages.push_back(tabViewMessage(Msg::Critical, text::invalidPressure));
        out.echo.clearPressure = true;
        return out;
    }
    edited().chamberPressure = *pascals;
    out.accepted = true;
    return out;
}

void CalculationModel::singleDefinedWarnings(int digits)
{
    for (const SingleDefinedReactant& r : singleDefinedReactants(*mixture, homT)) {
        if (!warnSingleDefined)
            continue;
        MessageRequest box;
        box.icon = Msg::Warning;
        box.text = singleDefinedWarning(r, digits);
        box.checkBoxText = singleDefinedCheckBox;
        box.buttons = Msg::Ok;
        box.defaultButton = Msg::Ok;
        warnSingleDefined = !showMessage(parent_, box).checked;
    }
}

Reported<bool> CalculationModel::applyUniformTemperature(const QString& text)
{
    return applyUniformTemperature(readNumber(text));
}

Reported<bool> CalculationModel::applyUniformTemperature(std::optional<double> typed)
{
    const std::optional<double> t = uniformTemperatureField(typed);
    if (!t) {
        // The last accepted temperature stays: a refused one must not reach a run.
        return {false, {tabViewMessage(Msg::Critical, text::invalidHomT)}};
    }
    homT = *t;
    if (!mixture)
        return {true, {}};
    singleDefinedWarnings(NUM_DIS_PREC);
    mixture->setReactantEnthalpy(homT);
    warnSingleDefined = true;
    return {true, {}};
}

Reported<std::optional<uint32_t>> CalculationModel::placeFrozenPoint(const QString& text, int lengthUnit) const
{
    return placeFrozenPoint(TypedNumber{readNumber(text), lengthUnit});
}

Reported<std::optional<uint32_t>> CalculationModel::placeFrozenPoint(const TypedNumber& typed) const
{
    const RocketVariables& rv = *results.back();
    const std::size_t stations = std::min<std::size_t>(rv.x.size(), rv.stationCount);
    const std::vector<double> x(rv.x.begin(), rv.x.begin() + static_cast<std::ptrdiff_t>(stations));
    if (x.empty())
        return {}; // no nozzle yet: nothing to place the point on
    if (!typed.value)
        return {std::nullopt, {tabViewMessage(Msg::Critical, text::invalidPosition)}};
    const std::optional<FrozenPlacement> p
            = calc::placeFrozenPoint(x, convertToSI(unitKind::Length, *typed.value, storedUnitIndex(typed.unit)));
    return {p->station, {}};
}

RunRequest readRunRequest(const TabForm& form)
{
    RunRequest r;
    r.name = form.name.toStdString();
    r.autosave = form.autosave;
    r.propellantIndex = form.propellantIndex;
    r.propellant = form.propellant.toStdString();
    r.nozzleIndex = form.nozzleIndex;
    r.nozzle = form.nozzle.toStdString();
    r.grainMode = form.grainMode;
    r.grainIndex = form.grainIndex;
    r.grain = form.grain.toStdString();
    r.pressureGiven = !form.pressure.isEmpty();
    r.pressure = {readNumber(form.pressure), form.pressureUnit};
    r.uniformTemperature = form.homTChecked;
    r.homT = readNumber(form.homT);
    r.ambient = {readNumber(form.ambient), form.ambientUnit};
    r.wallTemperature = readNumber(form.wallTemperature);
    r.fac = form.fac;
    r.chamberArea = {readNumber(form.chamberArea), form.areaUnit};
    r.frozenPoint = frozenPointOffered(form);
    r.frozenPosition = {readNumber(form.frozenPosition), form.lengthUnit};
    r.transport = form.transport;
    r.heatWall = form.heatWall;
    r.ode = form.ode;
    return r;
}

namespace {

// A refusal of the run start: a critical box of the tab.
bool refuseStart(RunStart& start, const QString& text, const QString& informative = QString())
{
    start.messages.push_back(tabViewMessage(Msg::Critical, text, informative));
    return false;
}

// A refusal in the boxes a callee handed back, after any box the start holds already (a
// propellant loaded again).
bool refuseStartWith(RunStart& start, ViewMessages messages)
{
    start.messages.insert(start.messages.end(), messages.begin(), messages.end());
    return false;
}

// The codes left raised refuse a run whatever raised them.
bool checkRaisedCodes(RunStart& start)
{
    if (unitFlag.load() != 0)
        return refuseStart(start, "A unit used was invalid",
                           "This is probably caused by a manual alteration of the save files, please revert it");
    if (flagsL.load() != 0)
        return refuseStart(start, "Unrecognized critical error has occured", text::checkFlags);
    return true;
}

} // namespace

RunStart CalculationModel::prepareRun(const TabForm& form, const FormActions& actions)
{
    clearRunFlags();
    const RunRequest request = readRunRequest(form);
    RunStart start;
    // The steps in order: the first refusal ends the start, and its box (none where a
    // callee showed its own: the autosave, the rereads of the "Current" items, the
    // burn-law loader) is the last thing the view shows.
    const bool passed = nameRun(request, actions, start) && takePropellant(request, start) && takeNozzle(request, start)
            && (request.grainMode ? takeGrain(request, start) : takeChamberPressure(request, start))
            && takeUniformTemperature(request, start) && checkRaisedCodes(start) && takeAmbientAndWall(request, start)
            && takeCombustor(request, start) && takeFrozenPoint(request, start);
    if (!passed)
        return start;
    RocketVariables& rv = edited();
    rv.calcTransport = request.transport;
    rv.calcHeatTransfer = request.heatWall;
    rv.isODE = request.ode;

    // Unsupported combinations are refused before anything starts (the abort byte is
    // shared with the nozzle tab's optimisations and must not be touched).
    const RunMemberChoice choice = chooseRunMember(rv.isODE, rv.isIAC, rv.isGrain);
    if (choice.member == RunMember::Unsupported) {
        ViewMessage box = tabViewMessage(Msg::Critical, choice.message);
        box.parentless = true;
        refuseStartWith(start, {box});
        return start;
    }
    start.run = buildRun(choice.member, request.frozenPoint);
    return start;
}

bool CalculationModel::nameRun(const RunRequest& request, const FormActions& actions, RunStart& start)
{
    if (request.name.empty())
        return refuseStart(start, text::noName);
    std::vector<std::string> finishedNames;
    for (const auto& r : finishedRuns())
        finishedNames.push_back(r->configurationName);
    edited().configurationName = uniqueRunName(request.name, finishedNames);
    // The autosave shows its own boxes.
    return !request.autosave || (actions.save && actions.save());
}

bool CalculationModel::takePropellant(const RunRequest& request, RunStart& start)
{
    if (request.propellantIndex < 0 || !mixture)
        return refuseStart(start, text::noPropellant);
    // A run never uses data older than its files: a propellant whose files changed since
    // it was chosen, or whose last load failed, is chosen again, as the user would (the
    // uniform temperature follows later), and its loader's boxes and codes are those of
    // that choice. A load its loader refused with a box saying why needs no second box.
    if (loadedPropellant_ != request.propellant
        || (providers_.propellantSources && providers_.propellantSources() != mixtureSources_)) {
        ViewMessages loaded = selectPropellant(request.propellant, false);
        const bool told = !loaded.empty();
        start.messages.insert(start.messages.end(), loaded.begin(), loaded.end());
        start.propellantReloaded = true;
        if (told && flagRaised(flagsL, code::propellantLoadCodes))
            return false;
    }
    if (flagRaised(flagsL, code::propellantLoadCodes))
        return refuseStart(start, "Calculations can not be performed with a critical error in propellant definition",
                           text::checkFlags);
    return true;
}

namespace {

// A stored item is read again when its file is no longer the version it was loaded from.
bool fileChanged(const std::function<std::uint64_t()>& source, std::uint64_t loadedFrom)
{
    return source && source() != loadedFrom;
}

} // namespace

QString RunStart::refusedStatus() const
{
    if (messages.empty())
        return text::runNotStartedStatus;
    return text::runNotStartedStatus + QStringLiteral(": ") + messages.back().box.text;
}

bool CalculationModel::takeNozzle(const RunRequest& request, RunStart& start)
{
    if (request.nozzleIndex < 0)
        return refuseStart(start, text::noNozzle);
    // "Current" is whatever the nozzle tab shows now; a stored nozzle is read again when
    // its file changed since it was chosen. One the loader refuses with a box that says why
    // refuses the run without a second box; one that is gone without a word is no choice.
    if (request.nozzleIndex == 0 || loadedNozzle_ != request.nozzle
        || fileChanged(providers_.nozzleSource, nozzleSource_)) {
        NozzleSelection reread = selectNozzle(request.nozzle);
        const bool told = !reread.messages.empty();
        start.messages.insert(start.messages.end(), reread.messages.begin(), reread.messages.end());
        reread.messages.clear();
        const bool loaded = reread.loaded;
        start.nozzleReread = std::move(reread);
        if (!loaded && told)
            return false;
        if (!loaded)
            return refuseStart(start, text::noNozzle);
    }
    if (flagRaised(flagsL, code::L08))
        return refuseStart(start, "Calculations can not be performed with a critical error in nozzle definition",
                           text::checkFlags);
    RocketVariables& rv = edited();
    // A choice that never brought stations into the record leaves nothing to compute on.
    if (rv.x.empty() || rv.stationCount == 0)
        return refuseStart(start, text::noNozzle);
    rv.propellantName = request.propellant;
    rv.nozzleName = request.nozzle;
    return true;
}

bool CalculationModel::takeGrain(const RunRequest& request, RunStart& start)
{
    if (request.grainIndex < 0)
        return refuseStart(start, text::noGrain);
    // Read again as the nozzle is: "Current" always, a stored grain when its file changed.
    // One the grain tab shows but no run can take (out of the grain limits) raises L09 and
    // is refused as every grain with that code is.
    bool loaded = true;
    if (request.grainIndex == 0 || loadedGrain_ != request.grain || fileChanged(providers_.grainSource, grainSource_)) {
        Reported<bool> reread = selectGrain(request.grain);
        start.grainReread = true;
        start.messages.insert(start.messages.end(), reread.messages.begin(), reread.messages.end());
        loaded = reread.value;
        // The loader's box has said why the grain cannot be used: no second box.
        if (!loaded && !reread.messages.empty())
            return false;
    }
    if (flagRaised(flagsL, code::L09))
        return refuseStart(start,
                           "Calculations can not be performed with a critical error in grain geometry definition",
                           text::checkFlags);
    if (!loaded)
        return refuseStart(start, text::noGrain);
    RocketVariables& rv = edited();
    rv.grainName = request.grain;
    // Refused with the loader's box, after the boxes of any load above.
    if (!providers_.loadVielleParameters
        || !providers_.loadVielleParameters(rv.propellantName, rv.propellantDensity, rv.vieilleLimits, rv.vieilleA,
                                            rv.vieilleN, &start.messages))
        return false;
    rv.isGrain = true;
    return true;
}

bool CalculationModel::takeChamberPressure(const RunRequest& request, RunStart& start)
{
    PressureChoice pressure = selectChamberPressure(request.pressureGiven, request.pressure);
    start.echo = pressure.echo;
    if (!pressure.accepted)
        return refuseStartWith(start, std::move(pressure.messages));
    RocketVariables& rv = edited();
    // The field takes 0, but no chamber burns at it (nor at 1e-300 MPa, nor beyond
    // 1e10 Pa): the run is refused with the field's own words.
    if (!physical::chamberPressureInRange(rv.chamberPressure))
        return refuseStart(start, text::invalidPressure);
    rv.isGrain = false;
    rv.givenPressure = rv.chamberPressure;
    return true;
}

bool CalculationModel::takeUniformTemperature(const RunRequest& request, RunStart& start)
{
    if (request.uniformTemperature) {
        Reported<bool> applied = applyUniformTemperature(request.homT);
        if (!applied.value)
            return refuseStartWith(start, std::move(applied.messages));
    }
    // 0: the reactants are at their own temperatures.
    edited().reactantTemperature = request.uniformTemperature ? homT : 0.0;
    return true;
}

bool CalculationModel::takeAmbientAndWall(const RunRequest& request, RunStart& start)
{
    RocketVariables& rv = edited();
    const std::optional<double> ambient = ambientPressureField(request.ambient.value, request.ambient.unit);
    if (!ambient)
        return refuseStart(start, text::invalidAmbient);
    // No gas leaves a chamber that is not above the ambient pressure. A grain run's chamber
    // pressure is known only once the grain burns: its burn points are judged in the run.
    if (!rv.isGrain && !physical::chamberAboveAmbient(rv.chamberPressure, *ambient))
        return refuseStart(start, text::invalidAmbient, text::ambientOverChamber);
    rv.ambientPressure = *ambient;

    const std::optional<double> wall = wallTemperatureField(request.wallTemperature);
    if (!wall)
        return refuseStart(start, text::invalidWall);
    rv.wallTemperature = *wall;
    return true;
}

bool CalculationModel::takeCombustor(const RunRequest& request, RunStart& start)
{
    RocketVariables& rv = edited();
    rv.isIAC = !request.fac;
    rv.chamberArea = 0.0;
    if (!request.fac)
        return true;
    const std::optional<double> area = chamberAreaField(request.chamberArea.value, request.chamberArea.unit);
    if (!area)
        return refuseStart(start, text::invalidArea);
    // The nozzle loaded above gives the throat (its station at x = 0).
    const double throat = rv.throatIndex < rv.area.size() ? rv.area[rv.throatIndex] : 0.0;
    if (throat > 0.0 && !physical::chamberWiderThanThroat(*area, throat))
        return refuseStart(start, text::invalidArea, text::chamberNarrowerThanThroat);
    // A chamber thousands of times wider than the throat is an infinite-area one: the
    // finite-area model cannot start there.
    if (throat > 0.0 && *area / throat > physical::maxContractionRatio)
        return refuseStart(start, text::invalidArea);
    rv.chamberArea = *area;
    return true;
}

bool CalculationModel::takeFrozenPoint(const RunRequest& request, RunStart& start)
{
    // The frozen point is read only where the form offers it (the equilibrium model with
    // "Frozen at" ticked); otherwise nothing is frozen.
    RocketVariables& rv = edited();
    rv.frozenIndex = rv.stationCount;
    if (!request.frozenPoint)
        return true;
    Reported<std::optional<uint32_t>> frozen = placeFrozenPoint(request.frozenPosition);
    if (!frozen.value)
        return refuseStartWith(start, std::move(frozen.messages));
    start.echo.frozenStation = frozen.value;
    rv.frozenIndex = *frozen.value;
    return true;
}

PreparedRun CalculationModel::buildRun(RunMember member, bool frozenFlow) const
{
    const RocketVariables& rv = *results.back();
    // The run computes on copies: the form goes on editing its own record and mixture.
    PreparedRun run;
    run.record = std::make_shared<RocketVariables>(rv);
    run.member = member;
    std::shared_ptr<Mixture> runMixture = copyMixtureForRun(*mixture);
    run.mixture = runMixture;
    if (rv.isODE) {
        ODE* ode = frozenFlow ? new ODE(runMixture, run.record, rv.frozenIndex, rv.calcTransport, rv.calcHeatTransfer)
                              : new ODE(runMixture, run.record, rv.calcTransport, rv.calcHeatTransfer);
        switch (member) {
        case RunMember::OdeIacGrain: run.worker = std::make_unique<Threader>(ode, &ODE::calculateIACGrain); break;
        case RunMember::OdeFac: run.worker = std::make_unique<Threader>(ode, &ODE::calculateFAC); break;
        default: run.worker = std::make_unique<Threader>(ode, &ODE::calculateIAC); break;
        }
    } else {
        auto* odk = new ODK(runMixture, run.record, rv.calcTransport, rv.calcHeatTransfer);
        run.worker = std::make_unique<Threader>(odk, &ODK::calculateIAC);
    }
    return run;
}

QThread* CalculationModel::startRun(PreparedRun run, QObject* context, std::function<void(bool)> onFinished)
{
    results.insert(results.end() - 1, run.record);
    runRecord_ = run.record;
    runMixture_ = run.mixture;
    running = true;
    calculationStarted();
    loadCodesAtStart_ = flagsL.load();
    loadCodesBySelections_ = 0;
    unitAtStart_ = unitFlag.load() != 0;
    runThread_ = Threader::start(run.worker.release(), context, std::move(onFinished));
    return runThread_;
}

void CalculationModel::stopRunOnClose()
{
    if (!runThread_)
        return;
    // The abort byte is shared with the nozzle tab's optimisations: it is set only while
    // this tab's own run is going and given back afterwards.
    const bool abortAsked = running;
    if (abortAsked)
        abortFlag.store(1);
    runThread_->quit();
    runThread_->wait();
    if (abortAsked)
        abortFlag.store(0);
}

CalculationModel::Completion CalculationModel::finishRun(bool result)
{
    if (running)
        calculationFinished();
    running = false;
    RunReport report;
    report.result = result;
    report.abortRequested = abortFlag.load() != 0;
    report.unitRaised = !unitAtStart_ && unitFlag.load() != 0;
    report.newLoadCodes = flagsL.load() & ~loadCodesAtStart_ & ~loadCodesBySelections_;
    report.kineticCodes = flagsODK.load();
    report.speciesCodes = flagsSP.load();
    report.flowCodes = flagsODE.load();

    Completion c;
    c.outcome = judgeRun(report);
    const auto it = std::find(results.begin(), results.end(), runRecord_);
    c.runIndex = static_cast<std::size_t>(it - results.begin());
    if (c.outcome == RunOutcome::Succeeded && it != results.end()) {
        computeSummary(**it, (*it)->ambientPressure);
        // A figure no engine can show makes the run a failure, not a result.
        const RunFault fault = judgeRunFigures(**it);
        if (fault != RunFault::None) {
            raiseFlag(flagsODE, faultCode(fault));
            c.outcome = RunOutcome::CriticalError;
        } else if (negativeThrust(**it)) {
            // Kept, with its own warning: the ideal figures of a flow that would separate.
            raiseFlag(flagsODE, code::ODE09);
        }
    }
    if (c.outcome == RunOutcome::CriticalError) {
        // Every failed run names its reason in the Critical Errors menu (the judgement of
        // the figures may have raised it just now).
        report.flowCodes = flagsODE.load();
        if (!criticalCodeRaised(report)) {
            const bool unbalancedGrain = runRecord_ && runRecord_->isGrain && flagRaised(flagsV, code::V02);
            raiseFlag(flagsODE, unbalancedGrain ? code::ODE07 : code::ODE05);
        }
    }
    if (c.outcome == RunOutcome::CriticalError || c.outcome == RunOutcome::NotConverged) {
        FailedRun failed{c.outcome == RunOutcome::CriticalError, runRecord_.get(), runMixture_.get(), {}};
        if (c.outcome == RunOutcome::NotConverged && runMixture_ && providers_.unselectedCondensed)
            failed.unselectedCondensed = providers_.unselectedCondensed(*runMixture_);
        c.explanation = failedRunExplanation(failed);
    }
    if (c.outcome == RunOutcome::Aborted) {
        // An aborted run ends as aborted, with no critical error in the menus: a code its
        // solver raised on the way out belongs to the run it did not finish.
        clearFlag(flagsODK, code::criticalKineticCodes);
        clearFlag(flagsODE, code::criticalFlowCodes);
    }
    if (c.outcome != RunOutcome::Succeeded) {
        if (it != results.end())
            results.erase(it);
        abortFlag.store(0);
    }
    // The run's own words were cleared when it was started: what they hold is the run's.
    // Its load and unit codes are those the report counted as the run's.
    const FlagSet now = flagsNow();
    c.raised.sp = now.sp;
    c.raised.ode = now.ode;
    c.raised.odk = now.odk;
    c.raised.v = now.v;
    c.raised.l = report.newLoadCodes;
    c.raised.unit = report.unitRaised;
    runRecord_.reset();
    runMixture_.reset();
    return c;
}

SaveOutcome CalculationModel::saveConfiguration(const TabForm& form)
{
    const RunRequest request = readRunRequest(form);
    SaveOutcome out;
    Configuration c;
    if (!checkStoredChoices(request, c, out) || !checkStoredNumbers(request, c, out))
        return out;
    Reported<bool> stored = storeConfiguration(parent_, request.name, configurationEntry(c));
    out.saved = stored.value;
    out.messages = std::move(stored.messages);
    return out;
}

namespace {

// A refusal of the save: a critical box of the tab.
bool refuseSave(SaveOutcome& out, const QString& text)
{
    out.messages.push_back(tabViewMessage(Msg::Critical, text));
    return false;
}

bool refuseSaveWith(SaveOutcome& out, ViewMessages messages)
{
    out.messages = std::move(messages);
    return false;
}

} // namespace

bool CalculationModel::checkStoredChoices(const RunRequest& request, Configuration& c, SaveOutcome& out)
{
    if (request.name.empty())
        return refuseSave(out, text::emptyName);
    if (request.propellantIndex < 0)
        return refuseSave(out, text::noPropellant);
    if (request.nozzleIndex < 0)
        return refuseSave(out, text::noNozzle);
    c.propellant = request.propellant;
    c.nozzle = request.nozzle;
    c.grainMode = request.grainMode;
    if (request.grainMode) {
        if (request.grainIndex < 0)
            return refuseSave(out, text::noGrain);
        c.grain = request.grain;
    } else {
        PressureChoice pressure = selectChamberPressure(request.pressureGiven, request.pressure);
        out.echo = pressure.echo;
        if (!pressure.accepted)
            return refuseSaveWith(out, std::move(pressure.messages));
        c.pressure = request.pressure.value.value_or(0.0);
        c.pressureUnit = request.pressure.unit;
    }
    c.ode = request.ode;
    c.frozen = request.frozenPoint;
    if (c.frozen) {
        Reported<std::optional<uint32_t>> station = placeFrozenPoint(request.frozenPosition);
        if (!station.value)
            return refuseSaveWith(out, std::move(station.messages));
        out.echo.frozenStation = station.value;
        c.frozenStation = *station.value;
    }
    return true;
}

bool CalculationModel::checkStoredNumbers(const RunRequest& request, Configuration& c, SaveOutcome& out)
{
    c.fac = request.fac;
    c.areaUnit = request.chamberArea.unit;
    // The numbers are stored as typed, once the field's rule has accepted them.
    if (request.fac) {
        if (!chamberAreaField(request.chamberArea.value, request.chamberArea.unit))
            return refuseSave(out, text::invalidArea);
        c.chamberArea = request.chamberArea.value.value_or(0.0);
    }
    if (!ambientPressureField(request.ambient.value, request.ambient.unit))
        return refuseSave(out, text::invalidAmbient);
    c.ambient = request.ambient.value.value_or(0.0);
    c.ambientUnit = request.ambient.unit;
    if (request.uniformTemperature) {
        Reported<bool> applied = applyUniformTemperature(request.homT);
        if (!applied.value)
            return refuseSaveWith(out, std::move(applied.messages));
    }
    c.uniformTemperature = request.uniformTemperature;
    c.homT = request.homT.value_or(0.0);
    c.transport = request.transport;
    c.heatWall = request.heatWall;
    if (request.heatWall) {
        edited().wallTemperature = request.wallTemperature.value_or(0.0);
        const std::optional<double> wall = wallTemperatureField(request.wallTemperature);
        if (!wall)
            return refuseSave(out, text::invalidWall);
        c.wallTemperature = *wall;
    }
    return true;
}

void CalculationModel::clearResults()
{
    std::vector<std::shared_ptr<RocketVariables>> kept;
    // A run still going keeps its record: its completion finds it there.
    if (runRecord_)
        kept.push_back(runRecord_);
    kept.push_back(std::make_shared<RocketVariables>());
    results = std::move(kept);
}

} // namespace calc
