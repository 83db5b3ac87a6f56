// The lock under which windows of the program change a data file: another process's lock
// is waited for and, once that process died without giving it back, taken over; threads
// of one process take turns too, so that saves from both keep every item.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/file_lock.h"
#include "core/json_file.h"
#include "support/child_process.h"
#include "support/temp_app_dir.h"

using nlohmann::json;

TEST(FileLock, AnotherProcessesLockIsWaitedForAndTakenOverOnceItDied)
{
    TempAppDir app;
    const std::string path = app.dataFile("Grains.json");
    ChildProcess holder(KAVRO_STORE_HARNESS, {"hold-lock", path});
    ASSERT_EQ(holder.readLine(), "held");
    {
        const FileWriteLock lock(path, std::chrono::milliseconds(100));
        EXPECT_FALSE(lock.held());
        EXPECT_NE(lock.failure().find(FileWriteLock::lockPath(path)), std::string::npos) << lock.failure();
    }
    // Killed while it holds the lock: its lock file stays behind, and is taken over.
    holder.kill();
    EXPECT_TRUE(std::filesystem::exists(FileWriteLock::lockPath(path)));
    {
        const FileWriteLock lock(path, std::chrono::milliseconds(100));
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
