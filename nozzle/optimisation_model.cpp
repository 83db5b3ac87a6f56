#include "nozzle/optimisation_model.h"

#include <utility>

#include "core/calculation_activity.h"
#include "core/flag_codes.h"
#include "core/flags.h"
#include "core/message_texts.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/ode.h"
#include "engine/flow/rocket_variables.h"
#include "engine/flow/sizing_verdict.h"
#include "engine/threader.h"
#include "nozzle/current_nozzle.h"

OptimisationModel::OptimisationModel() : optRecord(std::make_shared<RocketVariables>())
{ }

OptimisationModel::~OptimisationModel()
{
    if (!optThread)
        return;
    const bool abortAsked = optRunning;
    if (abortAsked)
        abortFlag = 1;
    optThread->quit();
    optThread->wait();
    if (abortAsked) {
        abortFlag = 0;
        // Its completion is never delivered: the run stops counting here.
        calculationFinished();
    }
}

Reported<bool> OptimisationModel::selectPropellant(const std::string& name)
{
    // Taken before the load: a file that changes in between makes the next start load again.
    const auto& sources = optimisationProviders().propellantSources;
    optMixtureSources = sources ? sources() : MixtureSources{};
    PropellantSelection selection = selectOptimisationPropellant(name);
    optMixture = selection.mixture;
    if (selection.critical)
        optLoadedPropellant.reset();
    else
        optLoadedPropellant = name;
    return {selection.critical, std::move(selection.messages)};
}

ViewMessages OptimisationModel::reloadChangedPropellant(const std::string& name)
{
    const auto& sources = optimisationProviders().propellantSources;
    // Nothing chosen yet: the start's checks refuse it.
    if (!optMixture || (optLoadedPropellant == name && (!sources || sources() == optMixtureSources)))
        return {};
    return selectPropellant(name).messages;
}

Reported<GrainSelection> OptimisationModel::selectGrain(const std::string& name)
{
    const auto& source = optimisationProviders().grainSource;
    optGrainName = name;
    optGrainSource = source ? source() : 0;
    Reported<GrainSelection> selection = selectOptimisationGrain(name, *optRecord);
    if (selection.value == GrainSelection::Loaded)
        optLoadedGrain = name;
    else
        optLoadedGrain.reset();
    return selection;
}

void OptimisationModel::targetChanged()
{
    optRecord->optBestValue = 0.0;
}

double OptimisationModel::bestValue() const
{
    return optRecord->optBestValue;
}

namespace {

// The panel's own checks after those of prepareOptimisation. A propellant that gave no
// mixture is refused as one with a load code.
bool checkMixture(const Mixture* mixture, OptimisationStart& start)
{
    if (mixture)
        return true;
    start.refusal = Refusal{text::propellantCritical, text::checkFlags};
    return false;
}

// Every target sizes its throat (or starts its search) for the grain's reference area.
bool checkReferenceArea(const RocketVariables& run, OptimisationStart& start)
{
    if (run.combustionArea > 0.0)
        return true;
    start.refusal = Refusal{QStringLiteral("The grain gives no reference area to size the throat for"),
                            zeroReferenceAreaText(run.combustionArea)};
    return false;
}

} // namespace

PreparedOptimisation OptimisationModel::prepareRun(const OptimisationForm& form,
                                                   const std::function<bool()>& rebuildNozzle,
                                                   const CurrentNozzle& nozzle)
{
    // A stored grain (the grain tab's "Current" has no file) chosen again as its selection
    // does; a choice it then refuses stays, and the checks below refuse the start.
    ViewMessages reloaded;
    if (form.propellantIndex >= 0) {
        reloaded = reloadChangedPropellant(form.propellant);
        // The loader's box has said why the propellant cannot be used: no second box.
        if (!reloaded.empty() && !optLoadedPropellant) {
            PreparedOptimisation refused;
            refused.start.silent = true;
            refused.start.messages = std::move(reloaded);
            return refused;
        }
    }
    const auto& grainSource = optimisationProviders().grainSource;
    if (form.grainIndex > 0 && (optLoadedGrain != optGrainName || (grainSource && grainSource() != optGrainSource))) {
        const Reported<GrainSelection> reread = selectGrain(optGrainName);
        reloaded.insert(reloaded.end(), reread.messages.begin(), reread.messages.end());
        // The loader's box has said why the grain cannot be used (its file named, say):
        // no second box of the panel's own.
        if (reread.value == GrainSelection::Deselect && !reread.messages.empty()) {
            PreparedOptimisation refused;
            refused.start.silent = true;
            refused.start.messages = std::move(reloaded);
            return refused;
        }
    }
    PreparedOptimisation prepared = prepareChecked(form, rebuildNozzle, nozzle);
    prepared.start.messages.insert(prepared.start.messages.begin(), reloaded.begin(), reloaded.end());
    return prepared;
}

