// Two windows of the program saving their preferences into one file: this test process is
// one window, the preferences harness (another process) the other. A save writes only
// the keys its window changed, over the file as it is now.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/preferences/preferences_test_support.h"
#include "support/child_process.h"

namespace {

class PreferencesTwoWindows : public PreferencesTest {
protected:
    // The other window: loads the preferences, types `text` into the field of `key` and
    // saves; returns what it printed ("saved" or its refusal).
    std::string otherWindowSaves(const std::string& key, const std::string& text)
    {
        ChildProcess other(KAVRO_PREFERENCES_HARNESS, {app.path(), key, text});
        EXPECT_TRUE(other.started());
        const std::string said = other.readLine();
        EXPECT_EQ(other.wait(), 0);
        return said;
    }
    // This window's dialog, opened on the values in force, with `key` typed in.
    static std::optional<PreferenceRefusal> thisWindowSaves(std::string_view key, const QString& text)
    {
        const PreferenceEntries filled = entriesInForce();
        PreferenceEntries entries = filled;
        entries[fieldIndex(key)].text = text;
        return savePreferences(entries, filled);
    }
    nlohmann::json general() const { return fileDocument()["General"]; }
};

} // namespace

// The case first seen: both windows open, each changes a different key; the file keeps
// both changes, and a save with nothing changed takes neither back.
TEST_F(PreferencesTwoWindows, DifferentKeysAreBothKept)
{
    ASSERT_EQ(otherWindowSaves("NUM_DIS_PREC", "7"), "saved");
    EXPECT_EQ(general()["NUM_DIS_PREC"], 7);

    const auto refusal = thisWindowSaves("IMG_WIDTH", "1024");
    EXPECT_FALSE(refusal.has_value()) << refusal->text.toStdString();
    EXPECT_EQ(general()["NUM_DIS_PREC"], 7); // the other window's change stays
    EXPECT_EQ(general()["IMG_WIDTH"], 1024);
    EXPECT_EQ(IMG_WIDTH, 1024u);
    EXPECT_EQ(NUM_DIS_PREC, 10); // this window still shows its own digits

    // The other way round: the other window changes the height, this window saves with
    // nothing changed. Nothing of the other window's is undone.
    ASSERT_EQ(otherWindowSaves("IMG_HEIGHT", "600"), "saved");
    const std::string before = readFileText(preferencesFile());
    EXPECT_FALSE(savePreferences(entriesInForce(), entriesInForce()).has_value());
    EXPECT_EQ(readFileText(preferencesFile()), before);
    EXPECT_EQ(general()["IMG_HEIGHT"], 600);
    EXPECT_EQ(general()["NUM_DIS_PREC"], 7);
}

// Both windows change the same key: the second is told which key, keeps its value, and
// a second Save puts it in. The other window's value is never silently undone.
TEST_F(PreferencesTwoWindows, SameKeyTellsTheSecondWindowAndSaveAgainPutsItsValueIn)
{
    ASSERT_EQ(otherWindowSaves("IMG_HEIGHT", "500"), "saved");

    auto refusal = thisWindowSaves("IMG_HEIGHT", "600");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->text.contains("IMG_HEIGHT")) << refusal->text.toStdString();
    EXPECT_TRUE(refusal->text.startsWith("Another window of the program changed")) << refusal->text.toStdString();
    EXPECT_TRUE(refusal->informativeText.contains("Press Save again")) << refusal->informativeText.toStdString();
    EXPECT_EQ(general()["IMG_HEIGHT"], 500); // nothing written
    EXPECT_EQ(IMG_HEIGHT, 500u); // the form's value is not put into force: the file's is

    // Asked again, this window's value goes in.
    refusal = thisWindowSaves("IMG_HEIGHT", "600");
    EXPECT_FALSE(refusal.has_value()) << refusal->text.toStdString();
    EXPECT_EQ(general()["IMG_HEIGHT"], 600);
    EXPECT_EQ(IMG_HEIGHT, 600u);

    // Both set the same value: nothing to tell.
    ASSERT_EQ(otherWindowSaves("DIG_OUT", "12"), "saved");
    EXPECT_FALSE(thisWindowSaves("DIG_OUT", "12").has_value());
    EXPECT_EQ(general()["DIG_OUT"], 12);
}

