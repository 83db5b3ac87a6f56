/*
 * Carries out the replacement of one of the seven data files, or of the preferences file, with a
 * file the user chose, and turns each outcome into the box the window shows. A data-file switch
 * checks the chosen file and puts its path into the preference in force. It then records the paths
 * with writeDataFilePaths, and puts the old path back in memory when that save fails. A
 * preferences switch is refused while calculations run. It validates the chosen document, writes a
 * redirect to it into the default preferences file under the application directory, then loads
 * through that redirect. A failed load restores both the previous redirect and the previous path.
 * The two switchMessage overloads only map outcomes to icon, text and parent, and touch no file.
 */
#include "shell/data_file_switch.h"

#include <filesystem>
#include <optional>

#include "core/calculation_activity.h"
#include "core/flags.h"
#include "core/held_file.h"
#include "core/json_file.h"
#include "core/preference_file.h"
#include "core/preferences.h"
#include "shell/preferences_form.h"

using nlohmann::json;

const char* const dataFileDialogFilter = "DB file (*.json)";
const char* const preferencesFileDialogCaption = "File with Preferences Database";

// The missing and invalid texts serve both kinds of switch, through both switchMessage overloads.
const char* const switchFileMissingText = "File does not exist";
const char* const switchFileInvalidText = "File is invalid";
const char* const defaultPreferencesUnreadableText
        = "Default preferences file could not be opened, it may be because it is opened by a different software or it "
          "has access restrictions";
const char* const defaultPreferencesUnparsableText
        = "The default preferences file could not be read, so it was left unchanged and the preferences file was not "
          "changed";
const char* const preferencesRedirectWriteFailedText
        = "The default preferences file could not be written, so the preferences file was not changed";
const char* const preferencesChangedText = "Preferences file changed successfully";
const char* const preferencesLoadFailedText
        = "New preferences file cannot be opened, close it and reopen the software, KAVRO will now close";

namespace {

// clang-format off
const std::array<DataFileSwitch, 7> switches = {{
    {"File with Species Database", &SPECIES, &checkSpeciesFile, SwitchRefresh::None,
     "Species file changed successfully"},
    {"File with Reactants Database", &REACTANTS, &checkReactantsFile, SwitchRefresh::Reactants,
     "Reactants file changed successfully"},
    {"File with Kinetics Database", &KINETICS, &checkKineticsFile, SwitchRefresh::None,
     "Kinetics file changed successfully"},
    {"File with Propellant Database", &PROPELLANT, &checkPropellantsFile, SwitchRefresh::NozzleThenData,
     "Propellants file changed successfully"},
    {"File with Grain Database", &GRAIN, &checkGrainsFile, SwitchRefresh::NozzleThenData,
     "Grains file changed successfully"},
    {"File with Nozzle Database", &NOZZLE, &checkNozzlesFile, SwitchRefresh::Data,
     "Nozzles file changed successfully"},
    {"File with Configurations Database", &CONFIGURATIONS, &checkConfigurationsFile, SwitchRefresh::None,
     "Configurations file changed successfully"},
}};
// clang-format on

// The sections of a preferences file; a document with any other top-level member is not one.
constexpr std::array<const char*, 9> preferenceSections{"Files",   "General",     "PropTab", "GrainTab", "Nozzletab",
                                                        "Datatab", "Equilibrium", "ODE",     "ODK"};

// Uses the non-throwing overload of std::filesystem::exists, so a failing query gives an error
// code instead of an exception, and such a path goes on to the check rather than being refused as
// missing.
bool exists(const std::string& path)
{
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    return present || ec; // what cannot be looked at is not taken for missing
}

// The chosen file opens and holds an object whose members are all preference sections
// (an empty document included). A data file picked by mistake is refused here, before
// loading it would add the preference sections to it.
bool isPreferencesDocument(const std::string& path)
{
    const JsonReadResult read = readPreferencesFile(path);
    if (read.status != JsonReadStatus::Ok || !read.document.is_object())
        return false;
    // Every top-level key must equal one of the nine section names exactly, case included. For
    // example {"General":{}, "Foo":1} is refused at "Foo", while {} passes because the loop never
    // runs.
    for (auto it = read.document.begin(); it != read.document.end(); ++it) {
        bool known = false;
        for (const char* section : preferenceSections)
            known = known || it.key() == section;
        if (!known)
            return false;
    }
    return true;
}

// Puts `redirect` into "Files"."PREFERENCES" of `document` (none: removes it).
void setRedirect(json& document, const json* redirect)
{
    // operator[] adds "Files" as null when absent. A null or other non-object value is replaced by
    // an empty object, dropping what was there, so the member can be stored.
    json& files = document["Files"];
    if (!files.is_object())
        files = json::object();
    // Erasing a key that is not there leaves the object unchanged, so removing an absent redirect
    // is harmless.
    if (redirect)
        files["PREFERENCES"] = *redirect;
    else
        files.erase("PREFERENCES");
}

} // namespace

