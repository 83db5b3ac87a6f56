#include "core/file_lock.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <QLockFile>
#include <QString>
#include <QSysInfo>

#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

// ---- Threads of this process -----------------------------------------------------------
// A lock file taken by this process already cannot tell its threads apart, so they take
// turns on an entry of their own per lock file. The entry knows its holder: a second lock
// of the same file on the thread that holds it (a save started from the events a waiting
// save lets through) fails at once instead of waiting for itself.

struct InProcess {
    std::mutex mutex;
    bool held = false;
    std::thread::id holder;
};

std::shared_ptr<InProcess> inProcessEntry(const std::string& lockFile)
{
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<InProcess>> entries;
    std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<InProcess>& e = entries[lockFile];
    if (!e)
        e = std::make_shared<InProcess>();
    return e;
}

enum class InProcessTry { Taken, Busy, HeldByThisThread };

InProcessTry tryInProcess(InProcess& e)
{
    std::lock_guard<std::mutex> lock(e.mutex);
    if (e.held)
        return e.holder == std::this_thread::get_id() ? InProcessTry::HeldByThisThread : InProcessTry::Busy;
    e.held = true;
    e.holder = std::this_thread::get_id();
    return InProcessTry::Taken;
}

void releaseInProcess(InProcess& e)
{
    std::lock_guard<std::mutex> lock(e.mutex);
    e.held = false;
}

// ---- The wait of this thread and the window's watcher ----------------------------------

thread_local LockWait threadWait = saveLockWait;

struct Watching {
    std::mutex mutex;
    std::shared_ptr<LockWaitWatcher> watcher;
    std::thread::id thread;
};

Watching& watching()
{
    static Watching w;
    return w;
}

std::shared_ptr<LockWaitWatcher> watcherOfThisThread()
{
    Watching& w = watching();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.watcher && w.thread == std::this_thread::get_id() ? w.watcher : nullptr;
}

// A few milliseconds between two tries, varied so that two windows waiting for each
// other do not keep meeting.
std::chrono::milliseconds retryPause()
{
    thread_local std::minstd_rand random(static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())
                                                               ^ Clock::now().time_since_epoch().count()));
    return std::chrono::milliseconds(2 + random() % 9);
}

// ---- What stands at the lock file's place ------------------------------------------------

enum class LockOwner {
    Gone, // nothing: given back meanwhile
    ThisComputer, // a readable owner on this computer (QLockFile takes over a dead one)
    OtherComputer, // a readable owner on another computer
    Unreadable, // a file whose owner cannot be read: empty or garbage
    Folder, // a folder of that name
    NotALock, // a link, a FIFO, a device: never read (a FIFO would block)
};

struct LockLook {
    LockOwner owner = LockOwner::Gone;
    std::chrono::milliseconds age{0}; // from its modification time, either way
    dev_t device = 0;
    ino_t inode = 0;
    std::string host;
    qint64 pid = 0;
};

// What stands at a lock file's place, judged from lstat alone: nothing there is opened.
enum class LockPlace { Empty, RegularFile, Folder, Other };

LockPlace placeAt(const std::string& lockFile)
{
    struct stat st { };
    if (::lstat(lockFile.c_str(), &st) != 0)
        return LockPlace::Empty;
    if (S_ISDIR(st.st_mode))
        return LockPlace::Folder;
    return S_ISREG(st.st_mode) ? LockPlace::RegularFile : LockPlace::Other;
}

// A lock file QLockFile may look into: nothing, or a regular file.
bool openableLockPlace(const std::string& lockFile)
{
    const LockPlace place = placeAt(lockFile);
    return place == LockPlace::Empty || place == LockPlace::RegularFile;
}

