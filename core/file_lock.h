#pragma once
// The lock under which the program reads, changes and writes back a file that another
// window of the program (another process) may be writing too. It is a lock file beside
// the file (its name followed by ".lock", Qt's QLockFile), which every window respects:
// while one holds it, the others wait. Threads of one process take turns on the same
// path as well.
//
// A lock left behind never blocks for good. The lock of a process of this computer that
// no longer runs is taken over; so is a lock file whose owner cannot be read (empty, as a
// kill between its creation and its owner's write leaves it, garbage, or an empty folder
// of that name) once it is older than staleUnreadableLockAge. The lock of another computer
// cannot be judged from here: a save fails at once (an old lock) or after its wait (a
// recent one) with a reason that names the computer and says how to clear it. Whatever
// else stands where the lock file goes (a link, a FIFO, a socket, a device) is looked at
// with lstat only and never opened, since QLockFile reads a lock file's owner first and a
// FIFO would block that read for good: the lock fails at once, naming it.
//
// While a save waits for a live lock, the window's watcher (installed by the widget
// layer, setLockWaitWatcher) is called every few milliseconds: it keeps the window
// responsive, shows the wait and lets the user cancel it.
#include <chrono>
#include <memory>
#include <string>

// How long a lock held by another window is waited for, and whether the window's watcher
// sees the wait.
struct LockWait {
    std::chrono::milliseconds limit{5000};
    bool watched = true;
};

// A save from the window: a save holds the lock for the few milliseconds of its write,
// so 5 s of another window's lock means something is wrong.
inline constexpr LockWait saveLockWait{std::chrono::milliseconds(5000), true};
// The program's start: the window is not shown yet, so nothing is watched, and the start
// goes on without writing rather than wait.
inline constexpr LockWait startLockWait{std::chrono::milliseconds(1000), false};

// A lock file whose owner cannot be read and that is older than this is left behind.
// (A live window writes its owner within microseconds of creating the file.)
inline constexpr std::chrono::seconds staleUnreadableLockAge{3};

// Within its lifetime, the locks taken on this thread wait as `wait` says (the start of
// the program opens one with startLockWait). Scopes nest; the innermost counts.
class LockWaitScope {
public:
    explicit LockWaitScope(const LockWait& wait);
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

private:
    LockWait previous_;
};

// The wait of this thread's locks: the innermost LockWaitScope's, saveLockWait outside any.
LockWait currentLockWait();

// What a waiting lock tells the window's watcher.
struct LockWaitNotice {
    std::string file; // the file whose lock is waited for
    std::string lockFile;
    std::chrono::milliseconds waited{0};
    std::chrono::milliseconds limit{0};
    bool begins = false; // the first notice of this wait
};

// The seam through which the widget layer sees a lock's wait.
class LockWaitWatcher {
public:
    virtual ~LockWaitWatcher() = default;
    // Called every few milliseconds while another window's lock is waited for; false
    // cancels the wait (nothing is then written).
    virtual bool waiting(const LockWaitNotice& notice) = 0;
    // The wait that `waiting` was told of is over: the lock was taken, or not.
    virtual void ended() = 0;
};

// Installs the watcher of the waits of the calling thread (the window's thread); the waits
// of other threads are not watched. Null removes it.
void setLockWaitWatcher(std::shared_ptr<LockWaitWatcher> watcher);

class FileWriteLock {
public:
    // Takes the lock of the file at `path` (the file itself need not exist; its folder
    // must), waiting as currentLockWait() says.
    explicit FileWriteLock(const std::string& path);
    // Waits as `wait` says.
    FileWriteLock(const std::string& path, const LockWait& wait);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    bool held() const;
    // Why the lock is not held, as the end of "... could not be written: ...".
    const std::string& failure() const { return failure_; }

    // The lock file of the file at `path`.
    static std::string lockPath(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string failure_;
};
