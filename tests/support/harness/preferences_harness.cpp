// A second window of the program as far as its preferences go, for the tests of what two
// windows share. One run:
//   <application folder> <key> <text>  loads the preferences beside that folder, types
//                                      <text> into the dialog's field of <key>, saves, and
//                                      prints "saved" or the text of the refusal.
#include <cstdio>
#include <string>

#include "core/preference_file.h"
#include "core/preferences.h"
#include "shell/preferences_fields.h"
#include "shell/preferences_form.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    appDirectory = argv[1];
    if (!loadPreferences().value)
        return 3;
    const PreferenceField* field = preferenceField(argv[2]);
    if (!field)
        return 4;
    const PreferenceEntries filled = entriesInForce();
    PreferenceEntries entries = filled;
    for (size_t i = 0; i < preferenceFields().size(); ++i)
        if (&preferenceFields()[i] == field)
            entries[i].text = QString::fromUtf8(argv[3]);
    const auto refusal = savePreferences(entries, filled);
    std::printf("%s\n", refusal ? refusal->text.toStdString().c_str() : "saved");
    return 0;
}
