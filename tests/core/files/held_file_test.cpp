// The held copies of data files: parsed once per change of the file, and every change on
// disk seen at the next use, whether or not the file's stamp tells it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/held_file.h"
#include "core/json_file.h"
#include "support/foreign_save.h"
#include "support/temp_app_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

using nlohmann::json;

namespace {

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

timespec statusChangeOf(const std::string& path)
{
    struct stat st { };
    stat(path.c_str(), &st);
    return st.st_ctim;
}

bool later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits until the file system's clock (it ticks every few milliseconds) has moved past the
// file's status-change time, so that the next change of the file gets a new one; the
// status-change time cannot be set from a program. Touches a scratch file beside it until
// that file's time is later; bounded at 2 s.
bool fileClockPast(const std::string& path)
{
    const timespec last = statusChangeOf(path);
    const std::string probe = path + ".clock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool moved = false;
    while (!moved && std::chrono::steady_clock::now() < deadline) {
        writeInPlace(probe, "tick");
        moved = later(statusChangeOf(probe), last);
    }
    std::filesystem::remove(probe);
    return moved;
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
                 writeInPlace(path, R"({"H2": {"isActive": 1234}})");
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
            {"text that is no JSON", [&] { writeInPlace(path, R"({"H2": {"isActive": tru})"); },
             JsonReadStatus::Unparsable, nullptr},
            {"a name given twice", [&] { writeInPlace(path, R"({"H2": {}, "H2": {"isActive": 1}})"); },
             JsonReadStatus::Unparsable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        writeInPlace(path, first);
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
    writeInPlace(path, R"({"Fuel": {"Phase": 1}})");
    const HeldFileCounts start = heldFileCounts();
    const HeldJsonFile first = holdJsonFile(path);
    const HeldJsonFile second = holdJsonFile(path);
    EXPECT_EQ(heldFileCounts().parses - start.parses, 1u);
    EXPECT_EQ(heldFileCounts().reads - start.reads, 2u); // not settled: the bytes compared
    EXPECT_EQ(second.version, first.version);
    EXPECT_EQ(second.document, first.document); // the same shared document

    const SettleTime settled(std::chrono::nanoseconds(0)); // its times, already past, are trusted
    holdJsonFile(path); // read once more, and now trusted on its stamp
    const HeldFileCounts atRest = heldFileCounts();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(holdJsonFile(path).version, first.version);
    EXPECT_EQ(heldFileCounts().reads, atRest.reads);
    EXPECT_EQ(heldFileCounts().parses, atRest.parses);

    ASSERT_TRUE(fileClockPast(path)); // else the edit could keep every time the stamp holds
    const timespec before = modifiedOf(path);
    writeInPlace(path, R"({"Fuel": {"Phase": 2}})");
    setModified(path, before);
    const HeldJsonFile edited = holdJsonFile(path);
    EXPECT_EQ((*edited.document)["Fuel"]["Phase"], 2);
    EXPECT_EQ(heldFileCounts().reads - atRest.reads, 1u);
    EXPECT_EQ(heldFileCounts().parses - atRest.parses, 1u);

    // A copy written back with the same bytes (touched: a new modification time) is read,
    // but not parsed again.
    writeInPlace(path, R"({"Fuel": {"Phase": 2}})");
    setModified(path, {before.tv_sec - 60, before.tv_nsec});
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
    writeInPlace(path, R"({"A": 1})");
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
    writeInPlace(path, R"({"H2": {"isActive": true}})");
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
    writeInPlace(path, R"({"H2": {"isActive": false}})");
    EXPECT_EQ((*holdJsonFile(path).document)["H2"]["isActive"], false);
    EXPECT_EQ(heldFileCounts().reads - start.reads, 2u);
}
