// The databases changed on disk between two clicks of the c* tools: the next click builds
// the tab's mixture from the files as they are then, with the codes and refusals of those
// files; with nothing changed it reads and parses nothing again.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/held_file.h"
#include "engine/chemistry/mixture.h"
#include "propellant/compatibility.h"
#include "propellant/propellant_model.h"
#include "propellant/tab_fixture.h"
#include "support/foreign_save.h"

namespace {

using nlohmann::json;

// The heat of formation of a species of the mixture [J/kmol]; 0 when it has none.
double enthalpyOf(const Mixture& m, const std::string& name)
{
    for (const auto& s : m.species)
        if (s && s->name == name)
            return s->formationEnthalpy;
    return 0.0;
}

// Puts the species path back after a test that switched it, also on failure.
class SpeciesPathGuard {
public:
    SpeciesPathGuard() : previous_(SPECIES) { }
    ~SpeciesPathGuard() { SPECIES = previous_; }

private:
    std::string previous_;
};

class ChangedDatabasesClick : public PropellantTabTest {
protected:
    // The tab's rows Fuel and Oxidiser, 1 and 3; the lists as the tab keeps them.
    std::vector<ReactantRowText> rows() const { return {{"Fuel", "1"}, {"Oxidiser", "3"}}; }
    void showRows()
    {
        showViewMessages(nullptr, updateCompatibleSpeciesFor({"Fuel", "Oxidiser"}));
        showReported(nullptr, updateCompatibleReactionsFor(false));
    }
    // A click of "Display C*" as far as the files go: the tab's mixture built anew.
    bool click() { return showReported(nullptr, model.buildMixture("P", rows())); }

    PropellantModel model;
};

} // namespace

TEST_F(ChangedDatabasesClick, TheNextClickSeesTheFilesAsTheyAre)
{
    const SpeciesPathGuard guard;
    const std::string species = dir.dataFile("Species.json");
    // Water's heat of formation from -241.8 to -241.9 MJ/kmol (as many characters).
    json edited = tab_fixture::speciesDoc();
    edited["H2O"]["Enthalpy"][0] = -241.9e6;
    const double ratio = 241.9 / 241.8;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool built;
        double water; // water's heat of formation after the click over the first (0: none)
        bool hydroxyl; // OH among its species
        QStringList shown;
        uint32_t fileCodes;
    };
    const Case cases[] = {
            {"an entry edited in place",
             [&] { writeInPlace(species, serializeJson(edited)); },
             true,
             ratio,
             true,
             {},
             0},
            {"the file replaced by one without OH",
             [&] {
                 json without = tab_fixture::speciesDoc();
                 without.erase("OH");
                 replaceByRename(species, serializeJson(without));
             },
             true,
             1.0,
             false,
             {},
             0},
            {"the file no longer JSON",
             [&] { writeInPlace(species, "{"); },
             false,
             1.0,
             true,
             {"Load aborted: the species file " + QString::fromStdString(species)
              + " could not be read (it is not a valid species file)"},
             code::F(16)},
            {"the file removed", [&] { std::filesystem::remove(species); }, true, 0.0, false, {}, code::F(0)},
            {"the data file switched",
             [&] {
                 writeInPlace(dir.dataFile("Other.json"), serializeJson(edited));
                 SPECIES = dir.dataFile("Other.json");
             },
             true,
             ratio,
             true,
             {},
             0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SPECIES.clear();
        showRows();
        ASSERT_TRUE(click());
        const double water = enthalpyOf(*model.mixture(), "H2O");
        ASSERT_LT(water, 0.0);
        boxes.clear();
        flagsF = 0;
        c.change();
        EXPECT_EQ(click(), c.built);
        EXPECT_EQ(boxes.texts(), c.shown);
        EXPECT_EQ(flagsF.load(), c.fileCodes);
        EXPECT_DOUBLE_EQ(enthalpyOf(*model.mixture(), "H2O"), water * c.water);
        EXPECT_EQ(enthalpyOf(*model.mixture(), "OH") != 0.0, c.hydroxyl);
    }
}

// With nothing changed, a second click parses nothing; the files have just been written,
// so their bytes are compared, each once.
TEST_F(ChangedDatabasesClick, AClickOverUnchangedFilesParsesNothing)
{
    showRows();
    ASSERT_TRUE(click());
    const HeldFileCounts before = heldFileCounts();
    ASSERT_TRUE(click());
    EXPECT_EQ(heldFileCounts().parses, before.parses);
    EXPECT_LE(heldFileCounts().reads - before.reads, 2u); // Species.json and Reactants.json
}