// The table is a namespace-scope static, so the returned reference stays valid for the whole run.
const std::array<DataFileSwitch, 7>& dataFileSwitches()
{
    return switches;
}

Reported<SwitchOutcome> switchDataFile(const DataFileSwitch& sw, const std::string& chosen)
{
    // Nothing has been read yet, so Missing carries no messages.
    if (!exists(chosen))
        return {SwitchOutcome::Missing, {}};
    DataFileCheckOptions options;
    options.refuseUnparsable = true;
    // The check runs with refuseUnparsable set; on refusal its own messages travel with Invalid,
    // ahead of the "File is invalid" box.
    Reported<bool> checked = sw.check(chosen, options);
    if (!checked.value) {
        releaseHeldFile(chosen); // read by the check, but not put in use
        return {SwitchOutcome::Invalid, std::move(checked.messages)};
    }
    // The old path is kept for the rollback below. writeDataFilePaths takes no arguments, so the
    // new path is put in force first for it to record.
    const std::string previous = *sw.preference;
    *sw.preference = chosen;
    Reported<PreferenceKeysWrite> saved = writeDataFilePaths();
    // Check messages come before those of the save, in the order the steps ran.
    ViewMessages messages = std::move(checked.messages);
    messages.insert(messages.end(), saved.messages.begin(), saved.messages.end());
    switch (saved.value.status) {
    case PreferenceKeysWriteStatus::Written: return {SwitchOutcome::Changed, std::move(messages)};
    case PreferenceKeysWriteStatus::Conflict:
        // Another window chose another file since: this window keeps its choice, as a
        // Preferences save keeps the form; choosing again records it.
        return {SwitchOutcome::NotRecorded, std::move(messages)};
    // CannotOpen, Unparsable and WriteFailed all end as SaveFailed below.
    default: break;
    }
    // Not recorded: the file in use stays what the preferences file says it is.
    *sw.preference = previous;
    return {SwitchOutcome::SaveFailed, std::move(messages)};
}

Reported<PreferencesSwitchOutcome> switchPreferencesFile(const std::string& chosen, Reported<bool> (*load)())
{
    // Tested before any file is touched, so a refusal leaves the disk and the values in force as
    // they were.
    if (calculationsRunning() > 0)
        return {PreferencesSwitchOutcome::CalculationRunning, {}};
    if (!exists(chosen))
        return {PreferencesSwitchOutcome::Missing, {}};
    if (!isPreferencesDocument(chosen))
        return {PreferencesSwitchOutcome::Invalid, {}};

    // The redirect goes into the default preferences file at this fixed place under the
    // application directory, never into the chosen file.
    const std::string defaultPath = appDirectory + "/Data/Preferences.json";
    JsonReadResult read = readPreferencesFile(defaultPath);
    // The base is taken from the read before read.document is moved out below, and is what the
    // first write goes over.
    const JsonBase base = preferencesBase(read);
    json document = json::object();
    switch (read.status) {
    // An existing file that cannot be opened is refused with no flag and no write.
    case JsonReadStatus::CannotOpen: return {PreferencesSwitchOutcome::DefaultUnreadable, {}};
    // A missing default file raises its flag and keeps the empty object, so the file written holds
    // only "Files"."PREFERENCES".
    case JsonReadStatus::Missing: raiseFlag(flagsF, code::fileMissingDefault(code::PreferencesFile)); break;
    case JsonReadStatus::Unparsable:
        // Its text may still be repaired by hand; writing the redirect would replace it.
        raiseFlag(flagsF, code::fileCorruptDefault(code::PreferencesFile));
        return {PreferencesSwitchOutcome::DefaultUnparsable, {}};
    case JsonReadStatus::Ok:
        // Valid JSON that is not an object, such as an array, is handled like unparsable text:
        // flagged and left untouched.
        if (!read.document.is_object()) {
            raiseFlag(flagsF, code::fileCorruptDefault(code::PreferencesFile));
            return {PreferencesSwitchOutcome::DefaultUnparsable, {}};
        }
        document = std::move(read.document);
        break;
    }

    // What the default file said before, to put back if the chosen file will not load.
    std::optional<json> previousRedirect;
    // Only a member inside an object "Files" counts, and it is kept whatever its JSON type. Its
    // absence stays nullopt, so a failed load removes the key instead of writing null.
    if (auto files = document.find("Files"); files != document.end() && files->is_object())
        if (auto member = files->find("PREFERENCES"); member != files->end())
            previousRedirect = *member;
    const std::string previousInUse = PREFERENCES;

    const json redirect = chosen;
    setRedirect(document, &redirect);
    // If this write fails nothing in memory has changed yet, so returning is enough.
    if (!writePreferencesOver(defaultPath, base, document))
        return {PreferencesSwitchOutcome::RedirectWriteFailed, {}};
    // What the file holds now, for the redirect to be put back over it.
    const JsonBase redirected{std::make_shared<const std::string>(serializeJson(document)),
                              std::make_shared<const json>(document)};
    // Set only once the redirect is on disk, so the load reads through the new path; previousInUse
    // restores it on failure.
    PREFERENCES = chosen;
    Reported<bool> loaded = load ? load() : loadPreferences();
    if (loaded.value)
        return {PreferencesSwitchOutcome::Changed, std::move(loaded.messages)};

    // The rollback writes over `redirected`, the content just written, not over the original base.
    // Its result is not checked.
    setRedirect(document, previousRedirect ? &*previousRedirect : nullptr);
    writePreferencesOver(defaultPath, redirected, document);
    PREFERENCES = previousInUse;
    return {PreferencesSwitchOutcome::LoadFailed, std::move(loaded.messages)};
}

