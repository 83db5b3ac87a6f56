// Two windows of the program saving their preferences into one file: this test process is
// one window, the preferences harness (another process) the other. A save writes only
// the keys its window changed, over the file as it is now.
#include <string>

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
    EXPECT_EQ(IMG_HEIGHT, 450u); // nothing put into force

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
