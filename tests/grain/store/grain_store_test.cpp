// Grains.json: the exact text of a saved grain, the parameter orders that differ from the
// tab's (frontal [L, D], star [Dext, Dpoint, Din, ...]), what loading tolerates, and the
// save and delete paths with their messages, the overwrite question and the files that
// must survive (unparsable, unwritable).
#include <filesystem>

#include <gtest/gtest.h>

#include "core/flags.h"
#include "core/item_choice.h"
#include "core/preferences.h"
#include "grain/grain_store.h"
#include "support/message_recorder.h"
#include "support/temp_app_dir.h"

using namespace grain;

namespace {

// The initial grain of the form saved under its initial name: indent 4, keys sorted,
// lengths with a fraction, the count as an integer, one line feed at the end.
const char* const kInitialGrainFile = R"({
    "Grain_1": {
        "Comb_type": 0,
        "Geo_type": 0,
        "Parameters": [
            50.0,
            20.0,
            100.0,
            1
        ],
        "Points": 100,
        "Units": 0
    }
}
)";

// The texts of the three panels as the tab holds them; grainEntryFromFields takes only the panel
// of the chosen geometry, so a cylindrical entry gets parameters 50, 20, 100, 1 (exterior
// diameter, interior diameter, length, charges), as kInitialGrainFile shows.
const CylindricalInputs kCylinder{"50", "20", "100", "1"};
// The file stores a frontal grain as [L, D], so these fields become [100.0, 50.0] in the saved
// entry.
const FrontalInputs kFrontal{"50", "100"}; // D, L
// In the file these become [Dext, Dpoint, Din, L, N, points], that is [50.0, 40.0, 30.0, 100.0, 1,
// 5].
const StarInputs kStar{"50", "30", "40", "5", "100", "1"}; // Dext, Din, Dpoint, points, L, N

// Points the store's global GRAIN path at a fresh temporary folder and clears the flags for each
// test, then puts the globals back, so no test writes the real grain file or sees another test's
// flags.
class GrainStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so TearDown can restore the globals this fixture overwrites.
        keptPath = GRAIN;
        keptDigits = NUM_DIS_PREC;
        // fileText reads "Data/Grains.json" from the same folder, so it sees exactly what the
        // store wrote at this path.
        GRAIN = dir.dataFile("Grains.json");
        // A fixed value, so the saved texts do not depend on whatever an earlier test left.
        NUM_DIS_PREC = 10;
        // Zeroed so the flagRaised and refreshFlag checks of a test see only what that test
        // caused.
        flagsF = 0;
        flagsL = 0;
        refreshFlag = 0;
    }
    // flagsL is not restored here; only the fields reset below go back.
    void TearDown() override
    {
        GRAIN = keptPath;
        NUM_DIS_PREC = keptDigits;
        flagsF = 0;
        refreshFlag = 0;
    }
    // Returns the whole file as bytes, so a test can require that a refused save left it exactly
    // as it was.
    std::string fileText() const { return dir.read("Data/Grains.json"); }
    // The store's save and delete, their boxes shown as the tab shows them.
    static SaveOutcome save(const std::string& name, const GrainEntry& entry)
    {
        // saveGrainEntry hands back its outcome together with the boxes it wants shown;
        // showReported shows them, so the recorder captures them, and yields the outcome.
        return showReported(nullptr, saveGrainEntry(nullptr, name, entry));
    }
    static bool remove(GrainDocument& doc, const std::string& name)
    {
        return showReported(nullptr, deleteGrainEntry(doc, name));
    }

    TempAppDir dir;
    // Captures each box instead of showing it; answer() sets the button the next question box
    // returns.
    MessageRecorder recorder;
    std::string keptPath;
    uint8_t keptDigits = 0;
};

// The tab's initial form: cylindrical, unit 0, radial and base burning, 100 samples; it serialises
// to kInitialGrainFile, where RadialAndBase is Comb_type 0.
GrainEntry initialGrain()
{
    return grainEntryFromFields(Cylindrical, 0, RadialAndBase, "100", kCylinder, kFrontal, kStar);
}

} // namespace

