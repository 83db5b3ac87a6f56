// The lock under which windows of the program change a data file: another process's lock
// is waited for and, once that process died without giving it back, taken over; threads
// of one process take turns too, so that saves from both keep every item. A lock file left
// behind without a readable owner is taken over once it is old, another computer's is
// named, and a live window's lock keeps protecting its file however old it is.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/file_lock.h"
#include "core/json_file.h"
#include "support/child_process.h"
#include "support/foreign_lock.h"
#include "support/temp_app_dir.h"

using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// What a kill or another computer can leave where a lock file goes.
enum class LeftLock { Empty, Garbage, EmptyFolder, FolderWithAFile, OtherComputer };

// Puts `kind` at the lock file of `path`, last modified `age` ago.
void leaveLock(const std::string& path, LeftLock kind, std::chrono::seconds age)
{
    const std::string lock = FileWriteLock::lockPath(path);
    switch (kind) {
    case LeftLock::Empty: std::ofstream(lock, std::ios::binary).flush(); break;
    case LeftLock::Garbage: std::ofstream(lock, std::ios::binary) << "\x7f\x01 not a lock \xff\n"; break;
    case LeftLock::EmptyFolder: std::filesystem::create_directory(lock); break;
    case LeftLock::FolderWithAFile:
        std::filesystem::create_directory(lock);
        std::ofstream(lock + "/notes.txt") << "mine";
        break;
    // As QLockFile writes a lock: process id, program, computer.
    case LeftLock::OtherComputer: std::ofstream(lock, std::ios::binary) << "4242\nkavro\nanother-computer\n"; break;
    }
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - age);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A save's wait for a live lock, unwatched.
const LockWait fiveSeconds{5000ms, false};

} // namespace

TEST(FileLock, AnotherProcessesLockIsWaitedForAndTakenOverOnceItDied)
{
    TempAppDir app;
    const std::string path = app.dataFile("Grains.json");
    ChildProcess holder(KAVRO_STORE_HARNESS, {"hold-lock", path});
    ASSERT_EQ(holder.readLine(), "held");
    {
        const FileWriteLock lock(path, LockWait{std::chrono::milliseconds(100), false});
        EXPECT_FALSE(lock.held());
        EXPECT_NE(lock.failure().find(FileWriteLock::lockPath(path)), std::string::npos) << lock.failure();
    }
    // Killed while it holds the lock: its lock file stays behind, and is taken over.
    holder.kill();
    EXPECT_TRUE(std::filesystem::exists(FileWriteLock::lockPath(path)));
    {
        const FileWriteLock lock(path, LockWait{std::chrono::milliseconds(100), false});
        EXPECT_TRUE(lock.held()) << lock.failure();
    }
    // Given back: no lock file is left.
    EXPECT_FALSE(std::filesystem::exists(FileWriteLock::lockPath(path)));
}

// Two threads each add their own items, one save after the other, each reading the file
// for its save and writing over what it read: every item is in the file at the end.
TEST(FileLock, TwoThreadsSavingIntoOneFileKeepEveryItem)
{
    TempAppDir app;
    const std::string path = app.dataFile("Nozzles.json");
    app.write("Data/Nozzles.json", "{}");
    constexpr int saves = 40;
    auto window = [&path](const std::string& prefix, int* written) {
        for (int i = 0; i < saves; ++i) {
            const JsonReadResult read = readJsonFile(path);
            json document = read.document;
            document[prefix + std::to_string(i)] = i;
            if (writeJsonFileOver(path, {read.bytes, std::make_shared<const json>(read.document)}, document))
                ++*written;
        }
    };
    int writtenA = 0, writtenB = 0;
    std::thread a(window, "A", &writtenA);
    std::thread b(window, "B", &writtenB);
    a.join();
    b.join();
    EXPECT_EQ(writtenA, saves);
    EXPECT_EQ(writtenB, saves);
    const JsonReadResult end = readJsonFile(path);
    ASSERT_EQ(end.status, JsonReadStatus::Ok);
    EXPECT_EQ(end.document.size(), 2u * saves);
    for (int i = 0; i < saves; ++i) {
        EXPECT_EQ(end.document.value("A" + std::to_string(i), -1), i);
        EXPECT_EQ(end.document.value("B" + std::to_string(i), -1), i);
    }
}