SwitchMessage switchMessage(const DataFileSwitch& sw, SwitchOutcome outcome)
{
    switch (outcome) {
    // Changed and NotRecorded boxes are children of the main window; Missing and Invalid boxes
    // have no parent.
    case SwitchOutcome::Changed: return {Msg::Information, QString::fromUtf8(sw.successText), true, {}};
    case SwitchOutcome::Missing: return {Msg::Critical, QString::fromUtf8(switchFileMissingText), false, {}};
    case SwitchOutcome::Invalid: return {Msg::Critical, QString::fromUtf8(switchFileInvalidText), false, {}};
    case SwitchOutcome::NotRecorded: {
        // "Nozzles" of "Nozzles file changed successfully"
        const QString word = QString::fromUtf8(sw.successText).section(QLatin1Char(' '), 0, 0);
        return {Msg::Warning,
                QStringLiteral("Another window of the program changed the %1 file in the preferences file since this "
                               "window read it, so this window's choice was not recorded")
                        .arg(word),
                true,
                QStringLiteral("This window uses %1; the next start uses the file the other window chose. Change the "
                               "%2 file again to record this window's choice.")
                        .arg(QString::fromStdString(*sw.preference), word)};
    }
    case SwitchOutcome::SaveFailed: break; // the preferences service has said why
    }
    // A default SwitchMessage has empty text, which means no box; SaveFailed relies on this
    // because its reasons arrived with the outcome.
    return {};
}

SwitchMessage switchMessage(PreferencesSwitchOutcome outcome)
{
    // Every preferences outcome gives a box parented to the main window; all but Changed are
    // critical.
    auto critical = [](const char* text) { return SwitchMessage{Msg::Critical, QString::fromUtf8(text), true, {}}; };
    switch (outcome) {
    case PreferencesSwitchOutcome::Changed:
        return {Msg::Information, QString::fromUtf8(preferencesChangedText), true, {}};
    case PreferencesSwitchOutcome::Missing: return critical(switchFileMissingText);
    case PreferencesSwitchOutcome::Invalid: return critical(switchFileInvalidText);
    case PreferencesSwitchOutcome::DefaultUnreadable: return critical(defaultPreferencesUnreadableText);
    case PreferencesSwitchOutcome::DefaultUnparsable: return critical(defaultPreferencesUnparsableText);
    case PreferencesSwitchOutcome::RedirectWriteFailed: return critical(preferencesRedirectWriteFailedText);
    case PreferencesSwitchOutcome::LoadFailed: return critical(preferencesLoadFailedText);
    case PreferencesSwitchOutcome::CalculationRunning: {
        // Reuses the form's solver-lock text and reason, with advice that leaves out discarding
        // changes.
        SwitchMessage message = critical(solverSettingsLockedText);
        message.informativeText = QString::fromUtf8(solverSettingsLockedReason)
                + QStringLiteral(" Try again when the calculation has finished.");
        return message;
    }
    }
    // Reached only for a value outside the enum, and gives no box.
    return {};
}
