// What the nozzle tab reads from the files without widgets: a stored entry as its form
// can show it, and the optimisation panel's two lists.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/flags.h"
#include "core/preferences.h"
#include "nozzle/nozzle_store.h"
#include "nozzle/selection_lists.h"
#include "support/qstring_printer.h"
#include "support/scoped_preference.h"
#include "support/temp_app_dir.h"

using nlohmann::json;

namespace {

TEST(NozzleTabFiles, AStoredEntryTheFormCanShow)
{
    json stored = json::parse(R"({"Options": false, "Parameters": [50, 25, 100, 45, 125, 2, 37.5, 9.55, 60, 5],
                                  "Points": 100, "Type": 0, "Units": 3})");
    const std::optional<NozzleEntry> shown = entryTheFormShows(stored);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->units, 3);
    EXPECT_EQ(shown->points, 100u);
    // The form offers mm, cm, dm and m only; an entry it cannot parse is none either.
    for (const int units : {-1, 4, 65536}) {
        stored["Units"] = units;
        EXPECT_FALSE(entryTheFormShows(stored)) << units;
    }
    stored["Units"] = 0;
    stored.erase("Points");
    EXPECT_FALSE(entryTheFormShows(stored));
}

class PanelListsTest : public ::testing::Test {
protected:
    void SetUp() override { flagsF = 0; }
    void TearDown() override { flagsF = 0; }
    TempAppDir app;
    ScopedPreference<std::string> propellants{PROPELLANT, app.dataFile("Propellants.json")};
    ScopedPreference<std::string> grains{GRAIN, app.dataFile("Grains.json")};
};

TEST_F(PanelListsTest, EachListKeepsThePositionOfItsSelection)
{
    app.write("Data/Propellants.json", R"({"B": {}, "A": {}})");
    app.write("Data/Grains.json", R"({"G": {}, "H": {}})");
    PanelLists lists = panelLists(1, 2);
    EXPECT_FALSE(lists.refusal);
    EXPECT_EQ(lists.propellants, (QStringList{"A", "B"}));
    EXPECT_EQ(lists.propellantIndex, 1);
    EXPECT_EQ(lists.grains, (QStringList{"Current", "G", "H"}));
    EXPECT_EQ(lists.grainIndex, 2);
    EXPECT_EQ(flagsF, 0u);

    // No stored items: no propellant selected, "Current" selected.
    app.write("Data/Propellants.json", "{}");
    app.write("Data/Grains.json", "{}");
    lists = panelLists(1, 2);
    EXPECT_TRUE(lists.propellants.isEmpty());
    EXPECT_EQ(lists.propellantIndex, -1);
    EXPECT_EQ(lists.grains, QStringList{"Current"});
    EXPECT_EQ(lists.grainIndex, 0);
}

TEST_F(PanelListsTest, AFileThatCannotBeOpenedGivesItsBox)
{
    // A folder in place of a file cannot be opened as one. The grains are not read after
    // the propellants' box: their missing file raises no code.
    std::filesystem::create_directories(PROPELLANT);
    PanelLists lists = panelLists(0, 0);
    EXPECT_EQ(lists.refusal,
              QString("Propellant file could not be opened, it may be opened by another software or "
                      "have accesibility restrictions"));
    EXPECT_TRUE(lists.propellants.isEmpty());
    EXPECT_TRUE(lists.grains.isEmpty());
    EXPECT_EQ(flagsF, 0u);

    std::filesystem::remove(PROPELLANT);
    app.write("Data/Propellants.json", R"({"A": {}})");
    std::filesystem::create_directories(GRAIN);
    lists = panelLists(0, 0);
    EXPECT_EQ(lists.refusal,
              QString("Grain file could not be opened, it may be opened by another software or have "
                      "accesibility restrictions"));
    EXPECT_TRUE(lists.propellants.isEmpty());
}

} // namespace