// A kill between the lock file's creation and its owner's write leaves it empty; garbage
// or an empty folder of that name are no owner either. Once older than a few seconds such
// a lock is taken over at once (not after the 5 s wait), and given back like any other.
TEST(FileLock, ALeftLockWithoutReadableOwnerIsTakenOverOnceOld)
{
    for (const LeftLock kind : {LeftLock::Empty, LeftLock::Garbage, LeftLock::EmptyFolder}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempAppDir app;
        const std::string path = app.dataFile("Grains.json");
        leaveLock(path, kind, 60s);
        const Clock::time_point start = Clock::now();
        {
            const FileWriteLock lock(path, fiveSeconds);
            EXPECT_TRUE(lock.held()) << lock.failure();
            EXPECT_LT(secondsSince(start), 1.5);
        }
        EXPECT_FALSE(std::filesystem::exists(FileWriteLock::lockPath(path)));
    }
}

// A live window writes its owner into its lock file within microseconds of making it, so a
// lock file left a few seconds ago without a readable owner is left behind: it is taken
// over at once, not waited for until the save gives up. An old lock of another computer
// is named at once for the same reason.
TEST(FileLock, ALockLeftAFewSecondsAgoIsJudgedAtOnce)
{
    for (const LeftLock kind : {LeftLock::Empty, LeftLock::Garbage, LeftLock::EmptyFolder, LeftLock::OtherComputer}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempAppDir app;
        const std::string path = app.dataFile("Grains.json");
        leaveLock(path, kind, 5s);
        const Clock::time_point start = Clock::now();
        const FileWriteLock lock(path, fiveSeconds);
        EXPECT_LT(secondsSince(start), 1.5);
        if (kind == LeftLock::OtherComputer) {
            EXPECT_FALSE(lock.held());
            EXPECT_NE(lock.failure().find("\"another-computer\""), std::string::npos) << lock.failure();
        } else {
            EXPECT_TRUE(lock.held()) << lock.failure();
        }
    }
}

// The same lock files just made may be a window's that is writing itself into its lock
// right now: they are waited for, not taken.
TEST(FileLock, ARecentLockWithoutReadableOwnerIsWaitedFor)
{
    for (const LeftLock kind : {LeftLock::Empty, LeftLock::Garbage, LeftLock::EmptyFolder}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempAppDir app;
        const std::string path = app.dataFile("Grains.json");
        leaveLock(path, kind, 0s);
        const FileWriteLock lock(path, LockWait{100ms, false});
        EXPECT_FALSE(lock.held());
        EXPECT_NE(lock.failure().find(FileWriteLock::lockPath(path)), std::string::npos) << lock.failure();
        EXPECT_TRUE(std::filesystem::exists(FileWriteLock::lockPath(path)));
    }
}

