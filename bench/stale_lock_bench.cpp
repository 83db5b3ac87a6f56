// What a lock file left behind costs the user: a start of the main window (offscreen, on
// the starting data set) with a lock beside Preferences.json, and a grain save with a lock
// beside Grains.json. The locks are those a kill or another computer leaves: none (the
// baseline), an empty file, a file of garbage, a folder of that name, the lock of another
// computer and the lock of a process that has ended; each dated a minute back.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QSysInfo>
#include <benchmark/benchmark.h>

#include "bench/starting_data.h"
#include "bench/widget_bench.h"
#include "core/file_lock.h"
#include "core/flags.h"
#include "core/message_box.h"
#include "core/preferences.h"
#include "grain/grain_store.h"
#include "shell/ui/main_window.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class LockKind { None, Empty, Garbage, Folder, OtherComputer, EndedProcess };

const char* kindName(LockKind kind)
{
    switch (kind) {
    case LockKind::None: return "none";
    case LockKind::Empty: return "empty";
    case LockKind::Garbage: return "garbage";
    case LockKind::Folder: return "folder";
    case LockKind::OtherComputer: return "other computer";
    case LockKind::EndedProcess: return "ended process";
    }
    return "";
}

using widget_bench::ensureApplication;
using widget_bench::startingData;

// A process id that no process has any more.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Puts a lock of `kind` beside the file at `path`, dated a minute back.
void leaveLock(const std::string& path, LockKind kind)
{
    const std::string lock = FileWriteLock::lockPath(path);
    std::error_code ec;
    std::filesystem::remove_all(lock, ec);
    const std::string host = QSysInfo::machineHostName().toStdString();
    switch (kind) {
    case LockKind::None: return;
    case LockKind::Folder: std::filesystem::create_directory(lock, ec); break;
    case LockKind::Empty: std::ofstream(lock, std::ios::binary).flush(); break;
    case LockKind::Garbage: std::ofstream(lock, std::ios::binary) << "\x7f\x01 not a lock \xff"; break;
    case LockKind::OtherComputer: std::ofstream(lock, std::ios::binary) << "4242\nkavro\nanother-computer\n"; break;
    case LockKind::EndedProcess:
        std::ofstream(lock, std::ios::binary) << endedProcess() << "\nkavro_bench\n" << host << "\n";
        break;
    }
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1), ec);
}

void quietBoxes(int* shown)
{
    setMessagePresenter([shown](QObject*, const MessageRequest&) {
        ++*shown;
        return MessageReply{};
    });
}

MainWindow::Dialogs quietDialogs()
{
    MainWindow::Dialogs d;
    d.openFileName = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    d.showFlagList = [](QWidget*, const FlagListRequest&) {};
    d.runDialog = [](QDialog*) { return 0; };
    d.openUrl = [](const QUrl&) { return true; };
    return d;
}

void BM_StartWithLeftLock(benchmark::State& state)
{
    const LockKind kind = static_cast<LockKind>(state.range(0));
    state.SetLabel(kindName(kind));
    if (!startingData(state))
        return;
    ensureApplication();
    int boxes = 0;
    quietBoxes(&boxes);
    const std::string preferences = appDirectory + "/Data/Preferences.json";
    {
        MainWindow first(nullptr, quietDialogs());
    } // writes a complete Preferences.json
    for (auto _ : state) {
        state.PauseTiming();
        leaveLock(preferences, kind);
        boxes = 0;
        state.ResumeTiming();
        MainWindow window(nullptr, quietDialogs());
        benchmark::DoNotOptimize(window.startupRefused());
    }
    state.counters["boxes"] = boxes;
    leaveLock(preferences, LockKind::None);
    flagsF = 0;
    setMessagePresenter({});
}
BENCHMARK(BM_StartWithLeftLock)->DenseRange(0, 5)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GrainSaveWithLeftLock(benchmark::State& state)
{
    const LockKind kind = static_cast<LockKind>(state.range(0));
    state.SetLabel(kindName(kind));
    if (!startingData(state))
        return;
    grain::GrainEntry entry;
    entry.points = 100;
    entry.parameters = {50.0, 20.0, 100.0, 1};
    int saved = 0;
    static int index = 0; // a new name for every save of every run
    for (auto _ : state) {
        state.PauseTiming();
        leaveLock(GRAIN, kind);
        state.ResumeTiming();
        const Reported<grain::SaveOutcome> out
                = grain::saveGrainEntry(nullptr, "Bench " + std::to_string(index++), entry);
        saved += out.value == grain::SaveOutcome::Saved ? 1 : 0;
    }
    state.counters["saved"] = saved;
    leaveLock(GRAIN, LockKind::None);
}
BENCHMARK(BM_GrainSaveWithLeftLock)->DenseRange(0, 5)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
