// Every data file a run reads, damaged on disk by another program after its item was
// chosen (cut to half, garbage, valid JSON of the wrong type, emptied, or the item's
// entry removed): every run start names it in one box (the item, the file with its path,
// what is wrong, what to do), the second start too, and so does a start after the load
// codes were cleared: no run ever goes on a copy no readable file holds. A choice of the
// item says the same, no box speaks of a save none was made, and none blames the
// propellant's composition or its species selection. Repaired, the same choices run.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/rocket_variables.h"
#include "grain/grain_entry.h"
#include "grain/grain_store.h"
#include "nozzle/nozzle_store.h"
#include "propellant/fixture_entries.h"
#include "propellant/propellant_entry.h"
#include "stored_run_data.h"
#include "support/foreign_save.h"
#include "support/message_recorder.h"

using namespace calc;
using nlohmann::json;

namespace {

// A propellant of the fixture's species with one reaction and a burn law, so that a grain
// run reads all six files: Propellants, Reactants, Species, Kinetics, Nozzles, Grains.
json propellant()
{
    PropellantEntry e;
    e.composition = {{"Fuel", 1.0}, {"Oxidiser", 3.0}};
    e.elements = {"H", "O", "E"};
    e.species = {"H2", "O2", "H2O", "OH", "H", "O"};
    e.reactions = {"recombination"};
    SolidPropellantData solid;
    solid.density = 1.8;
    solid.burnRateUnit = static_cast<int>(BurnRateUnit::MillimetrePerSecond);
    solid.intervals = {{0.1, std::nullopt, 8.0, 0.3}};
    e.solid = solid;
    return toJson(e);
}

json kinetics()
{
    return {{"recombination", fixture::reaction({{"O", 2}}, {{"O2", 1}})}};
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One data file of the run: its path, the words its box uses, the item the run chose
// from it (what "entry removed" removes) and what a box says of that item gone.
struct Store {
    const char* what;
    std::string* path;
    const char* word; // "the <word> file <path>"
    const char* menuEntry; // under File, Change data files
    const char* lead; // the action's words, first in the box
    const char* entry; // the entry removed
    const char* gone; // after the lead when the entry is removed (then the path)
};

struct Damage {
    const char* what;
    std::function<std::string(const std::string& whole)> text; // nullptr: remove the entry
};

class DamagedFiles : public ::testing::Test {
public:
    void SetUp() override
    {
        calc_test::resetCalculationGlobals();
        setEngineMessageHandler([&engineBoxes = engineBoxes](const EngineMessage& m) {
            engineBoxes.push_back(QString::fromStdString(m.text));
        });
        ASSERT_TRUE(data.storeFixtureChemistry(json{{"P", propellant()}}));
        ASSERT_TRUE(writeJsonFile(KINETICS, kinetics()));
        ASSERT_TRUE(writeJsonFile(NOZZLE, json{{"Cone", json::parse(calc_test::startingConicalNozzle(100))}}));
        ASSERT_TRUE(writeJsonFile(GRAIN,
                                  json::parse(R"({"Slab": {"Comb_type": 2, "Geo_type": 1,)"
                                              R"( "Parameters": [100.0, 50.0], "Points": 2, "Units": 0}})")));
        model = std::make_unique<CalculationModel>(nullptr, defaultProviders());
        form.name = "Run";
        form.propellantIndex = 0;
        form.propellant = "P";
        form.nozzleIndex = 1;
        form.nozzle = "Cone";
        form.grainMode = true;
        form.grainIndex = 1;
        form.grain = "Slab";
        form.wallTemperature = "300";
        form.ambient = "0.1";
        form.frozenPosition = "0";
        chooseAll();
    }
    void TearDown() override
    {
        model.reset();
        setEngineMessageHandler({});
        calc_test::resetCalculationGlobals();
    }
    void chooseAll()
    {
        showViewMessages(nullptr, model->selectPropellant("P", false));
        showViewMessages(nullptr, model->selectNozzle("Cone").messages);
        showViewMessages(nullptr, model->selectGrain("Slab").messages);
    }
    RunStart start()
    {
        boxes.clear();
        engineBoxes.clear();
        RunStart s = model->prepareRun(form, FormActions{});
        showViewMessages(nullptr, s.messages);
        return s;
    }
    // Options, Clear critical errors: the load and unit codes and the odd file codes go.
    static void clearCriticalCodes()
    {
        flagsL = 0;
        unitFlag = 0;
        flagsF = flagsF.load() & 0x55555555u;
    }

    calc_test::StoredRunData data;
    std::unique_ptr<CalculationModel> model;
    TabForm form;
    MessageRecorder boxes;
    QStringList engineBoxes;
};

// The one box of an action on a damaged file, as the user reads it.
void expectNamed(const MessageRecorder& boxes, const QStringList& engineBoxes, const QString& text,
                 const QString& adviceEnd)
{
    ASSERT_EQ(boxes.messages().size(), 1u) << boxes.texts().join(" | ").toStdString();
    const MessageRequest& box = boxes.messages()[0];
    EXPECT_EQ(box.icon, Msg::Critical);
    EXPECT_EQ(box.text, text);
    EXPECT_TRUE(box.informativeText.endsWith(adviceEnd)) << box.informativeText.toStdString();
    const QString all = box.text + " " + box.informativeText + " " + engineBoxes.join(" ");
    // No save was attempted; the composition and the species selection are not at fault.
    EXPECT_FALSE(all.contains("save", Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_FALSE(all.contains("composition", Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_FALSE(all.contains("selected", Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_TRUE(engineBoxes.isEmpty()) << engineBoxes.join(" | ").toStdString();
}

} // namespace

TEST_F(DamagedFiles, EveryRunStartAndEveryChoiceNamesTheFileAndNoneRunsAroundIt)
{
    const char* const propellantLead = "Propellant load failed for 'P'";
    const Store stores[] = {
            {"species", &SPECIES, "species", "Species file", propellantLead, "OH", "the species 'OH' it lists"},
            {"reactants", &REACTANTS, "reactants", "Reactants file", propellantLead, "Fuel",
             "the reactant 'Fuel' it lists"},
            {"kinetics", &KINETICS, "kinetics", "Kinetics file", propellantLead, "recombination",
             "the reaction 'recombination' it lists"},
            {"propellants", &PROPELLANT, "propellant", "Propellants file", propellantLead, "P", "it"},
            {"nozzles", &NOZZLE, "nozzle", "Nozzle file", "Nozzle load failed for 'Cone'", "Cone", "it"},
            {"grains", &GRAIN, "grain", "Grain geometry file", "Grain load failed for 'Slab'", "Slab", "it"},
    };
    const Damage damages[] = {
            {"cut to its first half", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }},
            {"garbage", [](const std::string&) { return std::string("not a data file \x01\x02"); }},
            {"valid JSON of the wrong type", [](const std::string&) { return std::string("[1, 2, 3]"); }},
            {"emptied", [](const std::string&) { return std::string(); }},
            {"its entry removed", nullptr},
    };
    for (const Store& s : stores) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(s.what) + ", " + d.what);
            SetUp();
            const std::string whole = readAll(*s.path);
            std::string damaged;
            if (d.text) {
                damaged = d.text(whole);
            } else {
                json doc = json::parse(whole);
                ASSERT_EQ(doc.erase(s.entry), 1u);
                damaged = serializeJson(doc);
            }
            writeInPlace(*s.path, damaged);
            const QString path = QString::fromStdString(*s.path);
            const QString text = d.text
                    ? QString(s.lead) + ": the " + s.word + " file " + path + " could not be read (it is not a valid "
                            + s.word + " file)"
                    : QString(s.lead) + ": " + s.gone + " is not in the " + s.word + " file " + path;
            const QString advice = QString("File, Change data files, ") + s.menuEntry + ".";

            // Run, Run again, and Run after the codes were cleared: the same one box, no run.
            for (const char* when : {"first run", "second run", "after clearing the codes"}) {
                SCOPED_TRACE(when);
                if (std::string(when) == "after clearing the codes")
                    clearCriticalCodes();
                const RunStart refused = start();
                EXPECT_FALSE(refused.run.has_value());
                expectNamed(boxes, engineBoxes, text, advice);
                EXPECT_EQ(refused.refusedStatus(), "Calculation not started: " + text);
            }
            // The file was never written over.
            EXPECT_EQ(readAll(*s.path), damaged);

            // A choice of the item says the same.
            boxes.clear();
            engineBoxes.clear();
            clearCriticalCodes();
            if (s.path == &NOZZLE)
                showViewMessages(nullptr, model->selectNozzle("Cone").messages);
            else if (s.path == &GRAIN)
                showViewMessages(nullptr, model->selectGrain("Slab").messages);
            else
                showViewMessages(nullptr, model->selectPropellant("P", false));
            expectNamed(boxes, engineBoxes, text, advice);

            // Repaired: the same choices run, without a box.
            writeInPlace(*s.path, whole);
            clearCriticalCodes();
            const RunStart repaired = start();
            EXPECT_TRUE(repaired.run.has_value()) << boxes.texts().join(" | ").toStdString();
            EXPECT_TRUE(boxes.messages().empty());
            TearDown();
        }
    }
}

// A save into a damaged nozzles or grains file says so in the words of a save, with the
// file, what is wrong and what to do, and leaves the file as it is.
TEST_F(DamagedFiles, ASaveIntoADamagedFileNamesItInTheWordsOfASave)
{
    NozzleEntry nozzle;
    ASSERT_TRUE(parseNozzleEntry(json::parse(calc_test::startingConicalNozzle(100)), nozzle));
    const std::optional<grain::GrainEntry> grainEntry = grain::parseGrainEntry(
            json::parse(R"({"Comb_type": 2, "Geo_type": 1, "Parameters": [100.0, 50.0], "Points": 2, "Units": 0})"));
    ASSERT_TRUE(grainEntry);
    struct Case {
        const char* what;
        std::string* path;
        const char* word;
        const char* menuEntry;
        std::function<void()> save;
    };
    const Case cases[] = {
            {"nozzles", &NOZZLE, "nozzle", "Nozzle file",
             [&] { showViewMessages(nullptr, saveNozzleEntry(nullptr, "New", nozzle).messages); }},
            {"grains", &GRAIN, "grain", "Grain geometry file",
             [&] { showViewMessages(nullptr, grain::saveGrainEntry(nullptr, "New", *grainEntry).messages); }},
    };
    for (const Case& c : cases) {
        for (const std::string& damaged : {std::string("{\"Cone\": {"), std::string("[1, 2, 3]"), std::string()}) {
            SCOPED_TRACE(std::string(c.what) + ": " + damaged);
            writeInPlace(*c.path, damaged);
            boxes.clear();
            c.save();
            ASSERT_EQ(boxes.messages().size(), 1u) << boxes.texts().join(" | ").toStdString();
            EXPECT_EQ(boxes.lastText(),
                      QString("Save aborted: the ") + c.word + " file " + QString::fromStdString(*c.path)
                              + " could not be read (it is not a valid " + c.word + " file)");
            EXPECT_TRUE(boxes.messages()[0].informativeText.endsWith(QString("File, Change data files, ") + c.menuEntry
                                                                     + "."));
            EXPECT_EQ(readAll(*c.path), damaged);
        }
    }
}
