// The keyed data files every store reads: each state raises its file's own code, and a
// file whose content could not be read is never written back.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/data_file.h"
#include "core/flags.h"
#include "support/temp_app_dir.h"

namespace {

struct StateCase {
    const char* name;
    const char* content; // nullptr: nothing at the path
    JsonReadStatus status;
    uint32_t raised; // F codes for the grains file (5): missing F10, corrupt F26
    bool writable;
    std::size_t items;
};

} // namespace

TEST(DataFile, EachStateRaisesItsFilesCodeAndGuardsTheContent)
{
    TempAppDir app;
    const StateCase cases[] = {
            {"absent", nullptr, JsonReadStatus::Missing, 1u << 10, true, 0},
            {"null", "null\n", JsonReadStatus::Ok, 0, true, 0},
            {"two items", "{\"b\": {}, \"a\": [1]}", JsonReadStatus::Ok, 0, true, 2},
            {"not JSON", "{\"a\": ", JsonReadStatus::Unparsable, 1u << 26, false, 0},
            {"an array", "[1, 2]", JsonReadStatus::Unparsable, 1u << 26, false, 0},
            // Read as a document it would hold one "Tube", and a save would drop the other.
            {"a name twice", "{\"Tube\": {\"a\": 1}, \"Tube\": {\"a\": 2}}", JsonReadStatus::Unparsable, 1u << 26,
             false, 0},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = app.dataFile(std::string("G_") + c.name + ".json");
        if (c.content)
            app.write(std::string("Data/G_") + c.name + ".json", c.content);
        flagsF = 0;
        DataFileDocument doc = readDataFile(path, code::Grains);
        EXPECT_EQ(doc.status, c.status);
        EXPECT_EQ(flagsF.load(), c.raised);
        EXPECT_EQ(doc.writable(), c.writable);
        EXPECT_TRUE(doc.document.is_object());
        EXPECT_EQ(doc.names().size(), c.items);

        doc.document["new"] = 1;
        std::string error;
        EXPECT_EQ(writeDataFile(doc, &error), c.writable);
        if (!c.writable) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(app.read(std::string("Data/G_") + c.name + ".json"), c.content); // left as it was
        }
    }
    flagsF = 0;
}

TEST(DataFile, NamesComeInByteOrder)
{
    TempAppDir app;
    app.write("Data/N.json", "{\"b\": 1, \"B\": 2, \"a\": 3}");
    EXPECT_EQ(readDataFile(app.dataFile("N.json"), code::Nozzles).names(), (std::vector<std::string>{"B", "a", "b"}));
    flagsF = 0;
}

// The held copy of a data file tells the same states as a fresh read and raises the same
// code at every use, as each read did; only the path last taken for a file is held.
TEST(DataFile, TheHeldCopyTellsWhatAReadTellsAtEveryUse)
{
    TempAppDir app;
    const struct {
        const char* content; // nullptr: nothing at the path
        JsonReadStatus status;
        uint32_t raised; // F codes for the species file: missing F00, corrupt F16
    } cases[] = {
            {nullptr, JsonReadStatus::Missing, 1u << 0},
            {"null", JsonReadStatus::Ok, 0},
            {"{\"H2\": {\"a\": 1}}", JsonReadStatus::Ok, 0},
            {"[1]", JsonReadStatus::Unparsable, 1u << 16},
            {"{\"H2\": 1, \"H2\": 2}", JsonReadStatus::Unparsable, 1u << 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "absent");
        std::filesystem::remove(app.dataFile("Species.json"));
        if (c.content)
            app.write("Data/Species.json", c.content);
        for (int use = 0; use < 2; ++use) {
            flagsF = 0;
            const HeldDataFile held = holdDataFile(app.dataFile("Species.json"), code::Species);
            EXPECT_EQ(flagsF.load(), c.raised);
            flagsF = 0;
            const DataFileDocument read = readDataFile(app.dataFile("Species.json"), code::Species);
            EXPECT_EQ(held.status, c.status);
            EXPECT_EQ(held.status, read.status);
            EXPECT_EQ(held.document(), read.document);
            EXPECT_EQ(held.duplicates.size(), read.duplicates.size());
            EXPECT_EQ(held.writable(), read.writable());
            const DataFileDocument copy = copyOf(held);
            EXPECT_EQ(copy.document, read.document);
            EXPECT_EQ(copy.path, read.path);
        }
    }
    flagsF = 0;
}

// The one reader of the selection lists: a list's names in byte order with the file's
// codes; nothing for a file that cannot be opened; and a list read from a version the
// file no longer holds is outdated (a hand edit or another program's save), one read
// from the version it holds is not.
TEST(ItemNames, NamesCodesAndTheVersionTheyWereReadFrom)
{
    TempAppDir app;
    flagsF.store(0);
    const std::string path = app.dataFile("Nozzles.json");
    std::optional<ItemNames> read = readItemNames(path, code::Nozzles);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->names.empty());
    EXPECT_EQ(flagsF.exchange(0), code::fileMissing(code::Nozzles));

    app.write("Data/Nozzles.json", R"({"b": {}, "Z": {}, "a": {}})");
    EXPECT_TRUE(read->source.outdated());
    read = readItemNames(path, code::Nozzles);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->names, (std::vector<std::string>{"Z", "a", "b"}));
    EXPECT_EQ(flagsF.load(), 0u);
    EXPECT_FALSE(read->source.outdated());
    EXPECT_FALSE(anyOutdated({read->source}));

    // "a" deleted by hand.
    app.write("Data/Nozzles.json", R"({"b": {}, "Z": {}})");
    EXPECT_TRUE(anyOutdated({ListSource{}, read->source}));

    app.write("Data/Nozzles.json", R"({"b": )");
    read = readItemNames(path, code::Nozzles);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->names.empty());
    EXPECT_EQ(flagsF.exchange(0), code::fileCorrupt(code::Nozzles));

    std::filesystem::remove(path);
    std::filesystem::create_directory(path); // exists, but no file to open
    EXPECT_FALSE(readItemNames(path, code::Nozzles));
    EXPECT_EQ(flagsF.exchange(0), 0u);
}