TEST(GrainEntry, InitialGrainText)
{
    // Wrapped under its name, as the file holds each grain, so serializeJson must give the exact
    // text a first save writes.
    nlohmann::json doc = nlohmann::json::object();
    doc["Grain_1"] = toJson(initialGrain());
    EXPECT_EQ(serializeJson(doc), kInitialGrainFile);
}

TEST(GrainEntry, ParameterOrdersOfTheFile)
{
    // Unit 1, Base and "7" samples give Units 1, Comb_type 2 and Points 7; the cylindrical and
    // star texts passed alongside are not used.
    const GrainEntry frontal = grainEntryFromFields(Frontal, 1, Base, "7", kCylinder, kFrontal, kStar);
    EXPECT_EQ(toJson(frontal).dump(), R"({"Comb_type":2,"Geo_type":1,"Parameters":[100.0,50.0],"Points":7,"Units":1})");
    // fieldsOfEntry turns the file order back into the tab's: [100, 50] becomes length "100" and
    // diameter "50", and only the frontal panel is filled.
    const LoadedFields f = fieldsOfEntry(frontal);
    ASSERT_TRUE(f.frontal);
    EXPECT_FALSE(f.cylindrical || f.star);
    EXPECT_EQ(f.frontal->length, "100");
    EXPECT_EQ(f.frontal->diameter, "50");
    EXPECT_EQ(f.samples, "7");

    // Radial burning, with the star texts: the file order puts the point diameter before the inner
    // diameter and the star-point count last.
    const GrainEntry star = grainEntryFromFields(Star, 0, Radial, "100", kCylinder, kFrontal, kStar);
    EXPECT_EQ(toJson(star)["Parameters"].dump(), "[50.0,40.0,30.0,100.0,1,5]");
    const LoadedFields s = fieldsOfEntry(star);
    ASSERT_TRUE(s.star);
    EXPECT_EQ(s.star->exteriorDiameter, "50");
    EXPECT_EQ(s.star->innerDiameter, "30");
    EXPECT_EQ(s.star->pointDiameter, "40");
    EXPECT_EQ(s.star->length, "100");
    EXPECT_EQ(s.star->charges, "1");
    EXPECT_EQ(s.star->starPoints, "5");
}

TEST(GrainEntry, RoundTripKeepsDecimals)
{
    // "1e2" is read as 100 and comes back from the file as "100", while 12.75 and 0.3 keep their
    // decimals; Radial is stored as Comb_type 1.
    const GrainEntry e
            = grainEntryFromFields(Cylindrical, 2, Radial, "33", {"12.75", "0.3", "1e2", "4"}, kFrontal, kStar);
    // The dump and parse are what a save and a later load do to an entry.
    const std::optional<GrainEntry> back = parseGrainEntry(nlohmann::json::parse(toJson(e).dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parameters, (std::vector<double>{12.75, 0.3, 100, 4}));
    EXPECT_EQ(back->units, 2);
    EXPECT_EQ(back->combustion, 1);
    EXPECT_EQ(back->points, 33);
    const LoadedFields f = fieldsOfEntry(*back);
    ASSERT_TRUE(f.cylindrical);
    EXPECT_EQ(f.cylindrical->exteriorDiameter, "12.75");
    EXPECT_EQ(f.cylindrical->interiorDiameter, "0.3");
    EXPECT_EQ(f.cylindrical->length, "100");
    EXPECT_EQ(f.cylindrical->charges, "4");
}

// Each text is refused for one reason: not an object, missing Parameters or Points, a string
// Geo_type, a fractional Units, Parameters not an array, too few values for the geometry, a string
// value, a charge count that is fractional, negative or as large as 1e40.
TEST(GrainEntry, DamagedEntriesAreRefused)
{
    const char* const damaged[] = {
            R"([])",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Points":100})",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Parameters":[50.0,20.0,100.0,1]})",
            R"({"Geo_type":"0","Units":0,"Comb_type":0,"Points":100,"Parameters":[50.0,20.0,100.0,1]})",
            R"({"Geo_type":0,"Units":0.5,"Comb_type":0,"Points":100,"Parameters":[50.0,20.0,100.0,1]})",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Points":100,"Parameters":{"a":1}})",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Points":100,"Parameters":[50.0,20.0,100.0]})",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Points":100,"Parameters":[50.0,"20",100.0,1]})",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Points":100,"Parameters":[50.0,20.0,100.0,1.5]})",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Points":100,"Parameters":[50.0,20.0,100.0,-1]})",
            R"({"Geo_type":2,"Units":0,"Comb_type":1,"Points":100,"Parameters":[50.0,40.0,30.0,100.0,1]})",
            R"({"Geo_type":1,"Units":0,"Comb_type":2,"Points":100,"Parameters":[100.0]})",
            R"({"Geo_type":0,"Units":0,"Comb_type":0,"Points":100,"Parameters":[50.0,20.0,100.0,1e40]})",
    };
    // The damaged text is streamed on failure, so the report names the entry that was accepted.
    for (const char* text : damaged)
        EXPECT_FALSE(parseGrainEntry(nlohmann::json::parse(text))) << text;
    // A geometry without a burn-back is an entry; what to do with it is the reader's call.
    const auto custom = parseGrainEntry(
            nlohmann::json::parse(R"({"Geo_type":3,"Units":0,"Comb_type":0,"Points":2,"Parameters":[]})"));
    // Geometry 3 takes no parameters, so an empty list is accepted as it stands.
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->geometry, 3);
}