// What cannot be taken over is named at once, with what to do: a folder holding files
// (never removed) and an old lock of another computer (whose process cannot be looked
// at from here). A recent lock of another computer may be a save under way there: it is
// waited for, and named when the wait ends.
TEST(FileLock, WhatCannotBeTakenOverIsNamedWithHowToClearIt)
{
    struct Case {
        LeftLock kind;
        std::chrono::seconds age;
        std::chrono::milliseconds wait;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
            {LeftLock::FolderWithAFile, 60s, 5000ms, {"folder", "move it away"}},
            {LeftLock::OtherComputer, 60s, 5000ms, {"\"another-computer\"", "4242", "delete that file"}},
            {LeftLock::OtherComputer, 0s, 100ms, {"\"another-computer\"", "delete that file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TempAppDir app;
        const std::string path = app.dataFile("Grains.json");
        leaveLock(path, c.kind, c.age);
        const Clock::time_point start = Clock::now();
        const FileWriteLock lock(path, LockWait{c.wait, false});
        EXPECT_FALSE(lock.held());
        EXPECT_LT(secondsSince(start), 1.5);
        EXPECT_NE(lock.failure().find(FileWriteLock::lockPath(path)), std::string::npos) << lock.failure();
        for (const std::string& word : c.named)
            EXPECT_NE(lock.failure().find(word), std::string::npos) << word << " in " << lock.failure();
        EXPECT_TRUE(std::filesystem::exists(FileWriteLock::lockPath(path)));
    }
}

// A live window's lock keeps its file however old the lock file is: one that holds its
// owner (the program's own lock), and one whose owner is not yet written (a window between
// creating its lock file and writing itself into it, or one of another process namespace).
TEST(FileLock, ALiveWindowsLockProtectsItsFileHoweverOld)
{
    for (const char* mode : {"hold-lock", "hold-unwritten-lock"}) {
        SCOPED_TRACE(mode);
        TempAppDir app;
        const std::string path = app.dataFile("Grains.json");
        ChildProcess holder(KAVRO_STORE_HARNESS, {mode, path});
        ASSERT_EQ(holder.readLine(), "held");
        std::filesystem::last_write_time(FileWriteLock::lockPath(path),
                                         std::filesystem::file_time_type::clock::now() - 60s);
        {
            const FileWriteLock lock(path, LockWait{300ms, false});
            EXPECT_FALSE(lock.held());
        }
        EXPECT_TRUE(std::filesystem::exists(FileWriteLock::lockPath(path)));
        holder.kill();
    }
}

namespace {

// Records what a waiting lock tells the window, and cancels after `cancelAfter` notices.
class RecordingWatcher : public LockWaitWatcher {
public:
    explicit RecordingWatcher(int cancelAfter) : cancelAfter_(cancelAfter) { }
    bool waiting(const LockWaitNotice& notice) override
    {
        notices.push_back(notice);
        return static_cast<int>(notices.size()) < cancelAfter_;
    }
    void ended() override { ++ends; }

    std::vector<LockWaitNotice> notices;
    int ends = 0;

private:
    int cancelAfter_;
};

} // namespace

// While a save waits for another window's lock, the window's watcher hears of it every
// few milliseconds (the widget layer keeps the window responsive there) and may cancel:
// nothing is then held and the reason says so. A wait that is not watched (the start's)
// tells it nothing, and neither does a wait of another thread.
TEST(FileLock, AWaitIsToldToTheWindowsWatcherWhichMayCancelIt)
{
    TempAppDir app;
    const std::string path = app.dataFile("Grains.json");
    ChildProcess holder(KAVRO_STORE_HARNESS, {"hold-lock", path});
    ASSERT_EQ(holder.readLine(), "held");
    auto watcher = std::make_shared<RecordingWatcher>(5);
    setLockWaitWatcher(watcher);
    {
        const Clock::time_point start = Clock::now();
        const FileWriteLock lock(path, LockWait{10000ms, true});
        EXPECT_FALSE(lock.held());
        EXPECT_LT(secondsSince(start), 5.0);
        EXPECT_NE(lock.failure().find("cancelled"), std::string::npos) << lock.failure();
    }
    ASSERT_EQ(watcher->notices.size(), 5u);
    EXPECT_TRUE(watcher->notices.front().begins);
    EXPECT_FALSE(watcher->notices.back().begins);
    EXPECT_EQ(watcher->notices.front().file, path);
    EXPECT_EQ(watcher->notices.front().lockFile, FileWriteLock::lockPath(path));
    EXPECT_EQ(watcher->notices.front().limit, 10000ms);
    EXPECT_LE(watcher->notices.front().waited, watcher->notices.back().waited);
    EXPECT_EQ(watcher->ends, 1);

    watcher->notices.clear();
    {
        const FileWriteLock unwatched(path, LockWait{100ms, false});
        EXPECT_FALSE(unwatched.held());
    }
    std::thread other([&path] { const FileWriteLock lock(path, LockWait{100ms, true}); });
    other.join();
    EXPECT_TRUE(watcher->notices.empty());
    setLockWaitWatcher(nullptr);
}

// A save started while another save of the same file waits on the same thread (from the
// events the wait lets through) cannot wait for itself: it fails at once.
TEST(FileLock, ASecondLockOfTheSameFileOnTheHoldingThreadFailsAtOnce)
{
    TempAppDir app;
    const std::string path = app.dataFile("Grains.json");
    const FileWriteLock first(path, fiveSeconds);
    ASSERT_TRUE(first.held());
    const Clock::time_point start = Clock::now();
    const FileWriteLock second(path, fiveSeconds);
    EXPECT_FALSE(second.held());
    EXPECT_LT(secondsSince(start), 1.5);
    EXPECT_NE(second.failure().find("not finished"), std::string::npos) << second.failure();
}

// A FIFO, a socket or a link where the lock file goes is not the program's: the lock library
// would read it as an owner, and the read of a FIFO waits for a writer that never comes. It
// is looked at, never opened: the lock and the save fail at once, naming it, and it stays.
// The same holds for the library's own guard file beside an old lock left without owner.
TEST(FileLock, WhatIsNotALockFileIsNamedAtOnceAndNeverOpened)
{
    struct Case {
        const char* what;
        ForeignLock kind;
        bool atGuard; // at the guard file of an old ownerless lock, not at the lock file
    };
    const Case cases[] = {
            {"FIFO", ForeignLock::Fifo, false},
            {"socket", ForeignLock::Socket, false},
            {"link to a FIFO", ForeignLock::LinkToFifo, false},
            {"FIFO at the guard", ForeignLock::Fifo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAppDir app;
        const std::string path = app.dataFile("Grains.json");
        std::string foreign = FileWriteLock::lockPath(path);
        if (c.atGuard) {
            leaveLock(path, LeftLock::Empty, 60s);
            foreign += ".rmlock";
        }
        const std::vector<std::string> fifos = putForeignLock(foreign, c.kind);
        bool held = true;
        std::string failure;
        const bool ended = endsWithin(
                3000ms,
                [&] {
                    const FileWriteLock lock(path, fiveSeconds);
                    held = lock.held();
                    failure = lock.failure();
                },
                fifos);
        ASSERT_TRUE(ended) << "the lock blocked on what stands where its lock file goes";
        EXPECT_FALSE(held);
        EXPECT_NE(failure.find(foreign + ","), std::string::npos) << failure;
        EXPECT_NE(failure.find("is not a lock file of the program"), std::string::npos) << failure;
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(foreign, ec)));
    }

    // A save over the file says the same, and writes nothing.
    TempAppDir app;
    const std::string path = app.dataFile("Grains.json");
    app.write("Data/Grains.json", "{}\n");
    const std::vector<std::string> fifos = putForeignLock(FileWriteLock::lockPath(path), ForeignLock::Fifo);
    bool saved = true;
    std::string error;
    ASSERT_TRUE(endsWithin(
            3000ms,
            [&] {
                const json grain = {{"Tube", {{"Points", 100}}}};
                saved = writeJsonFileOver(
                        path,
                        {std::make_shared<const std::string>("{}\n"), std::make_shared<const json>(json::object())},
                        grain, &error);
            },
            fifos));
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find(FileWriteLock::lockPath(path)), std::string::npos) << error;
    EXPECT_EQ(app.read("Data/Grains.json"), "{}\n");
}