// Two keys changed on both sides are named together; a key changed only here goes in
// with them on the second Save.
TEST_F(PreferencesTwoWindows, EveryConflictingKeyIsNamed)
{
    ASSERT_EQ(otherWindowSaves("IMG_WIDTH", "900"), "saved");
    ASSERT_EQ(otherWindowSaves("DIG_OUT", "9"), "saved");
    const PreferenceEntries filled = entriesInForce();
    PreferenceEntries entries = filled;
    entries[fieldIndex("IMG_WIDTH")].text = "1000";
    entries[fieldIndex("DIG_OUT")].text = "8";
    entries[fieldIndex("CS_PLOT_POINTS")].text = "200";
    const auto captions = [](std::string_view key) {
        return key == "IMG_WIDTH" ? QStringLiteral("Image width (pixels)") : QString();
    };
    auto refusal = savePreferences(entries, filled, setPreferenceValue, captions);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->text.contains("'Image width (pixels)' (IMG_WIDTH)")) << refusal->text.toStdString();
    EXPECT_TRUE(refusal->text.contains("'DIG_OUT'")) << refusal->text.toStdString();
    EXPECT_FALSE(refusal->text.contains("CS_PLOT_POINTS"));
    EXPECT_EQ(fileDocument()["PropTab"]["CS_PLOT_POINTS"], 100);

    EXPECT_FALSE(savePreferences(entries, filled, setPreferenceValue, captions).has_value());
    EXPECT_EQ(general()["IMG_WIDTH"], 1000);
    EXPECT_EQ(general()["DIG_OUT"], 8);
    EXPECT_EQ(fileDocument()["PropTab"]["CS_PLOT_POINTS"], 200);
}

// One window saving the same key again and again, with no other window about: each save
// is its own, never another window's change to be told of.
TEST_F(PreferencesTwoWindows, ThisWindowsOwnEarlierSaveIsNoOtherWindowsChange)
{
    for (const char* width : {"1000", "1100", "800", "1100"}) {
        SCOPED_TRACE(width);
        const auto refusal = thisWindowSaves("IMG_WIDTH", width);
        EXPECT_FALSE(refusal.has_value()) << refusal->text.toStdString();
        EXPECT_EQ(general()["IMG_WIDTH"], std::stoi(width));
        EXPECT_EQ(IMG_WIDTH, static_cast<uint32_t>(std::stoi(width)));
    }
}

// This window saved 700, the other window then 660; this window types 720 and is told.
// The file holds 660, and so does this window from then on: Discard leaves it there (the
// next dialog shows it, the exports use it), Save again puts 720 in, and typing back the
// 700 this window had before is a change of its own too.
TEST_F(PreferencesTwoWindows, AfterTheConflictTheWindowHoldsTheFilesValue)
{
    ASSERT_FALSE(thisWindowSaves("IMG_HEIGHT", "700").has_value());
    ASSERT_EQ(otherWindowSaves("IMG_HEIGHT", "660"), "saved");

    const PreferenceEntries filled = entriesInForce();
    PreferenceEntries entries = filled;
    entries[fieldIndex("IMG_HEIGHT")].text = "720";
    ASSERT_TRUE(savePreferences(entries, filled).has_value());
    EXPECT_EQ(general()["IMG_HEIGHT"], 660);
    EXPECT_EQ(IMG_HEIGHT, 660u); // what Discard leaves in force
    EXPECT_EQ(entriesInForce()[fieldIndex("IMG_HEIGHT")].text, "660"); // what the next dialog shows

    // The dialog still open: 700 typed where 660 is now in force goes in as this window's.
    PreferenceEntries shown = entriesInForce();
    PreferenceEntries typed = shown;
    typed[fieldIndex("IMG_HEIGHT")].text = "700";
    EXPECT_FALSE(savePreferences(typed, shown).has_value());
    EXPECT_EQ(general()["IMG_HEIGHT"], 700);
    EXPECT_EQ(IMG_HEIGHT, 700u);

    // A value the other window saved that no dialog accepts is taken as a start would
    // take it: the default.
    nlohmann::json document = fileDocument();
    document["General"]["IMG_HEIGHT"] = 3; // by hand, under the dialog's least of 10
    app.write("Data/Preferences.json", document.dump(4));
    EXPECT_TRUE(thisWindowSaves("IMG_HEIGHT", "720").has_value());
    EXPECT_EQ(IMG_HEIGHT, 450u);
}

// Three windows each saving a key of their own, all in one section, as fast as they can:
// no save is refused, and each key ends as its window left it.
TEST_F(PreferencesTwoWindows, ThreeWindowsSavingThreeKeysAreNeverRefused)
{
    struct Window {
        const char* key;
        const char* text;
        int value;
    };
    const std::vector<Window> windows = {{"IMG_WIDTH", "1024", 1024}, {"IMG_HEIGHT", "600", 600}, {"DIG_OUT", "9", 9}};
    constexpr const char* saves = "61"; // odd: the last save types the text
    std::vector<std::unique_ptr<ChildProcess>> running;
    for (const Window& w : windows)
        running.push_back(std::make_unique<ChildProcess>(KAVRO_PREFERENCES_HARNESS,
                                                         std::vector<std::string>{app.path(), w.key, w.text, saves}));
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(windows[i].key);
        ASSERT_TRUE(running[i]->started());
        const std::string refused = running[i]->readLine();
        const std::string first = running[i]->readLine();
        EXPECT_EQ(refused, "0") << first;
        EXPECT_EQ(running[i]->wait(), 0);
    }
    for (const Window& w : windows)
        EXPECT_EQ(general()[w.key], w.value) << w.key;
}