PreparedOptimisation OptimisationModel::prepareChecked(const OptimisationForm& form,
                                                       const std::function<bool()>& rebuildNozzle,
                                                       const CurrentNozzle& nozzle) const
{
    PreparedOptimisation prepared;
    prepared.target = form.target;
    prepared.nozzleType = form.nozzleType;
    // The run's own record: the panel's grain, and everything the start adds.
    auto run = std::make_shared<RocketVariables>(*optRecord);
    OptimisationSteps steps;
    steps.loadBurnLaw = [&form](RocketVariables& r, ViewMessages* refusals) {
        return optimisationProviders().burnLaw(form.propellant, r.propellantDensity, r.vieilleLimits, r.vieilleA,
                                               r.vieilleN, refusals);
    };
    steps.rebuildNozzle = rebuildNozzle;
    prepared.start = prepareOptimisation(form, steps, nozzle, *run);
    if (prepared.start.started() && checkMixture(optMixture.get(), prepared.start)
        && checkReferenceArea(*run, prepared.start))
        prepared.record = std::move(run);
    return prepared;
}

QThread* OptimisationModel::startRun(PreparedOptimisation run, QObject* context, std::function<void(bool)> onFinished)
{
    // The warning words collect the run's own warnings.
    clearRunFlags();
    optTarget = static_cast<int16_t>(run.target);
    optNozzleType = static_cast<int16_t>(run.nozzleType);
    optTargetValue = run.start.targetValue;
    optLengthUnit = run.start.lengthUnit;
    optRunRecord = run.record;
    optVerdict = std::make_shared<SizingVerdict>();
    optAbortRequested = false;
    // Equilibrium flow at every station, without transport properties or wall heat transfer.
    auto* ode = new ODE(optMixture, std::move(run.record), false, false);
    auto* worker = new Threader(ode, optimisationMember(run.start.member, optVerdict), std::function<void()>());
    optRunning = true;
    calculationStarted();
    optThread = Threader::start(worker, context, std::move(onFinished));
    return optThread;
}

bool OptimisationModel::requestAbort()
{
    if (!optRunning)
        return false;
    optAbortRequested = true;
    abortFlag = 1;
    return true;
}

OptimisationCompletion OptimisationModel::finishRun(bool success, const OptimisationFormNow& now)
{
    if (optRunning)
        calculationFinished();
    optRunning = false;
    OptimisationCompletion done;
    done.nozzleType = optNozzleType;
    const std::shared_ptr<RocketVariables> result = std::move(optRunRecord);
    if (optAbortRequested) {
        // The result is discarded and the byte cleared.
        optAbortRequested = false;
        abortFlag = 0;
        done.outcome = OptimisationOutcome::Aborted;
        return done;
    }
    // The worker has finished with the verdict: it is the window's now.
    const std::shared_ptr<SizingVerdict> verdict = std::move(optVerdict);
    done.verdict = verdict;
    const int pressureUnit = now.target == optTarget ? now.targetUnit : 0;
    const bool exitWritten = isMaximisation(optTarget) || now.adaptExit;
    // A nozzle beyond the diameters of any nozzle is never written, whatever its motor did.
    if (result && verdict && (verdict->sized || success)) {
        done.reason = writeBackRefusal(*result, exitWritten);
        if (!done.reason.isEmpty()) {
            done.outcome = OptimisationOutcome::Failed;
            return done;
        }
    }
    if (!success || !result) {
        done.outcome = OptimisationOutcome::Failed;
        if (verdict)
            done.reason = verdictRefusalText(*verdict, optTarget, optTargetValue, pressureUnit);
        return done;
    }
    optRecord->optBestValue = result->optBestValue;
    optRecord->throatArea = result->throatArea;
    optRecord->exitArea = result->exitArea;
    done.outcome = OptimisationOutcome::Succeeded;
    done.writeBack = optimisationWriteBack(optTarget, *result, optLengthUnit, now.targetUnit, now.adaptExit);
    const QString written = writtenText(done.writeBack, optLengthUnit);
    if (verdict)
        done.summary = verdictMetText(*verdict, optTarget, pressureUnit, result->optBestValue);
    if (now.nozzle) {
        done.drawing = drawingBlock(optNozzleType, *now.nozzle, done.writeBack);
        if (!done.drawing.draws()) {
            done.drawingText = isMaximisation(optTarget)
                    ? QStringLiteral("Optimum found, but the nozzle cannot be drawn")
                    : QStringLiteral("Optimization target met, but the nozzle "
                                     "cannot be drawn");
            done.drawingInformative = (done.summary.isEmpty() ? QString() : done.summary + QLatin1Char(' ')) + written
                    + QLatin1Char(' ') + drawingBlockText(done.drawing);
        }
    }
    done.summary = (done.summary.isEmpty() ? QString() : done.summary + QLatin1Char(' ')) + written;
    done.metText
            = isMaximisation(optTarget) ? QStringLiteral("Optimum found") : QStringLiteral("Optimization target met");
    // The optimum goes into the target field only while that field still shows the
    // target the run was for.
    if (now.target != optTarget)
        done.writeBack.targetValue.reset();
    return done;
}
