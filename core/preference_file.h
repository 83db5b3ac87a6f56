#pragma once
// The preferences file: loading every preference value from it at start-up (and when
// the user switches files), recording the data-file paths, and the reset to defaults.
//
// The default file is appDirectory + "/Data/Preferences.json"; its "Files"."PREFERENCES"
// entry may redirect to another file, which is then the file in use (PREFERENCES).
// Every operation reads the whole document, changes its own members and writes the
// document back atomically; unknown members are kept. A file in use that exists but is
// not a JSON object is never replaced: its code is raised and it stays as the user left
// it. What must be reported (a failed write, a file left alone) is handed back to the
// caller's view: critical boxes titled "KAVRO", with the program's icon, without parent.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/view_message.h"

// Every read of a preferences file (the default one, a redirect, the file in use, a file
// chosen to become one). A key written twice keeps its last value, as JSON readers
// commonly take it: the keys name settings, not items, so a repeat hides nothing and
// the rest of the file stays in force.
JsonReadResult readPreferencesFile(const std::string& path);

// What a read of the preferences file gives a later write over it (writeJsonFileOver):
// taken before the document is changed.
JsonBase preferencesBase(const JsonReadResult& read);
// Writes `document`, the document of `base` as an operation changed it, under the file's
// lock: the sections another window changed meanwhile stay as it left them (one changed
// on both sides refuses the write). False with the reason when nothing was written.
bool writePreferencesOver(const std::string& path, const JsonBase& base, const nlohmann::json& document,
                          std::string* error = nullptr);

// Creates the Data folder beside the executable when it is missing (only a failure to
// create it is reported), fills all preference values and rewrites the file in use when
// its text is not what would be written (unless it is unparsable: then the values are
// the defaults and the file is left alone); a file that needs no change is neither
// locked nor written. The value is false only when an existing preferences file cannot
// be opened for reading (then nothing else changes except PREFERENCES, which names that
// file).
// Raises F15/F31 for the default file and F14/F30 for a redirect; a member that is
// missing, of the wrong JSON type, out of range of its type or outside its limits
// (preference_limits.h) takes its default, as do both values of a pair out of order.
Reported<bool> loadPreferences();

// Writes the data-file paths this window changed into "Files" of the file in use (all
// seven into a file made anew). The value is true when the paths are recorded. An
// existing file that cannot be opened is reported and left alone; a missing one raises
// F14; an unparsable one raises F30, is reported and left alone; a path another window
// changed too is not written (writeDataFilePaths) and is reported.
Reported<bool> saveDataFilePaths();

// The Preferences dialog's reset: every value back to its default except the "Files"
// paths and LOCK_BABYMODE (BabyMode keeps its value while LOCK_BABYMODE is set),
// PATH_EXPORT = appDirectory + "/Exports", then the reset values are written into the
// file in use (not when it is unparsable: F30, reported, left alone). The value is true
// when the file was written. The dialog then ends with restoreDefaultDialogResult.
Reported<bool> restoreDefaultPreferences();
constexpr int restoreDefaultDialogResult = 6;

// ---- Saving only what this window changed ----------------------------------------------
// Every window (process) keeps, key by key, the value it last read from the file in use
// or wrote to it: its baseline. The load sets every key, a reset the keys it resets, a
// save or a change of the data-file paths the keys it wrote. A key whose value in the
// file differs from the baseline was changed by another window since.

enum class PreferenceKeysWriteStatus {
    Written,
    Conflict, // another window changed a key of `keys` too: nothing was written
    CannotOpen, // the file exists but cannot be opened: nothing was written
    Unparsable, // the file exists but is not a JSON object (F30): it was left alone
    WriteFailed, // the lock could not be taken or the write failed: nothing was written
};

struct PreferenceKeysWrite {
    PreferenceKeysWriteStatus status = PreferenceKeysWriteStatus::Written;
    std::vector<std::string> conflicts; // the keys of a Conflict, in the order given
    nlohmann::json theirs = nlohmann::json::object(); // a Conflict's keys as the file holds them, by section
    std::string error; // why a WriteFailed wrote nothing
};

// Writes the values in force of `keys` (keys of the value table: the ones this window
// changed) into the file in use, each over the file as it is now: every other key keeps
// what the file holds, whichever window wrote it. The file is read and written under its
// lock, so saves of different keys from several windows never refuse each other. A key
// whose value in the file differs both from this window's baseline and from the value in
// force was changed by another window as well: nothing is written, the keys are named
// (with the file's values in `theirs`), and the baseline of each becomes the file's
// value, so that the same write asked again puts this window's value in. A missing file
// (F14) is created with every value in force.
PreferenceKeysWrite writeChangedPreferences(const std::vector<std::string_view>& keys);

// The data-file paths this window changed, written as writeChangedPreferences writes keys
// ("Files" keys: "SPECIES" ... "CONFIGURATIONS"); a path another window changed too is a
// Conflict, and asked again this window's path goes in. The boxes of a file that cannot
// be opened, read or written come with it; a Conflict has none (the caller says it).
Reported<PreferenceKeysWrite> writeDataFilePaths();

// Puts the file's value `value` of the preference `key` into force, as a load takes a
// member (of the wrong type or outside its limits: the default). False for an unknown key.
bool takePreferenceValue(std::string_view key, const nlohmann::json& value);

// Puts the current value of the preference `key` into its section of `document`, in
// the file's value form. Returns false for an unknown key or a "Files" key.
bool storePreference(nlohmann::json& document, std::string_view key);

// The preferences file the starting data set holds: every value at its default, in the
// file's value forms, except the nine whose defaults depend on where the program is (the
// "Files" paths and PATH_EXPORT). A load forms those from appDirectory without counting
// it as a repair, so the file works wherever the set is placed and a first start raises
// no code.
nlohmann::json startingPreferencesDocument();

// The critical message shown when the preferences file cannot be opened at start-up.
extern const char* const preferencesOpenFailedAtStart;
