// A second window of the program, as far as the data files go, for the tests of what two
// windows share. One run does one of:
//   save <grains file> <prefix> <count>  saves the grains <prefix>_0 ... through the grain
//                                        tab's store, one after the other, and prints how
//                                        many saves it was told succeeded;
//   hold-lock <file>                     takes the file's lock, prints "held" and waits
//                                        until it is killed;
//   hold-unwritten-lock <file>           creates the file's lock file and holds it open under
//                                        its lock without writing itself into it (as a window
//                                        does for a moment), prints "held" and waits until it
//                                        is killed;
//   killed-save <file>                   is killed by the system halfway through writing a
//                                        large document over the file (a file-size limit).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "core/file_lock.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "grain/grain_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int save(const std::string& file, const std::string& prefix, int count)
{
    GRAIN = file;
    grain::GrainEntry entry;
    entry.points = 100;
    entry.parameters = {50.0, 20.0, 100.0, 1};
    int saved = 0;
    for (int i = 0; i < count; ++i) {
        const Reported<grain::SaveOutcome> out
                = grain::saveGrainEntry(nullptr, prefix + "_" + std::to_string(i), entry);
        if (out.value == grain::SaveOutcome::Saved)
            ++saved;
        else
            for (const ViewMessage& m : out.messages)
                std::fprintf(stderr, "%s: %s\n", m.box.text.toStdString().c_str(),
                             m.box.informativeText.toStdString().c_str());
    }
    std::printf("%d\n", saved);
    return 0;
}

int holdLock(const std::string& file)
{
    const FileWriteLock lock(file);
    if (!lock.held())
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int holdUnwrittenLock(const std::string& file)
{
    const int fd = ::open(FileWriteLock::lockPath(file).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int killedSave(const std::string& file)
{
    nlohmann::json document = nlohmann::json::object();
    for (int i = 0; i < 2000; ++i)
        document["Grain_" + std::to_string(i)] = {{"Points", i}};
    // A write beyond 4 KiB gets SIGXFSZ, whose default action ends the process.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    writeJsonFile(file, document);
    return 3; // not killed
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "save" && argc == 5)
        return save(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "hold-lock" && argc == 3)
        return holdLock(argv[2]);
    if (mode == "hold-unwritten-lock" && argc == 3)
        return holdUnwrittenLock(argv[2]);
    if (mode == "killed-save" && argc == 3)
        return killedSave(argv[2]);
    return 2;
}