LockLook lookAtLock(const std::string& lockFile)
{
    LockLook look;
    struct stat st { };
    if (::lstat(lockFile.c_str(), &st) != 0)
        return look; // Gone
    look.device = st.st_dev;
    look.inode = st.st_ino;
    const auto modified
            = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    look.age = std::chrono::abs(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - modified));
    if (S_ISDIR(st.st_mode)) {
        look.owner = LockOwner::Folder;
        return look;
    }
    if (!S_ISREG(st.st_mode)) {
        look.owner = LockOwner::NotALock;
        return look;
    }
    QString host;
    QString application;
    if (!QLockFile(QString::fromStdString(lockFile)).getLockInfo(&look.pid, &host, &application)) {
        look.owner = LockOwner::Unreadable;
        return look;
    }
    look.host = host.toStdString();
    look.owner = host.isEmpty() || host == QSysInfo::machineHostName() ? LockOwner::ThisComputer
                                                                       : LockOwner::OtherComputer;
    return look;
}

bool isOld(const LockLook& look)
{
    return look.age > staleUnreadableLockAge;
}

// Removes a left-behind lock file (`seen`: unreadable or an empty folder, and old). Two
// windows may judge it at once: under Qt's own guard for removing a stale lock, the one
// that gets the guard looks again and removes only what it judged; the other then finds
// the new owner's lock. A file is removed only when no process holds it open under its
// lock (QLockFile::removeStaleLockFile), so a window that has just created its lock file
// and not yet written itself into it keeps it.
bool takeOver(const std::string& lockFile, const LockLook& seen)
{
    // Qt's guard is a lock file too, read like any other when one is there.
    const std::string guardFile = lockFile + ".rmlock";
    if (!openableLockPlace(guardFile))
        return false;
    QLockFile guard(QString::fromStdString(guardFile));
    if (!guard.tryLock(0))
        return false;
    const LockLook now = lookAtLock(lockFile);
    if (now.owner != seen.owner || now.device != seen.device || now.inode != seen.inode || !isOld(now))
        return now.owner == LockOwner::Gone;
    if (now.owner == LockOwner::Folder) {
        std::error_code ec;
        return std::filesystem::remove(lockFile, ec); // an empty folder only
    }
    return QLockFile(QString::fromStdString(lockFile)).removeStaleLockFile();
}

// ---- Reasons, as the end of "... could not be written: ..." --------------------------------

std::string secondsText(std::chrono::milliseconds wait)
{
    return wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s" : std::to_string(wait.count()) + " ms";
}

std::string busyText(const std::string& lockFile, std::chrono::milliseconds wait)
{
    return "another window of the program kept its lock file " + lockFile + " for more than " + secondsText(wait)
            + " (delete that file if no other window is open); nothing was written";
}

std::string otherComputerText(const std::string& lockFile, const LockLook& look)
{
    return "its lock file " + lockFile + " belongs to a window of the program on the computer \"" + look.host
            + "\" (process " + std::to_string(look.pid)
            + "); if no window of the program is open there, delete that file and save again; nothing was written";
}

std::string folderText(const std::string& lockFile)
{
    return "a folder that is not empty, " + lockFile
            + ", stands where its lock file goes; move it away and save again; nothing was written";
}

std::string notALockText(const std::string& lockFile)
{
    return lockFile
            + ", where its lock file goes, is not a lock file of the program; remove it and save again; "
              "nothing was written";
}

std::string cancelledText(const std::string& lockFile)
{
    return "the wait for another window of the program, which held its lock file " + lockFile
            + ", was cancelled; nothing was written";
}

} // namespace

LockWaitScope::LockWaitScope(const LockWait& wait) : previous_(threadWait)
{
    threadWait = wait;
}

LockWaitScope::~LockWaitScope()
{
    threadWait = previous_;
}

LockWait currentLockWait()
{
    return threadWait;
}

void setLockWaitWatcher(std::shared_ptr<LockWaitWatcher> watcher)
{
    Watching& w = watching();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.watcher = std::move(watcher);
    w.thread = std::this_thread::get_id();
}

