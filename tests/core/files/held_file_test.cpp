// The held copies of data files: parsed once per change of the file, and every change on
// disk seen at the next use, whether or not the file's stamp tells it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/held_file.h"
#include "core/json_file.h"
#include "support/temp_app_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

using nlohmann::json;

namespace {

// Writes `text` over the file in place (same inode), as an editor saving in place does.
void overwriteInPlace(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Puts a new file in place of the old one, as another program's atomic save does.
void replaceByRename(const std::string& path, const std::string& text)
{
    overwriteInPlace(path + ".new", text);
    std::filesystem::rename(path + ".new", path);
}

// Sets the file's modification time back to `mtime` (its status-change time moves on).
void setModified(const std::string& path, const timespec& mtime)
{
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec modifiedOf(const std::string& path)
{
    struct stat st { };
    stat(path.c_str(), &st);
    return st.st_mtim;
}

// Sets the settle time for one test and puts the previous one back, also on failure.
class SettleTime {
public:
    explicit SettleTime(std::chrono::nanoseconds t) : previous_(heldFileSettleTime()) { setHeldFileSettleTime(t); }
    ~SettleTime() { setHeldFileSettleTime(previous_); }

private:
    std::chrono::nanoseconds previous_;
};

// Lets the clock of the file system move on (it ticks every few milliseconds).
void nextTick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

} // namespace

// Each kind of change made between two uses is seen by the second, with the status a
// fresh read gives; the document is a fresh read's, and its version tells a new content.
// Every change keeps the size where it can and is made at once, within one tick of the
// file system's clock, so that the stamp alone would not always tell it.
TEST(HeldFile, EveryChangeOnDiskIsSeenAtTheNextUse)
{
    TempAppDir app;
    const std::string path = app.dataFile("Species.json");
    const std::string first = R"({"H2": {"isActive": true}})";
    struct Case {
        const char* what;
        std::function<void()> change;
        JsonReadStatus status;
        const char* document; // after the change, when Ok
    };
    const Case cases[] = {
            {"an entry edited in place, same size, time set back",
             [&] {
                 const timespec before = modifiedOf(path);
                 overwriteInPlace(path, R"({"H2": {"isActive": 1234}})");
                 setModified(path, before);
             },
             JsonReadStatus::Ok, R"({"H2": {"isActive": 1234}})"},
            {"the file replaced", [&] { replaceByRename(path, R"({"O2": {"isActive": false}})"); }, JsonReadStatus::Ok,
             R"({"O2": {"isActive": false}})"},
            {"the file removed", [&] { std::filesystem::remove(path); }, JsonReadStatus::Missing, nullptr},
            {"a folder in its place",
             [&] {
                 std::filesystem::remove(path);
                 std::filesystem::create_directory(path);
             },
             JsonReadStatus::CannotOpen, nullptr},
            {"text that is no JSON", [&] { overwriteInPlace(path, R"({"H2": {"isActive": tru})"); },
             JsonReadStatus::Unparsable, nullptr},
            {"a name given twice", [&] { overwriteInPlace(path, R"({"H2": {}, "H2": {"isActive": 1}})"); },
             JsonReadStatus::Unparsable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        overwriteInPlace(path, first);
        const HeldJsonFile before = holdJsonFile(path);
        ASSERT_EQ(before.status, JsonReadStatus::Ok);
        ASSERT_EQ(*before.document, json::parse(first));
        c.change();
        const HeldJsonFile after = holdJsonFile(path);
        const JsonReadResult fresh = readJsonFile(path);
        EXPECT_EQ(after.status, c.status);
        EXPECT_EQ(after.status, fresh.status);
        EXPECT_EQ(*after.document, fresh.document);
        EXPECT_EQ(after.duplicates.size(), fresh.duplicates.size());
        if (c.document) {
            EXPECT_EQ(*after.document, json::parse(c.document));
        }
        EXPECT_NE(after.version, before.version);
        // The copy the first use took is the reader's own: it did not change under it.
        EXPECT_EQ(*before.document, json::parse(first));
    }
}

// A file not changed is parsed once. While it has not settled, each use compares its
// bytes (a read, no parse); once its times are older than the settle time, one stat per
// use is all: no read until the stamp moves. The status-change time is part of the stamp:
// an in-place edit whose modification time is set back is still seen.
TEST(HeldFile, AFileIsParsedOncePerChangeAndReadOnlyWhenItsStampMoves)
{
    TempAppDir app;
    const std::string path = app.dataFile("Reactants.json");
    overwriteInPlace(path, R"({"Fuel": {"Phase": 1}})");
    const HeldFileCounts start = heldFileCounts();
    const HeldJsonFile first = holdJsonFile(path);
    const HeldJsonFile second = holdJsonFile(path);
    EXPECT_EQ(heldFileCounts().parses - start.parses, 1u);
    EXPECT_EQ(heldFileCounts().reads - start.reads, 2u); // not settled: the bytes compared
    EXPECT_EQ(second.version, first.version);
    EXPECT_EQ(second.document, first.document); // the same shared document

    const SettleTime settled(std::chrono::nanoseconds(0));
    nextTick();
    holdJsonFile(path); // read once more, and now trusted on its stamp
    const HeldFileCounts atRest = heldFileCounts();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(holdJsonFile(path).version, first.version);
    EXPECT_EQ(heldFileCounts().reads, atRest.reads);
    EXPECT_EQ(heldFileCounts().parses, atRest.parses);

    nextTick();
    const timespec before = modifiedOf(path);
    overwriteInPlace(path, R"({"Fuel": {"Phase": 2}})");
    setModified(path, before);
    const HeldJsonFile edited = holdJsonFile(path);
    EXPECT_EQ((*edited.document)["Fuel"]["Phase"], 2);
    EXPECT_EQ(heldFileCounts().reads - atRest.reads, 1u);
    EXPECT_EQ(heldFileCounts().parses - atRest.parses, 1u);

    // A copy written back with the same bytes (touched) is read, but not parsed again.
    nextTick();
    overwriteInPlace(path, R"({"Fuel": {"Phase": 2}})");
    EXPECT_EQ(holdJsonFile(path).version, edited.version);
    EXPECT_EQ(heldFileCounts().parses - atRest.parses, 1u);
}

// What the program writes is what the next use gets, as it would read it back, without
// parsing the file again; a text written over a held file drops its copy.
TEST(HeldFile, TheProgramsWriteIsTheHeldCopy)
{
    TempAppDir app;
    const std::string path = app.dataFile("Kinetics.json");
    ASSERT_TRUE(writeJsonFile(path, json{{"r1", {{"b", 0.5}}}}));
    const HeldJsonFile before = holdJsonFile(path);

    // Written as the program writes: numbers come back as a read gives them (an unsigned
    // integer, a float written as 2.0).
    const json written = {{"r1", {{"b", 2.0}, {"n", 3}}}, {"r2", json::array()}};
    ASSERT_TRUE(writeJsonFile(path, written));
    const SettleTime settled(std::chrono::nanoseconds(0));
    const HeldFileCounts atWrite = heldFileCounts();
    const HeldJsonFile after = holdJsonFile(path);
    EXPECT_NE(after.version, before.version);
    EXPECT_EQ(*after.document, readJsonFile(path).document);
    EXPECT_TRUE((*after.document)["r1"]["n"].is_number_unsigned());
    EXPECT_TRUE((*after.document)["r1"]["b"].is_number_float());
    EXPECT_EQ(heldFileCounts().parses, atWrite.parses);

    // A text write (an export) over a held file drops the copy: the next use reads it.
    ASSERT_TRUE(replaceFileAtomically(path, "{\"x\": 1}\n", FileContent::Text));
    EXPECT_EQ(*holdJsonFile(path).document, json({{"x", 1}}));

    // A document read and then changed only in booleans is held as it is written, without
    // a parse; it is what reading the file gives, types included.
    json selection = *holdJsonFile(path).document;
    selection["isActive"] = false;
    const HeldFileCounts beforeSelection = heldFileCounts();
    ASSERT_TRUE(writeJsonFileAsRead(path, std::move(selection)));
    const HeldJsonFile marked = holdJsonFile(path);
    EXPECT_EQ(heldFileCounts().parses, beforeSelection.parses);
    const JsonReadResult back = readJsonFile(path);
    EXPECT_EQ(*marked.document, back.document);
    EXPECT_EQ((*marked.document)["x"].type(), back.document["x"].type());
    EXPECT_EQ(*marked.bytes, serializeJson(back.document));
}

// Within one operation a file is looked at once: a change made meanwhile is seen by the
// next operation, not half-way through this one; the operation's own writes are seen in it.
TEST(HeldFile, AnOperationSeesOneStateOfEachFile)
{
    TempAppDir app;
    const std::string path = app.dataFile("Species.json");
    overwriteInPlace(path, R"({"A": 1})");
    {
        const HeldFilesScope operation;
        EXPECT_EQ(*holdJsonFile(path).document, json({{"A", 1}}));
        const HeldFileCounts looked = heldFileCounts();
        replaceByRename(path, R"({"B": 2})");
        EXPECT_EQ(*holdJsonFile(path).document, json({{"A", 1}}));
        {
            const HeldFilesScope nested;
            EXPECT_EQ(*holdJsonFile(path).document, json({{"A", 1}}));
        }
        EXPECT_EQ(heldFileCounts().reads, looked.reads);
        ASSERT_TRUE(writeJsonFile(path, json{{"C", 3}}));
        EXPECT_EQ(*holdJsonFile(path).document, json({{"C", 3}}));
        replaceByRename(path, R"({"D": 4})");
    }
    EXPECT_EQ(*holdJsonFile(path).document, json({{"D", 4}}));
}

// A file dated in the future (copied from a computer whose clock is ahead, with its dates
// kept) is judged by its bytes once and then trusted on its stamp like any file that
// settled: the uses that follow read nothing until another program changes it.
TEST(HeldFile, AFileDatedInTheFutureIsReadOncePerChange)
{
    TempAppDir app;
    const std::string path = app.dataFile("Species.json");
    overwriteInPlace(path, R"({"H2": {"isActive": true}})");
    const timespec aDayAhead{std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(24))
                                     .count(),
                             0};
    setModified(path, aDayAhead);
    const SettleTime settled(std::chrono::nanoseconds(0)); // its status-change time is trusted at once
    const HeldFileCounts start = heldFileCounts();
    const HeldJsonFile first = holdJsonFile(path);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(holdJsonFile(path).version, first.version);
    EXPECT_EQ(heldFileCounts().reads - start.reads, 1u);
    EXPECT_EQ(heldFileCounts().parses - start.parses, 1u);

    // Written by another program now: its stamp moves, and the change is seen.
    overwriteInPlace(path, R"({"H2": {"isActive": false}})");
    EXPECT_EQ((*holdJsonFile(path).document)["H2"]["isActive"], false);
    EXPECT_EQ(heldFileCounts().reads - start.reads, 2u);
}
