// A second window of the program as far as its preferences go, for the tests of what two
// windows share. One run does one of:
//   <application folder> <key> <text>  loads the preferences beside that folder, types
//                                      <text> into the dialog's field of <key>, saves, and
//                                      prints "saved" or the text of the refusal;
//   <application folder> <key> <text> <count>
//                                      the same, <count> saves one after the other, typing
//                                      <text> and the value it started with in turn; prints
//                                      how many saves were refused, then the first refusal;
//   switch <application folder> <n> <path>
//                                      loads the preferences and switches data file n (0
//                                      species ... 6 configurations, as the File menu lists
//                                      them) to <path>; prints "changed", "not recorded" or
//                                      "failed".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/preference_file.h"
#include "core/preferences.h"
#include "shell/data_file_switch.h"
#include "shell/preferences_fields.h"
#include "shell/preferences_form.h"

namespace {

int switchFile(const char* folder, int index, const std::string& path)
{
    appDirectory = folder;
    if (!loadPreferences().value || index < 0 || index >= static_cast<int>(dataFileSwitches().size()))
        return 3;
    const SwitchOutcome outcome = switchDataFile(dataFileSwitches()[static_cast<std::size_t>(index)], path).value;
    std::printf("%s\n",
                outcome == SwitchOutcome::Changed               ? "changed"
                        : outcome == SwitchOutcome::NotRecorded ? "not recorded"
                                                                : "failed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "switch")
        return switchFile(argv[2], std::atoi(argv[3]), argv[4]);
    if (argc != 4 && argc != 5)
        return 2;
    appDirectory = argv[1];
    if (!loadPreferences().value)
        return 3;
    const PreferenceField* field = preferenceField(argv[2]);
    if (!field)
        return 4;
    size_t at = 0;
    for (size_t i = 0; i < preferenceFields().size(); ++i)
        if (&preferenceFields()[i] == field)
            at = i;
    const QString typed = QString::fromUtf8(argv[3]);
    const QString first = entriesInForce()[at].text;
    if (argc == 4) {
        const PreferenceEntries filled = entriesInForce();
        PreferenceEntries entries = filled;
        entries[at].text = typed;
        const auto refusal = savePreferences(entries, filled);
        std::printf("%s\n", refusal ? refusal->text.toStdString().c_str() : "saved");
        return 0;
    }
    const int count = std::atoi(argv[4]);
    int refused = 0;
    std::string firstRefusal;
    for (int i = 0; i < count; ++i) {
        const PreferenceEntries filled = entriesInForce();
        PreferenceEntries entries = filled;
        entries[at].text = i % 2 == 0 ? typed : first;
        if (const auto refusal = savePreferences(entries, filled)) {
            if (refused++ == 0)
                firstRefusal = refusal->text.toStdString();
        }
    }
    std::printf("%d\n%s\n", refused, firstRefusal.c_str());
    return 0;
}
