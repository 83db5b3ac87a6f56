/*
 * Moves preference values between the store in force and the Preferences form's entries, in both
 * directions. entriesInForce turns each field's stored value into what its widget shows: an index,
 * a check state or a text. readPreferenceEntries turns the form back into staged values, taking
 * the stored value for fields still as filled and parsing only edited ones, and stops at the first
 * refused field. savePreferences puts in force only staged values that differ from those in force,
 * writes just those keys, and undoes them in memory when the write does not succeed. Changes to
 * values the solvers read are refused while calculations run, both here and in resetPreferences.
 */
#include "shell/preferences_form.h"

#include <cmath>
#include <string>

#include <QStringList>

#include "core/calculation_activity.h"
#include "core/flags.h"
#include "core/number_text.h"
#include "core/preference_file.h"
#include "core/preference_limits.h"
#include "core/preferences.h"
#include "core/units.h"
#include "shell/preferences_fields.h"

using nlohmann::json;

const char* const exportFolderCaption = "Select default directory for exports";
// Shared with the preferences switch, which shows the same text and reason with advice of its own.
const char* const solverSettingsLockedText
        = "Solver settings cannot be changed while a calculation or a nozzle optimisation is running";
const char* const solverSettingsLockedReason = "The solvers read these settings while they run.";

namespace {

using Kind = PreferenceFieldKind;

// The pair of the c* graph's pressures has a message of its own; the mixture ratios are
// refused with the message of their upper field.
const char* const csGraphRangeMessage = "Maximum pressure for C* graph must be greater than minimum";

// Shown when the write reports CannotOpen, with the file's path as informative text.
const char* const preferencesCannotBeOpened = "Preferences file could not be opened, it may be because it is "
                                              "opened by a different software or it has access restrictions";

// The injector-plane velocity is shown with six significant digits whatever NUM_DIS_PREC says.
constexpr int injectorVelocityDigits = 6;

// Widens whichever numeric alternative the value holds; true gives 1, false gives 0, and a string
// gives 0. This lets pairs and limits compare any number.
double asDouble(const PreferenceValue& value)
{
    if (const double* d = std::get_if<double>(&value))
        return *d;
    if (const int64_t* i = std::get_if<int64_t>(&value))
        return static_cast<double>(*i);
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    return 0.0;
}

// A number in the type the preference `key` holds: a double for a double, else an integer.
PreferenceValue numberFor(std::string_view key, double value)
{
    // The stored value is read only for its alternative. An integer preference gets the number
    // truncated toward zero, so 3.9 becomes 3.
    if (std::holds_alternative<double>(preferenceValue(key)))
        return value;
    return static_cast<int64_t>(value);
}

// A key with no limit accepts any number but NaN. Otherwise the limit judges the number as shown
// in the form, before unit conversion or logarithm.
bool withinShownLimits(std::string_view key, double shown)
{
    const PreferenceLimit* limit = preferenceLimit(key);
    return limit == nullptr ? !std::isnan(shown) : limit->admitsShown(shown);
}

// A second test, on the stored form: non-finite doubles are refused, numbers go to
// preferenceValueAllowed, and booleans and strings pass. It also runs on untouched fields, so a
// stored value out of range blocks the read too.
bool storedValueAllowed(std::string_view key, const PreferenceValue& value)
{
    if (std::holds_alternative<double>(value) && !std::isfinite(std::get<double>(value)))
        return false;
    if (std::holds_alternative<double>(value) || std::holds_alternative<int64_t>(value))
        return preferenceValueAllowed(key, asDouble(value));
    return true;
}

// Reads one edited field; nullopt when it does not parse or lies outside its limits.
std::optional<PreferenceValue> readEdited(const PreferenceField& field, const PreferenceEntry& entry)
{
    const std::string_view key = field.key;
    switch (field.kind) {
    case Kind::Choice:
        // The combo's index is the number stored for a choice.
        if (!withinShownLimits(key, entry.index))
            return std::nullopt;
        return numberFor(key, entry.index);
    case Kind::Check: return entry.checked;
    case Kind::Folder: return entry.text.toUtf8().toStdString();
    case Kind::Separator: {
        // one UTF-16 unit whose code is within the limits (printable ASCII)
        if (entry.text.size() != 1 || !withinShownLimits(key, entry.text.at(0).unicode()))
            return std::nullopt;
        // Stored as its integer code; for example ';' becomes 59.
        return int64_t(entry.text.at(0).unicode());
    }
    case Kind::Integer:
    case Kind::WholeNumber: {
        // unsigned decimal: no sign, no point, no exponent, at most 4294967295
        const std::optional<uint32_t> v = readUnsignedNumber(entry.text);
        if (!v || !withinShownLimits(key, *v))
            return std::nullopt;
        // numberFor stores a double or an integer according to the key's current type.
        return numberFor(key, *v);
    }
    case Kind::Real:
    case Kind::Pressure:
    case Kind::Logarithm: {
        const std::optional<double> read = readNumber(entry.text);
        if (!read || !withinShownLimits(key, *read))
            return std::nullopt;
        const double v = *read;
        // Limits were checked on the shown number. A pressure is then converted to SI from the
        // entry's unit, and a logarithm field stores the natural log, so 1e-6 becomes about -13.8.
        if (field.kind == Kind::Pressure)
            return convertToSI(unitKind::Pressure, v, storedUnitIndex(entry.unit));
        if (field.kind == Kind::Logarithm)
            return std::log(v);
        return v;
    }
    }
    // Reached only for a kind outside the enum, and refuses the field.
    return std::nullopt;
}

// Returns the first staged entry with the key, or null.
const StagedPreference* findStaged(const std::vector<StagedPreference>& staged, std::string_view key)
{
    for (const StagedPreference& s : staged)
        if (s.key == key)
            return &s;
    return nullptr;
}

// The refusal when `upper` was just staged and its pair is not in order.
std::optional<PreferenceRefusal> checkPair(const std::vector<StagedPreference>& staged, const PreferenceField& field)
{
    // Only pairs whose upper member is the field just staged are tested, and only when both sides
    // are already staged. The lower value must be strictly smaller, so lower 10 and upper 10 are
    // refused.
    for (const OrderedPreferencePair& pair : orderedPreferencePairs()) {
        if (pair.upper != field.key)
            continue;
        const StagedPreference* lower = findStaged(staged, pair.lower);
        const StagedPreference* upper = findStaged(staged, pair.upper);
        if (lower && upper && !(asDouble(lower->value) < asDouble(upper->value))) {
            const char* message = field.key == "MAX_PRES_CS_PLOT" ? csGraphRangeMessage : field.message;
            return PreferenceRefusal{QString::fromUtf8(message), {}};
        }
    }
    return std::nullopt;
}

bool engineReads(std::string_view key)
{
    // LOG_ION_RESET is staged beside ION_RESET rather than read from its own entry, so it is named
    // here to be guarded like the engine-read fields.
    if (key == "LOG_ION_RESET")
        return true;
    const PreferenceField* field = preferenceField(key);
    return field != nullptr && field->engineReads;
}

// Its advice mentions discarding the changes, which suits the form; the preferences switch builds
// its advice separately.
PreferenceRefusal runningRefusal(const char* what)
{
    return {QString::fromUtf8(what),
            QString::fromUtf8(solverSettingsLockedReason)
                    + QStringLiteral(" Try again when the calculation has finished, or discard the changes.")};
}

} // namespace