// Only the exact strings "" and "Current" are refused; a different case or a trailing space gives
// no refusal.
TEST(GrainNames, RefusedNames)
{
    EXPECT_EQ(storedNameRefusal(""), QString("Cannot have empty name"));
    EXPECT_EQ(storedNameRefusal("Current"), QString("Cannot me named Current"));
    EXPECT_FALSE(storedNameRefusal("current"));
    EXPECT_FALSE(storedNameRefusal("Current "));
}

// No file exists yet: the save creates it with the exact initial text, raises F(10), sets
// refreshFlag to 1 and shows one information box with no title and no window icon.
TEST_F(GrainStoreTest, FirstSaveCreatesTheFile)
{
    EXPECT_EQ(save("Grain_1", initialGrain()), SaveOutcome::Saved);
    EXPECT_EQ(fileText(), kInitialGrainFile);
    EXPECT_TRUE(flagRaised(flagsF, code::F(10)));
    EXPECT_EQ(refreshFlag.load(), 1);
    ASSERT_EQ(recorder.messages().size(), 1u);
    const MessageRequest& m = recorder.messages()[0];
    EXPECT_EQ(m.text, "Successful save");
    EXPECT_EQ(m.icon, Msg::Information);
    EXPECT_TRUE(m.title.isEmpty());
    EXPECT_FALSE(m.windowIcon);
}

// Replacing a name already in the file asks first; Cancel leaves the file and refreshFlag
// untouched, Yes replaces the entry.
TEST_F(GrainStoreTest, OverwriteAsksOnce)
{
    ASSERT_EQ(save("Grain_1", initialGrain()), SaveOutcome::Saved);
    const GrainEntry frontal = grainEntryFromFields(Frontal, 0, Base, "100", kCylinder, kFrontal, kStar);
    // Cleared so the checks below count only the overwrite's boxes and refresh.
    recorder.clear();
    refreshFlag = 0;

    // The overwrite question is answered with Cancel, so the store returns Cancelled before
    // writing.
    recorder.answer(Msg::Cancel);
    EXPECT_EQ(save("Grain_1", frontal), SaveOutcome::Cancelled);
    EXPECT_EQ(fileText(), kInitialGrainFile);
    EXPECT_EQ(refreshFlag.load(), 0);
    ASSERT_EQ(recorder.messages().size(), 1u);
    const MessageRequest& ask = recorder.messages()[0];
    EXPECT_EQ(ask.text, "You are about to overwrite a save with the same name. Continue?");
    EXPECT_EQ(ask.icon, Msg::Warning);
    // The question offers Yes and Cancel with Yes as the default button.
    EXPECT_EQ(ask.buttons, Msg::Yes | Msg::Cancel);
    EXPECT_EQ(ask.defaultButton, Msg::Yes);

    recorder.clear();
    recorder.answer(Msg::Yes);
    // With Yes, two boxes follow one save: the question, then the confirmation.
    EXPECT_EQ(save("Grain_1", frontal), SaveOutcome::Saved);
    EXPECT_EQ(recorder.texts(),
              QStringList({"You are about to overwrite a save with the same name. Continue?", "Successful save"}));
    const nlohmann::json doc = nlohmann::json::parse(fileText());
    EXPECT_EQ(doc.size(), 1u);
    // The cylindrical entry under the name is replaced whole by the frontal one, not merged with
    // it.
    EXPECT_EQ(doc["Grain_1"], toJson(frontal)); // the whole entry replaced

    // An empty value under the name is no save to protect.
    dir.write("Data/Grains.json", R"({"Grain_1": null, "B": {}})");
    recorder.clear();
    EXPECT_EQ(save("Grain_1", frontal), SaveOutcome::Saved);
    EXPECT_EQ(recorder.texts(), QStringList({"Successful save"}));
}

