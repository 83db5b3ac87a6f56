// The browser's check boxes saved by two windows on one file: each writes only the
// entries whose box it changed, over the file as it is now. Two lists built from one
// file in this process stand for two windows (every write goes through the file).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "databases/active_choices.h"
#include "support/database_globals.h"
#include "support/temp_app_dir.h"

using nlohmann::json;

namespace {

class ActiveChoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        SPECIES = app.dataFile("Species.json");
        app.write("Data/Species.json", R"({
            "Ar":  {"Composition": [[1.0, "Ar"]], "Phase": 0, "isActive": true},
            "H2O": {"Composition": [[2.0, "H"], [1.0, "O"]], "Phase": 0, "isActive": false},
            "OH":  {"Composition": [[1.0, "O"], [1.0, "H"]], "Phase": 0, "isActive": true},
            "CO":  {"Composition": [[1.0, "C"], [1.0, "O"]], "Phase": 0}
        })");
    }
    void TearDown() override { restoreBrowserGlobals(); }

    // A window's list as built from the file now: every box as the file says.
    static std::vector<ActiveChoice> listed()
    {
        std::vector<ActiveChoice> list;
        const json document = readJsonFile(SPECIES).document;
        for (auto it = document.begin(); it != document.end(); ++it) {
            const bool active = entryIsActive(document, it.key());
            list.push_back({it.key(), active, active});
        }
        return list;
    }
    static void tick(std::vector<ActiveChoice>& list, const std::string& name, bool state)
    {
        for (ActiveChoice& c : list)
            if (c.name == name)
                c.chosen = state;
    }
    static json stored(const std::string& name) { return readJsonFile(SPECIES).document[name]["isActive"]; }

    TempAppDir app;
};

} // namespace

TEST_F(ActiveChoices, DifferentBoxesOfTwoWindowsAreBothKept)
{
    std::vector<ActiveChoice> a = listed();
    std::vector<ActiveChoice> b = listed();
    tick(a, "H2O", true);
    tick(b, "OH", false);
    EXPECT_EQ(saveActiveChoices(ChemicalDatabase::Species, a).status, ActiveChoicesSaveStatus::Saved);
    EXPECT_EQ(saveActiveChoices(ChemicalDatabase::Species, b).status, ActiveChoicesSaveStatus::Saved);
    EXPECT_EQ(stored("H2O"), true); // a's change, which b's list still shows unticked
    EXPECT_EQ(stored("OH"), false);
    EXPECT_EQ(stored("Ar"), true);
    EXPECT_FALSE(readJsonFile(SPECIES).document["CO"].contains("isActive")); // nobody's box changed it

    // A save with nothing changed writes nothing: a's list still shows OH ticked.
    const std::string before = app.read("Data/Species.json");
    tick(a, "H2O", true);
    EXPECT_EQ(saveActiveChoices(ChemicalDatabase::Species, a).status, ActiveChoicesSaveStatus::Saved);
    EXPECT_EQ(app.read("Data/Species.json"), before);
}

// Both windows change one box: with two states they can only agree, so the second save
// finds the file already holding its choice and nothing is undone or told.
TEST_F(ActiveChoices, SameBoxChangedByBothWindowsAgrees)
{
    std::vector<ActiveChoice> a = listed();
    std::vector<ActiveChoice> b = listed();
    tick(a, "Ar", false);
    tick(b, "Ar", false);
    tick(b, "H2O", true);
    ASSERT_EQ(saveActiveChoices(ChemicalDatabase::Species, a).status, ActiveChoicesSaveStatus::Saved);
    EXPECT_EQ(saveActiveChoices(ChemicalDatabase::Species, b).status, ActiveChoicesSaveStatus::Saved);
    EXPECT_EQ(stored("Ar"), false);
    EXPECT_EQ(stored("H2O"), true);

    // After its save a window's list knows its own states: ticking Ar back is a change.
    tick(b, "Ar", true);
    EXPECT_EQ(saveActiveChoices(ChemicalDatabase::Species, b).status, ActiveChoicesSaveStatus::Saved);
    EXPECT_EQ(stored("Ar"), true);
}

// An entry another window deleted stays deleted; a damaged file is left alone.
TEST_F(ActiveChoices, VanishedEntriesAndDamagedFiles)
{
    std::vector<ActiveChoice> a = listed();
    tick(a, "H2O", true);
    app.write("Data/Species.json", R"({"Ar": {"Composition": [[1.0, "Ar"]], "isActive": false}})");
    EXPECT_EQ(saveActiveChoices(ChemicalDatabase::Species, a).status, ActiveChoicesSaveStatus::Saved);
    EXPECT_EQ(readJsonFile(SPECIES).document,
              json::parse(R"({"Ar": {"Composition": [[1.0, "Ar"]], "isActive": false}})"));

    tick(a, "Ar", false);
    app.write("Data/Species.json", "{ broken");
    EXPECT_EQ(saveActiveChoices(ChemicalDatabase::Species, a).status, ActiveChoicesSaveStatus::Unparsable);
    EXPECT_EQ(app.read("Data/Species.json"), "{ broken");
}
