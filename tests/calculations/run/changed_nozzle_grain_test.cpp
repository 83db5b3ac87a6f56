// A stored nozzle and a stored grain edited on disk by another program between two runs:
// the second run starts on the new figures, each item loaded again as a choice loads it;
// one that is gone from its file refuses the start with its loader's one box, and a start
// over unchanged files loads neither again.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "../calc_fixtures.h"
#include "calculations/calculation_model.h"
#include "core/flags.h"
#include "core/json_file.h"
#include "engine/chemistry/engine_messages.h"
#include "engine/flow/rocket_variables.h"
#include "propellant/fixture_entries.h"
#include "propellant/propellant_entry.h"
#include "stored_run_data.h"
#include "support/foreign_save.h"
#include "support/message_recorder.h"

using namespace calc;
using nlohmann::json;

namespace {

// The stations' pi, as the contour routines and the grain provider write it.
constexpr double pi = 3.141592;

// A propellant of the fixture's species with a burn law, so that a grain run can start.
json propellant()
{
    PropellantEntry e;
    e.composition = {{"Fuel", 1.0}, {"Oxidiser", 3.0}};
    e.elements = {"H", "O", "E"};
    e.species = {"H2", "O2", "H2O", "OH", "H", "O"};
    SolidPropellantData solid;
    solid.density = 1.8;
    solid.burnRateUnit = static_cast<int>(BurnRateUnit::MillimetrePerSecond);
    solid.intervals = {{0.1, std::nullopt, 8.0, 0.3}};
    e.solid = solid;
    return toJson(e);
}

// The starting conical nozzle with its exit diameter in mm.
std::string cone(int exitDiameter)
{
    return R"({"Cone": {"Options": [false, false, false, true], "Parameters": [200.0, 100.0, )"
            + std::to_string(exitDiameter) + R"(.0, 30.0, 15.0, 0.0, 50.0], "Points": 100, "Type": 1, "Units": 0}})";
}

// A frontal grain of length L and diameter D in mm: it burns from 0 to L on the area of
// a circle of diameter D.
std::string slab(int length, int diameter)
{
    return R"({"Slab": {"Comb_type": 2, "Geo_type": 1, "Parameters": [)" + std::to_string(length) + ".0, "
            + std::to_string(diameter) + R"(.0], "Points": 2, "Units": 0}})";
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ChangedNozzleAndGrain : public ::testing::Test {
public:
    void SetUp() override
    {
        calc_test::resetCalculationGlobals();
        setEngineMessageHandler([](const EngineMessage&) {});
        ASSERT_TRUE(data.storeFixtureChemistry(json{{"P", propellant()}}));
        writeInPlace(NOZZLE, cone(500));
        writeInPlace(GRAIN, slab(100, 50));
        model = std::make_unique<CalculationModel>(nullptr, defaultProviders());
        showViewMessages(nullptr, model->selectPropellant("P", false));
        ASSERT_TRUE(model->selectNozzle("Cone").loaded);
        ASSERT_TRUE(model->selectGrain("Slab").value);
        ASSERT_EQ(flagsL.load(), 0u);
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
    }
    void TearDown() override
    {
        model.reset();
        setEngineMessageHandler({});
        calc_test::resetCalculationGlobals();
    }
    RunStart start()
    {
        RunStart s = model->prepareRun(form, FormActions{});
        showViewMessages(nullptr, s.messages);
        return s;
    }

    calc_test::StoredRunData data;
    std::unique_ptr<CalculationModel> model;
    TabForm form;
    MessageRecorder boxes;
};

} // namespace

TEST_F(ChangedNozzleAndGrain, TheSecondRunIsOnTheNewFigures)
{
    RunStart first = start();
    ASSERT_TRUE(first.run.has_value()) << boxes.texts().join("|").toStdString();
    EXPECT_FALSE(first.nozzleReread.has_value());
    EXPECT_FALSE(first.grainReread);
    // 500 mm exit; a 100 mm slab of 50 mm diameter.
    EXPECT_NEAR(first.run->record->area.back(), pi * 0.25 * 0.25, 1e-12);
    EXPECT_NEAR(first.run->record->burnDistance.back(), 0.1, 1e-12);
    EXPECT_NEAR(first.run->record->burnArea.front(), pi * 0.025 * 0.025, 1e-12);

    // Edited by hand: the exit to 400 mm in place, the slab to 80 mm long and 60 mm wide
    // by another program's atomic save.
    writeInPlace(NOZZLE, cone(400));
    replaceByRename(GRAIN, slab(80, 60));
    RunStart second = start();
    ASSERT_TRUE(second.run.has_value()) << boxes.texts().join("|").toStdString();
    EXPECT_TRUE(boxes.messages().empty());
    ASSERT_TRUE(second.nozzleReread.has_value());
    EXPECT_TRUE(second.nozzleReread->loaded);
    EXPECT_TRUE(second.grainReread);
    EXPECT_NEAR(second.run->record->area.back(), pi * 0.2 * 0.2, 1e-12);
    EXPECT_NEAR(second.run->record->burnDistance.back(), 0.08, 1e-12);
    EXPECT_NEAR(second.run->record->burnArea.front(), pi * 0.03 * 0.03, 1e-12);
    // The first run keeps what it started on.
    EXPECT_NEAR(first.run->record->area.back(), pi * 0.25 * 0.25, 1e-12);

    // Nothing changed since: nothing is loaded again.
    RunStart third = start();
    ASSERT_TRUE(third.run.has_value());
    EXPECT_FALSE(third.nozzleReread.has_value());
    EXPECT_FALSE(third.grainReread);
}

// A stored item that is gone from its edited file refuses the start with its loader's box
// alone, which names the item; its load code is raised for the menus.
TEST_F(ChangedNozzleAndGrain, AnItemGoneFromItsFileRefusesTheStartWithItsLoadersBox)
{
    writeInPlace(NOZZLE, R"({"Other": {}})");
    RunStart refused = start();
    EXPECT_FALSE(refused.run.has_value());
    const QString gone
            = "Nozzle load failed for 'Cone': it is not in the nozzle file " + QString::fromStdString(NOZZLE);
    EXPECT_EQ(boxes.texts(), QStringList{gone});
    EXPECT_TRUE(flagRaised(flagsL, code::L08));
    EXPECT_TRUE(refused.reloaded());
    EXPECT_EQ(refused.refusedStatus(), "Calculation not started: " + gone);

    writeInPlace(NOZZLE, cone(500));
    replaceByRename(GRAIN, "{}");
    boxes.clear();
    refused = start();
    EXPECT_FALSE(refused.run.has_value());
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains("'Slab'")) << boxes.lastText().toStdString();
    EXPECT_TRUE(flagRaised(flagsL, code::L09));
}