struct FileWriteLock::State {
    std::shared_ptr<InProcess> inProcess;
    bool inProcessHeld = false;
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

FileWriteLock::FileWriteLock(const std::string& path) : FileWriteLock(path, currentLockWait())
{ }

FileWriteLock::FileWriteLock(const std::string& path, const LockWait& wait) : state_(new State)
{
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + wait.limit;
    const std::string lockFile = lockPath(path);
    state_->inProcess = inProcessEntry(lockFile);
    state_->file = std::make_unique<QLockFile>(QString::fromStdString(lockFile));
    // A readable owner's lock is stale only when its process no longer runs: a window that
    // is slow to write keeps its lock, however long it takes.
    state_->file->setStaleLockTime(0);
    const std::shared_ptr<LockWaitWatcher> watcher = wait.watched ? watcherOfThisThread() : nullptr;
    bool watcherTold = false;
    LockLook last; // the last lock file seen, for the reason at the deadline

    // One try at both locks; true when the trying is over (held, or failure_ says why).
    auto attempt = [&]() -> bool {
        if (!state_->inProcessHeld) {
            switch (tryInProcess(*state_->inProcess)) {
            case InProcessTry::Taken: state_->inProcessHeld = true; break;
            case InProcessTry::Busy: return false;
            case InProcessTry::HeldByThisThread:
                failure_ = "another save of this file in this window is not finished; nothing was written";
                return true;
            }
        }
        for (int look = 0; look < 3; ++look) {
            // QLockFile reads the owner of a lock file it finds before anything else, and a
            // FIFO there would block that read for good (a device might never end it): it is
            // given only nothing or a regular file to look at.
            const LockPlace place = placeAt(lockFile);
            if (place == LockPlace::Other) {
                failure_ = notALockText(lockFile);
                return true;
            }
            if (place != LockPlace::Folder) {
                if (state_->file->tryLock(0)) {
                    state_->fileHeld = true;
                    return true;
                }
                const QLockFile::LockError error = state_->file->error();
                if (error == QLockFile::PermissionError || error == QLockFile::UnknownError) {
                    failure_ = "its lock file " + lockFile + " cannot be created"
                            + (error == QLockFile::PermissionError ? std::string(" (permission denied)")
                                                                   : std::string());
                    return true;
                }
            }
            last = lookAtLock(lockFile);
            switch (last.owner) {
            case LockOwner::Gone: continue; // given back meanwhile: try again at once
            case LockOwner::ThisComputer: return false;
            case LockOwner::OtherComputer:
                // Another computer's lock cannot be judged from here; a recent one may be
                // a save under way there, an old one is named at once.
                if (isOld(last)) {
                    failure_ = otherComputerText(lockFile, last);
                    return true;
                }
                return false;
            case LockOwner::NotALock: failure_ = notALockText(lockFile); return true;
            case LockOwner::Unreadable:
            case LockOwner::Folder:
                if (!isOld(last))
                    return false;
                if (const std::string guardFile = lockFile + ".rmlock"; !openableLockPlace(guardFile)) {
                    failure_ = notALockText(guardFile);
                    return true;
                }
                if (takeOver(lockFile, last))
                    continue;
                if (last.owner == LockOwner::Folder && lookAtLock(lockFile).owner == LockOwner::Folder) {
                    failure_ = folderText(lockFile);
                    return true;
                }
                return false;
            }
        }
        return false;
    };

    for (;;) {
        if (attempt())
            break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            failure_ = last.owner == LockOwner::OtherComputer ? otherComputerText(lockFile, last)
                                                              : busyText(lockFile, wait.limit);
            break;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(retryPause(), deadline - now));
        if (watcher) {
            LockWaitNotice notice;
            notice.file = path;
            notice.lockFile = lockFile;
            notice.waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            notice.limit = wait.limit;
            notice.begins = !watcherTold;
            watcherTold = true;
            if (!watcher->waiting(notice)) {
                failure_ = cancelledText(lockFile);
                break;
            }
        }
    }
    if (watcherTold)
        watcher->ended();
    if (!state_->fileHeld && state_->inProcessHeld) {
        releaseInProcess(*state_->inProcess);
        state_->inProcessHeld = false;
    }
}

FileWriteLock::~FileWriteLock()
{
    if (state_->fileHeld)
        state_->file->unlock();
    if (state_->inProcessHeld)
        releaseInProcess(*state_->inProcess);
}

bool FileWriteLock::held() const
{
    return state_->fileHeld;
}