PreferenceEntries entriesInForce()
{
    PreferenceEntries entries;
    entries.reserve(preferenceFields().size());
    for (const PreferenceField& field : preferenceFields()) {
        const PreferenceValue value = preferenceValue(field.key);
        // INJ_VEL always shows six significant digits; every other number uses NUM_DIS_PREC
        // digits.
        const int digits = field.key == "INJ_VEL" ? injectorVelocityDigits : NUM_DIS_PREC;
        PreferenceEntry entry;
        switch (field.kind) {
        case Kind::Choice: entry.index = static_cast<int>(asDouble(value)); break;
        case Kind::Check: entry.checked = std::get<bool>(value); break;
        // Integer goes through qulonglong, so it prints with no decimals or exponent; WholeNumber
        // is formatted like a real.
        case Kind::Integer: entry.text = QString::number(static_cast<qulonglong>(asDouble(value))); break;
        case Kind::WholeNumber:
        case Kind::Real: entry.text = formatNumber(asDouble(value), digits); break;
        case Kind::Pressure:
            // Stored pressures are SI and are shown converted with unit index 0. readEdited
            // converts back with the unit the entry carries.
            entry.text = formatNumber(convertFromSI(unitKind::Pressure, asDouble(value), 0), digits);
            break;
        // The inverse of readEdited's logarithm: the stored natural log is shown as its
        // exponential.
        case Kind::Logarithm: entry.text = formatNumber(std::exp(asDouble(value)), digits); break;
        case Kind::Folder: entry.text = QString::fromStdString(std::get<std::string>(value)); break;
        case Kind::Separator: {
            // The stored code is narrowed to one char and read as Latin-1, matching the single
            // unit readEdited accepts.
            const char c = static_cast<char>(std::get<int64_t>(value));
            entry.text = QString::fromLatin1(&c, 1);
            break;
        }
        }
        // Entries stay aligned with preferenceFields() by index, which readPreferenceEntries
        // relies on.
        entries.push_back(entry);
    }
    return entries;
}

