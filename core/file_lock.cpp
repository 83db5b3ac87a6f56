#include "core/file_lock.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <QLockFile>
#include <QString>

namespace {

using Clock = std::chrono::steady_clock;

// One mutex per lock file for the threads of this process: a lock file taken by this
// process already cannot tell them apart.
std::shared_ptr<std::timed_mutex> processMutex(const std::string& lockFile)
{
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<std::timed_mutex>> mutexes;
    std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<std::timed_mutex>& m = mutexes[lockFile];
    if (!m)
        m = std::make_shared<std::timed_mutex>();
    return m;
}

// A few milliseconds between two tries, varied so that two windows waiting for each
// other do not keep meeting.
std::chrono::milliseconds pause()
{
    thread_local std::minstd_rand random(static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())
                                                               ^ Clock::now().time_since_epoch().count()));
    return std::chrono::milliseconds(2 + random() % 9);
}

std::string busyText(const std::string& lockFile, std::chrono::milliseconds wait)
{
    const std::string time = wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s"
                                                      : std::to_string(wait.count()) + " ms";
    return "another window of the program kept its lock file " + lockFile + " for more than " + time
            + " (delete that file if no other window is open); nothing was written";
}

} // namespace

struct FileWriteLock::State {
    std::shared_ptr<std::timed_mutex> mutex;
    bool mutexHeld = false;
    std::unique_ptr<QLockFile> file;
    bool fileHeld = false;
};

std::string FileWriteLock::lockPath(const std::string& path)
{
    // Beside the file a link leads to: two paths to one file share its lock.
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (ec || resolved.empty())
        resolved = path;
    return resolved.string() + ".lock";
}

FileWriteLock::FileWriteLock(const std::string& path, std::chrono::milliseconds wait) : state_(new State)
{
    const Clock::time_point deadline = Clock::now() + wait;
    const std::string lockFile = lockPath(path);
    state_->mutex = processMutex(lockFile);
    if (!state_->mutex->try_lock_until(deadline)) {
        failure_ = busyText(lockFile, wait);
        return;
    }
    state_->mutexHeld = true;
    state_->file = std::make_unique<QLockFile>(QString::fromStdString(lockFile));
    // Only the lock of a process that no longer runs is stale: a window that is slow to
    // write keeps its lock, however long it takes.
    state_->file->setStaleLockTime(0);
    for (;;) {
        if (state_->file->tryLock(0)) {
            state_->fileHeld = true;
            return;
        }
        const QLockFile::LockError error = state_->file->error();
        if (error == QLockFile::PermissionError || error == QLockFile::UnknownError) {
            failure_ = "its lock file " + lockFile + " cannot be created"
                    + (error == QLockFile::PermissionError ? std::string(" (permission denied)") : std::string());
            break;
        }
        if (Clock::now() >= deadline) {
            failure_ = busyText(lockFile, wait);
            break;
        }
        std::this_thread::sleep_for(pause());
    }
    state_->mutex->unlock();
    state_->mutexHeld = false;
}

FileWriteLock::~FileWriteLock()
{
    if (state_->fileHeld)
        state_->file->unlock();
    if (state_->mutexHeld)
        state_->mutex->unlock();
}

bool FileWriteLock::held() const
{
    return state_->fileHeld;
}