// Nozzles.json or Grains.json cut to its first half by another program while its item is
// chosen: the press is refused with one box that names the item and the file, says what
// is wrong with it and what to do, never "must be selected"; the file is left as it is.
TEST_F(ChangedNozzleAndGrain, ADamagedFileAtRunIsNamedInTheBoxAndLeftAsItIs)
{
    struct Case {
        const char* what;
        std::string* path;
        const char* item; // the box's first words
        const char* file;
        const char* menuEntry;
        uint32_t loadCode;
    };
    const Case cases[] = {
            {"nozzles", &NOZZLE, "Nozzle load failed for 'Cone'", "nozzle", "Nozzle file", code::L08},
            {"grains", &GRAIN, "Grain load failed for 'Slab'", "grain", "Grain geometry file", code::L09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = readAll(*c.path);
        const std::string half = whole.substr(0, whole.size() / 2);
        writeInPlace(*c.path, half);
        boxes.clear();
        const RunStart refused = start();
        EXPECT_FALSE(refused.run.has_value());
        ASSERT_EQ(boxes.messages().size(), 1u) << boxes.texts().join("|").toStdString();
        const MessageRequest& box = boxes.messages()[0];
        EXPECT_EQ(box.icon, Msg::Critical);
        EXPECT_EQ(box.text,
                  QString(c.item) + ": the " + c.file + " file " + QString::fromStdString(*c.path)
                          + " could not be read (it is not a valid " + c.file + " file)");
        EXPECT_TRUE(box.informativeText.contains("left unchanged")) << box.informativeText.toStdString();
        EXPECT_TRUE(box.informativeText.contains(QString("File, Change data files, ") + c.menuEntry));
        EXPECT_FALSE(boxes.texts().join("|").contains("must be selected"));
        EXPECT_EQ(refused.refusedStatus(), "Calculation not started: " + box.text);
        EXPECT_TRUE(flagRaised(flagsL, c.loadCode));
        // Nothing wrote over the user's damaged file.
        EXPECT_EQ(readAll(*c.path), half);
        writeInPlace(*c.path, whole);
    }
    // Repaired: the same choices run.
    boxes.clear();
    EXPECT_TRUE(start().run.has_value()) << boxes.texts().join("|").toStdString();
}

// The file gone from its place while its item is chosen: the box says it was not found.
TEST_F(ChangedNozzleAndGrain, AFileGoneAtRunIsNamedInTheBox)
{
    std::filesystem::remove(NOZZLE);
    const RunStart refused = start();
    EXPECT_FALSE(refused.run.has_value());
    ASSERT_EQ(boxes.messages().size(), 1u) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(boxes.lastText(),
              QString::fromStdString("Nozzle load failed for 'Cone': the nozzle file " + NOZZLE) + " was not found");
    EXPECT_TRUE(boxes.messages()[0].informativeText.startsWith("Put the file back at that place"));
}