PreferencesReadBack readPreferenceEntries(const PreferenceEntries& entries, const PreferenceEntries& filled)
{
    PreferencesReadBack result;
    const std::vector<PreferenceField>& fields = preferenceFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const PreferenceField& field = fields[i];
        // A form with fewer entries than fields reads the missing ones as default entries, which
        // count as edited unless `filled` holds an equal one.
        const PreferenceEntry entry = i < entries.size() ? entries[i] : PreferenceEntry{};
        // An entry equal to what was filled is not re-parsed; its value in force is taken, so
        // rounding in the shown text never changes the stored value.
        const bool untouched = i < filled.size() && entry == filled[i];
        std::optional<PreferenceValue> value
                = untouched ? std::optional<PreferenceValue>(preferenceValue(field.key)) : readEdited(field, entry);
        if (value && !storedValueAllowed(field.key, *value))
            value.reset();
        if (!value) {
            // The first refusal ends the read and is returned with the values staged so far. A
            // field without a message gives an empty text.
            result.refusal = PreferenceRefusal{QString::fromUtf8(field.message ? field.message : ""), {}};
            return result;
        }
        // Only a LOCK_BABYMODE already staged is consulted; when it is true, BabyMode is staged as
        // on whatever the form says.
        if (field.key == "BabyMode") {
            const StagedPreference* lock = findStaged(result.values, "LOCK_BABYMODE");
            if (lock && std::get<bool>(lock->value))
                value = true;
        }
        result.values.push_back({field.key, *value});
        // The pair test sees everything staged so far, this field included.
        if (auto refusal = checkPair(result.values, field)) {
            result.refusal = refusal;
            return result;
        }
        if (field.key == "ION_RESET") {
            // kept with its amount when that was not edited, so nothing changes unasked
            result.values.push_back({"LOG_ION_RESET",
                                     untouched ? preferenceValue("LOG_ION_RESET")
                                               : PreferenceValue(std::log(std::get<double>(*value)))});
        }
    }
    return result;
}

namespace {

QString keyAsCaption(std::string_view key)
{
    // A string_view need not end in a null, so the length is passed along.
    return QString::fromUtf8(key.data(), static_cast<int>(key.size()));
}

PreferenceRefusal conflictRefusal(const std::vector<std::string>& keys, const PreferenceCaption& caption)
{
    QStringList named;
    for (const std::string& key : keys) {
        const QString shown = caption ? caption(key) : QString();
        const QString name = keyAsCaption(key);
        // A key appears as 'caption (KEY)' when a caption exists and differs from the key, else as
        // 'KEY'.
        named << (shown.isEmpty() || shown == name ? QStringLiteral("'%1'").arg(name)
                                                   : QStringLiteral("'%1' (%2)").arg(shown, name));
    }
    // The wording switches between singular and plural with the number of conflicting keys.
    const bool one = keys.size() == 1;
    return {QStringLiteral("Another window of the program changed %1 in the preferences file since this window read "
                           "%2, so nothing was saved")
                    .arg(named.join(QStringLiteral(", ")), one ? QStringLiteral("it") : QStringLiteral("them")),
            QStringLiteral("The form keeps the values you entered. Press Save again to put %1 in place of the other "
                           "window's, or Discard to keep %2.")
                    .arg(one ? QStringLiteral("this window's value") : QStringLiteral("this window's values"),
                         one ? QStringLiteral("the other window's value")
                             : QStringLiteral("the other window's "
                                              "values"))};
}

} // namespace