// Each text is not a JSON object (a truncated object, an array, a string); a save into it is
// refused with F(26) and one critical box, and its bytes stay as they were.
TEST_F(GrainStoreTest, UnreadableFilesAreNeverReplaced)
{
    for (const char* content : {"{ \"Grain_1\": {", "[1, 2]", "\"text\""}) {
        dir.write("Data/Grains.json", content);
        recorder.clear();
        flagsF = 0;
        EXPECT_EQ(save("New", initialGrain()), SaveOutcome::Refused) << content;
        EXPECT_EQ(fileText(), content);
        EXPECT_TRUE(flagRaised(flagsF, code::F(26)));
        EXPECT_EQ(refreshFlag.load(), 0);
        ASSERT_EQ(recorder.messages().size(), 1u);
        // The save's words, the file with its path, what is wrong and what to do.
        EXPECT_EQ(recorder.lastText().toStdString(),
                  "Save aborted: the grain file " + GRAIN + " could not be read (it is not a valid grain file)");
        EXPECT_TRUE(recorder.messages()[0].informativeText.startsWith("The file was left unchanged."));
        EXPECT_TRUE(recorder.messages()[0].informativeText.endsWith("File, Change data files, Grain geometry file."));
        EXPECT_EQ(recorder.messages()[0].icon, Msg::Critical);

        // Such a file reads as holding no names, and a delete from it fails without writing.
        GrainDocument doc = readGrainFile();
        EXPECT_TRUE(doc.names().empty());
        EXPECT_FALSE(remove(doc, "Grain_1"));
        EXPECT_EQ(fileText(), content);
    }

    // Something that cannot be opened at the path: the store's own message.
    std::filesystem::remove(GRAIN);
    std::filesystem::create_directory(GRAIN);
    recorder.clear();
    EXPECT_EQ(save("New", initialGrain()), SaveOutcome::Refused);
    EXPECT_EQ(recorder.texts(), QStringList({kGrainFileCannotOpen}));
    EXPECT_FALSE(readGrainFile().opened());
}

// A NUL byte ends the library's reading of a text early: a sound document followed by a
// NUL and more bytes must not read as sound, or the next save would drop those bytes and
// say it succeeded. Such a file is refused and left byte for byte as it was, like any
// other text that is not one document.
TEST_F(GrainStoreTest, AFileWithBytesAfterANulIsRefusedAndKept)
{
    // A complete grain file whose only entry is "Tube".
    const std::string sound = R"({"Tube": {"Comb_type": 0, "Geo_type": 0, "Parameters": [50.0, 20.0, 100.0, 1],)"
                              R"( "Points": 100, "Units": 0}})";
    const std::string nul(1, '\0');
    // Three tails: a NUL followed by more JSON, a NUL alone, a NUL with a line feed; the traced
    // sizes are 12, 1 and 2.
    for (const std::string& tail : {nul + R"({"lost": 1})", nul, nul + "\n"}) {
        SCOPED_TRACE(tail.size());
        dir.write("Data/Grains.json", sound + tail);
        recorder.clear();
        flagsF = 0;
        // The read itself reports Unparsable, so a save has no document to merge into.
        EXPECT_EQ(readGrainFile().status, JsonReadStatus::Unparsable);
        EXPECT_EQ(save("New", initialGrain()), SaveOutcome::Refused);
        EXPECT_EQ(fileText(), sound + tail);
        EXPECT_TRUE(flagRaised(flagsF, code::F(26)));
        ASSERT_EQ(recorder.messages().size(), 1u);
        EXPECT_NE(recorder.lastText(), "Successful save");
        // The refusal names the file by its path.
        EXPECT_TRUE(recorder.lastText().contains(QString::fromStdString(GRAIN))) << recorder.lastText().toStdString();
    }
    // Without the NUL the text is the sound document and saves.
    dir.write("Data/Grains.json", sound);
    recorder.clear();
    EXPECT_EQ(save("New", initialGrain()), SaveOutcome::Saved);
    EXPECT_TRUE(nlohmann::json::parse(fileText()).contains("Tube"));
}