// What a load's box says of a data file it could not use: the item, the file with its
// path and its problem, and what to do; nothing for a file that was read or that cannot
// be opened (its loader says so in its own words).
TEST(UnusableFile, TheBoxNamesTheItemTheFileItsProblemAndWhatToDo)
{
    const code::DataFile nozzle = code::Nozzles;
    const std::string path = "/d/Nozzles.json";
    struct Case {
        const char* what;
        JsonReadStatus status;
        std::vector<DuplicateName> duplicates;
        const char* text; // empty: no box
        const char* advice;
    };
    const Case cases[] = {
            {"read", JsonReadStatus::Ok, {}, "", ""},
            {"cannot be opened", JsonReadStatus::CannotOpen, {}, "", ""},
            {"missing",
             JsonReadStatus::Missing,
             {},
             "Nozzle load failed for 'Conical 25': the nozzle file /d/Nozzles.json was not found",
             "Put the file back at that place, or choose another nozzle file with File, Change data files, Nozzle "
             "file."},
            {"cut short",
             JsonReadStatus::Unparsable,
             {},
             "Nozzle load failed for 'Conical 25': the nozzle file /d/Nozzles.json could not be read (it is not a "
             "valid nozzle file)",
             "The file was left unchanged. Repair it with a text editor or put a good copy of it in its place, or "
             "choose another nozzle file with File, Change data files, Nozzle file."},
            {"a name twice",
             JsonReadStatus::Unparsable,
             {DuplicateName{{}, "Cone"}},
             "Nozzle load failed for 'Conical 25': the nozzle file /d/Nozzles.json could not be read (it gives the "
             "name \"Cone\" more than once)",
             "The file was left unchanged. Rename or remove the extra entries with a text editor, or choose another "
             "nozzle file with File, Change data files, Nozzle file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Refusal> r = unusableFileRefusal(nozzle, "Conical 25", path, c.status, c.duplicates);
        if (std::string(c.text).empty()) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message.toStdString(), c.text);
        EXPECT_EQ(r->rule.toStdString(), c.advice);
    }
    // The grains file's own words and menu entry.
    const std::optional<Refusal> grain
            = unusableFileRefusal(code::Grains, "Slab", "/d/G.json", JsonReadStatus::Missing, {});
    ASSERT_TRUE(grain);
    EXPECT_EQ(grain->message.toStdString(), "Grain load failed for 'Slab': the grain file /d/G.json was not found");
    EXPECT_TRUE(grain->rule.endsWith("File, Change data files, Grain geometry file."));
}

// Every data file is named alike wherever an action meets it damaged: the action's own
// words first (never a save where none was tried), then the file with its path and what
// is wrong, and as the rule what to do, with the file's own entry of the Change data
// files menu.
TEST(UnusableFile, EveryDataFileIsNamedAlikeInTheWordsOfTheAction)
{
    struct Case {
        code::DataFile file;
        const char* word; // the file as the box names it
        const char* menuEntry;
    };
    const Case files[] = {
            {code::Species, "species", "Species file"},
            {code::Reactants, "reactants", "Reactants file"},
            {code::Kinetics, "kinetics", "Kinetics file"},
            {code::Propellants, "propellant", "Propellants file"},
            {code::Nozzles, "nozzle", "Nozzle file"},
            {code::Grains, "grain", "Grain geometry file"},
            {code::Configurations, "configurations", "Configurations file"},
    };
    for (const Case& c : files) {
        SCOPED_TRACE(c.word);
        for (const QString& action : {QStringLiteral("Propellant load failed for 'P'"), QStringLiteral("Save aborted"),
                                      QStringLiteral("The list could not be shown")}) {
            const std::optional<Refusal> r
                    = damagedFileRefusal(action, c.file, "/d/F.json", JsonReadStatus::Unparsable, {});
            ASSERT_TRUE(r);
            EXPECT_EQ(r->message,
                      action + ": the " + c.word + " file /d/F.json could not be read (it is not a valid " + c.word
                              + " file)");
            EXPECT_TRUE(r->rule.startsWith("The file was left unchanged."));
            EXPECT_TRUE(r->rule.endsWith(QString("File, Change data files, ") + c.menuEntry + "."))
                    << r->rule.toStdString();
            EXPECT_FALSE(r->message.contains("save", Qt::CaseInsensitive) && !action.startsWith("Save"));
        }
    }
    // An item the user chose that its file no longer holds is said to be missing, with the
    // file; an entry such an item names, with its kind.
    const Refusal gone = missingItemRefusal(code::Propellants, "LOX/LH2", "/d/Propellants.json");
    EXPECT_EQ(gone.message,
              "Propellant load failed for 'LOX/LH2': it is not in the propellant file /d/Propellants.json");
    EXPECT_TRUE(gone.rule.contains("Choose another propellant")) << gone.rule.toStdString();
    EXPECT_TRUE(gone.rule.endsWith("File, Change data files, Propellants file."));
    const Refusal listed
            = missingListedEntryRefusal(loadFailedFor(code::Propellants, "P"), code::Species, "OH", "/d/Species.json");
    EXPECT_EQ(listed.message,
              "Propellant load failed for 'P': the species 'OH' it lists is not in the species file /d/Species.json");
    EXPECT_TRUE(listed.rule.endsWith("File, Change data files, Species file."));
}