std::optional<PreferenceRefusal> savePreferences(const PreferenceEntries& entries, const PreferenceEntries& filled,
                                                 const PreferenceAssignment& assign, const PreferenceCaption& caption)
{
    PreferencesReadBack read = readPreferenceEntries(entries, filled);
    if (read.refusal)
        return read.refusal;

    // While a calculation runs, the whole save is refused if any engine-read key would change, so
    // no other key is saved either.
    if (calculationsRunning() > 0) {
        for (const StagedPreference& s : read.values)
            if (engineReads(s.key) && s.value != preferenceValue(s.key))
                return runningRefusal(solverSettingsLockedText);
    }

    // Only what this window changed is put into force and written, each key over the file
    // as it is now: a key this window left alone keeps whatever another window saved.
    std::vector<StagedPreference> previous;
    std::vector<std::string_view> changed;
    for (const StagedPreference& s : read.values) {
        const PreferenceValue inForce = preferenceValue(s.key);
        if (s.value != inForce) {
            previous.push_back({s.key, inForce});
            changed.push_back(s.key);
            // Each changed value is put in force before the write, and its old value is kept in
            // `previous`.
            assign(s.key, s.value);
        }
    }
    if (changed.empty())
        return std::nullopt; // nothing to write, nothing of another window's to undo
    const PreferenceKeysWrite written = writeChangedPreferences(changed);
    // On every status but Written the old values are put back, so what is in force matches the
    // file again.
    if (written.status != PreferenceKeysWriteStatus::Written) {
        for (const StagedPreference& s : previous)
            assign(s.key, s.value);
    }
    if (written.status == PreferenceKeysWriteStatus::Conflict) {
        // Another window's value is what the file holds: this window takes it now, so that
        // Discard leaves the window on it; Save again puts the form's value in.
        for (const auto& section : written.theirs.items())
            for (const auto& key : section.value().items())
                takePreferenceValue(key.key(), key.value());
    }
    // The path in force, shown in the failure boxes.
    const QString path = QString::fromStdString(PREFERENCES);
    switch (written.status) {
    case PreferenceKeysWriteStatus::Written: return std::nullopt;
    case PreferenceKeysWriteStatus::Conflict: return conflictRefusal(written.conflicts, caption);
    case PreferenceKeysWriteStatus::CannotOpen:
        return PreferenceRefusal{QString::fromUtf8(preferencesCannotBeOpened), path};
    case PreferenceKeysWriteStatus::Unparsable:
        // A damaged file may still be repaired by hand: it is never replaced.
        return PreferenceRefusal{QStringLiteral("The preferences file could not be read, so nothing was saved: ")
                                         + path,
                                 QStringLiteral("Repair or remove the file, or discard the changes.")};
    // WriteFailed falls through to the general box, which carries the write's error text.
    case PreferenceKeysWriteStatus::WriteFailed: break;
    }
    return PreferenceRefusal{QStringLiteral("The preferences file could not be written: ") + path,
                             QString::fromStdString(written.error)};
}

Reported<std::optional<PreferenceRefusal>> resetPreferences()
{
    // While a calculation runs, reset is refused only if some engine-read field is not already at
    // its default. Otherwise restoring defaults changes nothing the solvers read.
    if (calculationsRunning() > 0) {
        for (const PreferenceField& field : preferenceFields())
            if (field.engineReads && preferenceValue(field.key) != preferenceDefault(field.key))
                return {runningRefusal("The preferences cannot be reset while a calculation or a nozzle "
                                       "optimisation is running"),
                        {}};
    }
    // Success carries no refusal, only the messages from restoring the defaults.
    return {std::nullopt, restoreDefaultPreferences().messages};
}

// Maps the name of a changed widget to the result bits it affects; any other widget affects none.
int resultBitsOfChange(std::string_view widget)
{
    if (widget == "combo_TYPE_RESULTS")
        return preferences_result::ResultsView;
    if (widget == "combo_WINSTYLE" || widget == "combo_COMB_EV")
        return preferences_result::Style;
    return 0;
}

MessageRequest babyModeLockQuestion()
{
    MessageRequest request;
    request.icon = Msg::Critical;
    request.text = QStringLiteral("This program will be permanently locked in Babymode, which restricts many of its "
                                  "capabilities. Are you sure?");
    request.informativeText = QStringLiteral("This process cannot be reverted in the application. It can only be "
                                             "reverted manually editing the preferences file");
    request.buttons = Msg::Yes | Msg::Cancel;
    // Cancel is the default button, so the lock needs an explicit Yes.
    request.defaultButton = Msg::Cancel;
    return request;
}
