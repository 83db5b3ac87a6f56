// The clean-up of the temporaries a killed save leaves beside a data file (what a start
// and every save do): it removes a temporary only when it is of the program's own form
// (the process id as the program writes it) and its process is surely gone. A process of
// another process namespace on this computer is not seen from here, so a temporary whose
// process is not seen stays while the file's lock is held by someone else (a save may be
// under way), unless it is older than any save takes.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/json_file.h"
#include "support/child_process.h"
#include "support/temp_app_dir.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A temporary of the program's form, as a killed save left it: its name up to the
// process ("Grains.json.kavro-<computer>-"), and the process, which has ended.
struct KilledSave {
    std::string temporary;
    std::string head;
    pid_t process = 0;
};

KilledSave killSaveHalfway(const TempAppDir& app, const std::string& path)
{
    KilledSave killed;
    ChildProcess save(KAVRO_STORE_HARNESS, {"killed-save", path});
    const int status = save.wait();
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    killed.process = save.pid();
    for (const std::string& name : filesIn(app.path() + "/Data"))
        if (name != "Grains.json")
            killed.temporary = name;
    // "<head><process>-<six letters>.tmp"
    const std::size_t letters = killed.temporary.rfind('-');
    const std::size_t process = letters == std::string::npos ? letters : killed.temporary.rfind('-', letters - 1);
    if (process != std::string::npos)
        killed.head = killed.temporary.substr(0, process + 1);
    return killed;
}

// A process id of one digit that no process has here, or 0.
pid_t endedOneDigitProcess()
{
    for (pid_t pid = 2; pid <= 9; ++pid)
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return pid;
    return 0;
}

} // namespace

TEST(StrayTemporaries, OnlyTheProgramsOwnFormWhoseProcessEndedGoes)
{
    TempAppDir app;
    const std::string grains = app.dataFile("Grains.json");
    app.write("Data/Grains.json", "{}\n");
    const KilledSave killed = killSaveHalfway(app, grains);
    ASSERT_FALSE(killed.head.empty()) << killed.temporary;
    const std::string dead = std::to_string(killed.process);

    std::set<std::string> removed = {killed.temporary};
    if (const pid_t oneDigit = endedOneDigitProcess())
        removed.insert(killed.head + std::to_string(oneDigit) + "-aaaaaa.tmp");
    const std::set<std::string> kept = {
            killed.head + std::to_string(::getpid()) + "-bbbbbb.tmp", // a live process's
            killed.head + "0" + dead + "-cccccc.tmp", // a leading zero
            killed.head + "999999999-dddddd.tmp", // beyond any process id
            killed.head + "4194305-eeeeee.tmp", // just beyond the system's largest
            killed.head + "0-ffffff.tmp", // no process
            killed.head + dead + "-ggggg.tmp", // five letters
    };
    for (const std::set<std::string>& names : {removed, kept})
        for (const std::string& name : names)
            if (name != killed.temporary)
                app.write("Data/" + name, "part of a save");

    removeStrayTemporaries(grains);
    std::set<std::string> expected = kept;
    expected.insert("Grains.json");
    EXPECT_EQ(filesIn(app.path() + "/Data"), expected);
    EXPECT_EQ(app.read("Data/Grains.json"), "{}\n");
}

// A window of another process namespace is not seen: while it holds the file's lock its
// temporary may be its save under way, and stays; older than any save, it goes.
TEST(StrayTemporaries, AnUnseenProcessesTemporaryStaysWhileTheLockIsHeldUnlessOld)
{
    TempAppDir app;
    const std::string grains = app.dataFile("Grains.json");
    app.write("Data/Grains.json", "{}\n");
    const KilledSave killed = killSaveHalfway(app, grains);
    ASSERT_FALSE(killed.head.empty()) << killed.temporary;
    const std::string temporary = app.dataFile(killed.temporary);

    ChildProcess holder(KAVRO_STORE_HARNESS, {"hold-lock", grains});
    ASSERT_EQ(holder.readLine(), "held");
    removeStrayTemporaries(grains);
    EXPECT_TRUE(std::filesystem::exists(temporary));

    std::filesystem::last_write_time(temporary, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    removeStrayTemporaries(grains);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    holder.kill();
}
