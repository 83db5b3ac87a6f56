// The start with a lock file left beside the preferences (the start writes them every
// time): a start waits on no lock. A lock left without a readable owner is taken over and
// the file written; another computer's lock is named in the box; a live window's lock still
// keeps the file, and the start goes on after at most a moment. Each start takes at most
// 1.5 s more than one without a lock (it took the 5 s of a save's wait before).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_lock.h"
#include "core/flags.h"
#include "core/preference_file.h"
#include "core/preferences.h"
#include "support/child_process.h"
#include "support/message_recorder.h"
#include "support/temp_app_dir.h"

using namespace std::chrono_literals;

namespace {

enum class Left { Empty, Garbage, EmptyFolder, OtherComputerOld, OtherComputerRecent, LiveWindow };

struct Case {
    Left left;
    const char* name;
    bool written; // the start wrote the preferences file
    std::vector<const char*> named; // in the box's informative text, when not written
};

} // namespace

TEST(StartLock, AStartWaitsOnNoLockAndALiveOneStillProtects)
{
    const std::vector<Case> cases = {
            {Left::Empty, "empty", true, {}},
            {Left::Garbage, "garbage", true, {}},
            {Left::EmptyFolder, "empty folder", true, {}},
            {Left::OtherComputerOld, "another computer's, old", false, {"\"another-computer\"", "delete that file"}},
            {Left::OtherComputerRecent, "another computer's, recent", false, {"\"another-computer\""}},
            {Left::LiveWindow, "a live window's", false, {"another window of the program"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDir app;
        const std::string preferences = app.dataFile("Preferences.json");
        loadPreferences(); // the file of an earlier start
        // A value of the file that the start would put back: seen whether it wrote.
        app.write("Data/Preferences.json", "{}\n");
        const std::string lock = FileWriteLock::lockPath(preferences);
        std::unique_ptr<ChildProcess> holder;
        switch (c.left) {
        case Left::Empty: std::ofstream(lock).flush(); break;
        case Left::Garbage: std::ofstream(lock) << "\x01\x02\x03"; break;
        case Left::EmptyFolder: std::filesystem::create_directory(lock); break;
        case Left::OtherComputerOld:
        case Left::OtherComputerRecent: std::ofstream(lock) << "4242\nkavro\nanother-computer\n"; break;
        case Left::LiveWindow:
            holder = std::make_unique<ChildProcess>(KAVRO_STORE_HARNESS,
                                                    std::vector<std::string>{"hold-lock", preferences});
            ASSERT_EQ(holder->readLine(), "held");
            break;
        }
        if (c.left != Left::OtherComputerRecent)
            std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - 1min);

        MessageRecorder boxes;
        const auto start = std::chrono::steady_clock::now();
        Reported<bool> loaded;
        {
            const LockWaitScope startWait(startLockWait);
            loaded = loadPreferences();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1.5);
        EXPECT_TRUE(loaded.value);
        EXPECT_EQ(app.read("Data/Preferences.json") != "{}\n", c.written);
        EXPECT_EQ(std::filesystem::exists(lock), !c.written);
        if (c.written) {
            EXPECT_TRUE(loaded.messages.empty());
        } else {
            ASSERT_EQ(loaded.messages.size(), 1u);
            const std::string why = loaded.messages[0].box.informativeText.toStdString();
            EXPECT_NE(why.find(lock), std::string::npos) << why;
            for (const char* word : c.named)
                EXPECT_NE(why.find(word), std::string::npos) << word << " in " << why;
        }
        flagsF = 0;
    }
}
