// The data files a propellant's mixture comes from, changed on disk after the propellant
// was chosen: the next run start and the next choice see the change, with the codes and
// boxes a choice of the changed files gives; a run start over unchanged files loads
// nothing again.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/rocket_variables.h"
#include "propellant/fixture_entries.h"
#include "propellant/propellant_entry.h"
#include "stored_run_data.h"
#include "support/foreign_save.h"
#include "support/message_recorder.h"

using namespace calc;
using nlohmann::json;

namespace {

json propellant(const std::vector<std::string>& species)
{
    PropellantEntry e;
    e.composition = {{"Fuel", 1.0}, {"Oxidiser", 3.0}};
    e.elements = {"H", "O", "E"};
    e.species = species;
    return toJson(e);
}

// The heat of formation of water in the mixture [J/kmol], or 0 when it has none.
double waterEnthalpy(const Mixture& m)
{
    for (const auto& s : m.species)
        if (s && s->name == "H2O")
            return s->formationEnthalpy;
    return 0.0;
}

class ChangedDatabases : public ::testing::Test {
public:
    void SetUp() override
    {
        calc_test::resetCalculationGlobals();
        setEngineMessageHandler([](const EngineMessage&) {});
        ASSERT_TRUE(data.storeFixtureChemistry(json{{"P", propellant({"H2", "O2", "H2O", "OH", "H", "O"})}}));
        data.app.write("Data/Nozzles.json", "{\"Cone\": " + calc_test::startingConicalNozzle(100) + "}");
        model = std::make_unique<CalculationModel>(nullptr, defaultProviders());
        showViewMessages(nullptr, model->selectPropellant("P", false));
        const NozzleSelection nozzle = model->selectNozzle("Cone");
        ASSERT_TRUE(nozzle.loaded) << (nozzle.messages.empty() ? std::string()
                                                               : nozzle.messages[0].box.text.toStdString());
        ASSERT_EQ(flagsL.load(), 0u);
        water = waterEnthalpy(*model->mixture);
        ASSERT_LT(water, 0.0);
        form.name = "Run";
        form.propellantIndex = 0;
        form.propellant = "P";
        form.nozzleIndex = 1;
        form.nozzle = "Cone";
        form.pressure = "5";
        form.wallTemperature = "300";
        form.ambient = "0.1";
        form.frozenPosition = "0";
        boxes.clear();
    }
    void TearDown() override
    {
        model.reset();
        setEngineMessageHandler({});
        calc_test::resetCalculationGlobals();
    }

    calc_test::StoredRunData data;
    std::unique_ptr<CalculationModel> model;
    TabForm form;
    MessageRecorder boxes;
    double water = 0.0; // its heat of formation as first chosen
};

// The species file with the heat of formation of water changed from -241.8 to -241.9
// MJ/kmol (the same number of characters), written as the program writes it.
std::string otherWater()
{
    json species = fixture::speciesDoc();
    species["H2O"]["Enthalpy"][0] = -241.9e6;
    return serializeJson(species);
}
constexpr double edited = 241.9 / 241.8;

} // namespace

TEST_F(ChangedDatabases, TheNextRunAndTheNextChoiceSeeEveryChange)
{
    const std::string critical = "Calculations can not be performed with a critical error in propellant definition";
    const std::string other = data.app.dataFile("Other species.json");
    struct Case {
        const char* what;
        std::function<void()> change;
        double water; // heat of formation of water after it, over the first; 0: no mixture to run
        std::vector<std::string> species; // the run record's species names
        QStringList shown; // the boxes of the start, in order
        uint32_t fileCodes;
        uint32_t loadCodes;
    };
    const std::vector<std::string> all = {"H2", "O2", "H2O", "OH", "H", "O"};
    const Case cases[] = {
            {"nothing changed", [] {}, 1.0, all, {}, 0, 0},
            {"an entry edited in place", [&] { writeInPlace(SPECIES, otherWater()); }, edited, all, {}, 0, 0},
            {"the propellant's entry edited",
             [&] {
                 writeInPlace(PROPELLANT, serializeJson(json{{"P", propellant({"H2", "O2", "H2O"})}}));
             },
             1.0,
             {"H2", "O2", "H2O"},
             {},
             0,
             0},
            {"the file replaced without a species the propellant lists",
             [&] {
                 json species = fixture::speciesDoc();
                 species.erase("OH");
                 replaceByRename(SPECIES, serializeJson(species));
             },
             0,
             all,
             // The loader's box names the species and the file: no second box.
             {"Propellant load failed for 'P': the species 'OH' it lists is not in the species file "
              + QString::fromStdString(SPECIES)},
             0,
             code::L04},
            {"the file removed",
             [&] { std::filesystem::remove(SPECIES); },
             0,
             all,
             {QString::fromStdString(critical)},
             code::F(0),
             code::L07},
            {"the file no longer JSON",
             [&] { writeInPlace(SPECIES, "{\"H2\": "); },
             0,
             all,
             // One box, in the words of a load: the file with its path and what is wrong.
             {"Propellant load failed for 'P': the species file " + QString::fromStdString(SPECIES)
              + " could not be read (it is not a valid species file)"},
             code::F(16),
             code::L07},
            {"the data file switched",
             [&] {
                 writeInPlace(other, otherWater());
                 SPECIES = other;
             },
             edited,
             all,
             {},
             0,
             0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.change();

        // The next run start.
        RunStart start = model->prepareRun(form, FormActions{});
        showViewMessages(nullptr, start.messages);
        EXPECT_EQ(boxes.texts(), c.shown);
        EXPECT_EQ(start.propellantReloaded, std::string(c.what) != "nothing changed");
        EXPECT_EQ(flagsF.load(), c.fileCodes);
        EXPECT_EQ(flagsL.load() & code::propellantLoadCodes, c.loadCodes);
        ASSERT_EQ(start.run.has_value(), c.water > 0);
        if (start.run) {
            EXPECT_DOUBLE_EQ(waterEnthalpy(*model->mixture), water * c.water);
            EXPECT_EQ(start.run->record->speciesNames, c.species);
        }

        // The next choice of the propellant, as the tab makes it.
        boxes.clear();
        flagsF = 0;
        flagsL = 0;
        showViewMessages(nullptr, model->selectPropellant("P", false));
        EXPECT_EQ(flagsF.load(), c.fileCodes);
        EXPECT_EQ(flagsL.load() & code::propellantLoadCodes, c.loadCodes);
        if (c.water > 0) {
            EXPECT_DOUBLE_EQ(waterEnthalpy(*model->mixture), water * c.water);
            EXPECT_EQ(model->edited().speciesNames, c.species);
        }
        TearDown();
        SPECIES = data.app.dataFile("Species.json");
    }
}