TEST_F(GrainStoreTest, FailedWriteIsReportedNotConfirmed)
{
    // The folder does not exist, so the write fails; the save is refused with one critical box, no
    // refresh and no file made.
    GRAIN = dir.path() + "/no such folder/Grains.json";
    EXPECT_EQ(save("Grain_1", initialGrain()), SaveOutcome::Refused);
    EXPECT_EQ(refreshFlag.load(), 0);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_TRUE(recorder.lastText().startsWith(
            QString::fromStdString("The grain file " + GRAIN + " could not be written")));
    EXPECT_EQ(recorder.messages()[0].icon, Msg::Critical);
    EXPECT_FALSE(std::filesystem::exists(GRAIN));
}

// Deleting writes the file again without the name; deleting the last name leaves "{}\n", and no
// deletion shows a box or raises refreshFlag.
TEST_F(GrainStoreTest, DeleteLastEntryLeavesAnEmptyObject)
{
    ASSERT_EQ(save("A", initialGrain()), SaveOutcome::Saved);
    ASSERT_EQ(save("B", initialGrain()), SaveOutcome::Saved);
    recorder.clear();
    refreshFlag = 0;

    GrainDocument doc = readGrainFile();
    // Names come back in key order.
    EXPECT_EQ(doc.names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(remove(doc, "A"));
    // A name not in the document gives false with no box.
    EXPECT_FALSE(remove(doc, "missing"));
    // Read again from disk, so the next check sees what the first delete wrote.
    doc = readGrainFile();
    EXPECT_EQ(doc.names(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(remove(doc, "B"));
    EXPECT_EQ(fileText(), "{}\n");
    EXPECT_TRUE(recorder.messages().empty()); // no message after a deletion
    EXPECT_EQ(refreshFlag.load(), 0);

    // The file went away meanwhile and its folder too: the failure is reported.
    doc = readGrainFile();
    // The entry exists only in memory and the path's folder is missing, so the write fails and is
    // reported in one box.
    doc.document["C"] = toJson(initialGrain());
    doc.path = dir.path() + "/gone/Grains.json";
    EXPECT_FALSE(remove(doc, "C"));
    EXPECT_EQ(recorder.messages().size(), 1u);
}

// A grain every run would refuse is not saved: the field's own refusal with the limit in
// its informative text, then the closing refusal, and nothing written (no file made, an
// existing file left as it was). The limits themselves save.
TEST_F(GrainStoreTest, SaveRefusesWhatARunWouldRefuse)
{
    // The limits as the boxes state them in millimetres.
    const QString lengths = "Diameters and lengths must lie between 0.001 mm and 1000000 mm";
    const QString charges = "The number of charges must lie between 1 and 1000";
    struct Case {
        const char* what;
        GrainEntry entry;
        // An empty message marks a case that must save.
        QString message, rule; // empty: saved
    };
    // Each entry is built directly as geometry, unit, combustion, samples and parameters in file
    // order, bypassing the tab's fields.
    const Case cases[] = {
            {"cylinder 1e308 mm long",
             {Cylindrical, 0, RadialAndBase, 100, {50.0, 20.0, 1e308, 1}},
             "Invalid length",
             lengths},
            {"cylinder 5e-324 mm long",
             {Cylindrical, 0, RadialAndBase, 100, {50.0, 20.0, 5e-324, 1}},
             "Invalid length",
             lengths},
            {"case of 1e308 mm",
             {Cylindrical, 0, RadialAndBase, 100, {1e308, 20.0, 100.0, 1}},
             "Invalid exterior diameter",
             lengths},
            {"bore of 1e-4 micrometres",
             {Cylindrical, 0, Radial, 100, {50.0, 1e-7, 100.0, 1}},
             "Invalid interior diameter",
             lengths},
            {"web of 5e-13 m",
             {Cylindrical, 0, Radial, 100, {50.0, 49.999999999, 100.0, 1}},
             "Exterior diameter must be greater than interior",
             "The web between the port and the case (half the difference of the two diameters) must be at least "
             "0.001 mm"},
            {"5000 charges",
             {Cylindrical, 0, RadialAndBase, 100, {50.0, 20.0, 100.0, 5000}},
             "Invalid number of charges",
             charges},
            {"1000 charges", {Cylindrical, 0, RadialAndBase, 100, {50.0, 20.0, 100.0, 1000}}, {}, {}},
            {"frontal grain 1e308 mm long", {Frontal, 0, Base, 100, {1e308, 50.0}}, "Invalid length", lengths},
            {"frontal grain 5e-324 mm wide",
             {Frontal, 0, Base, 100, {100.0, 5e-324}},
             "Invalid exterior diameter",
             lengths},
            {"case of 2 km, in metres",
             {Cylindrical, 3, RadialAndBase, 100, {2000.0, 20.0, 100.0, 1}},
             "Invalid exterior diameter",
             "Diameters and lengths must lie between 1e-06 m and 1000 m"},
            {"1 km long, in metres", {Cylindrical, 3, Radial, 100, {0.05, 0.02, 1000.0, 1}}, {}, {}},
            {"star of 101 points",
             {Star, 0, Radial, 100, {50.0, 40.0, 30.0, 100.0, 1, 101}},
             "Invalid number of star points",
             "The number of star points must lie between 2 and 100"},
            {"star of 100 points", {Star, 0, Radial, 100, {50.0, 40.0, 30.0, 100.0, 1, 100}}, {}, {}},
            {"star of 5000 charges",
             {Star, 1, Radial, 100, {5.0, 4.0, 3.0, 10.0, 5000, 5}},
             "Invalid number of charges",
             charges},
            {"star of inner diameter 5e-324 mm",
             {Star, 0, Radial, 100, {50.0, 40.0, 5e-324, 100.0, 1, 5}},
             "Invalid inner diameter",
             lengths},
    };
    // Each case runs twice: with no file, then with a file holding a valid "Kept" entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool existing : {false, true}) {
            // Removing the file first makes the first run start from nothing and the second from
            // one save only.
            std::filesystem::remove(GRAIN);
            if (existing) {
                ASSERT_EQ(save("Kept", initialGrain()), SaveOutcome::Saved);
            }
            const std::string before = existing ? fileText() : std::string();
            recorder.clear();
            refreshFlag = 0;
            const SaveOutcome outcome = save("G", c.entry);
            // A case at a limit (1000 charges, 1000 m, 100 star points) saves with only the
            // confirmation; continue skips the refusal checks.
            if (c.message.isEmpty()) {
                EXPECT_EQ(outcome, SaveOutcome::Saved);
                EXPECT_EQ(recorder.texts(), QStringList({"Successful save"}));
                continue;
            }
            EXPECT_EQ(outcome, SaveOutcome::Refused);
            // A refusal shows two boxes: the field's own message, then the closing refusal.
            EXPECT_EQ(recorder.texts(), QStringList({c.message, "Save not completed, invalid parameters"}));
            ASSERT_EQ(recorder.messages().size(), 2u);
            // The first box carries the limit as its informative text, for example metres when the
            // unit is 3: the web of 49.999999999 against 50 is 5e-10 mm, under 0.001 mm.
            EXPECT_EQ(recorder.messages()[0].informativeText, c.rule);
            EXPECT_EQ(recorder.messages()[0].icon, Msg::Critical);
            EXPECT_EQ(refreshFlag.load(), 0);
            // A refused save changes no byte of an existing file and creates none when there was
            // none.
            if (existing) {
                EXPECT_EQ(fileText(), before);
            } else {
                EXPECT_FALSE(std::filesystem::exists(GRAIN));
            }
        }
    }
}
