#pragma once
// The lock under which the program reads, changes and writes back a file that another
// window of the program (another process) may be writing too. It is a lock file beside
// the file (its name followed by ".lock", Qt's QLockFile), which every window respects:
// while one holds it, the others wait. The lock of a process that died is taken over.
// Threads of one process wait for each other on the same path as well.
#include <chrono>
#include <memory>
#include <string>

class FileWriteLock {
public:
    // Waits up to `wait` for the lock of the file at `path` (the file itself need not
    // exist; its folder must).
    explicit FileWriteLock(const std::string& path, std::chrono::milliseconds wait = defaultWait);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    bool held() const;
    // Why the lock is not held, as the end of "... could not be written: ...".
    const std::string& failure() const { return failure_; }

    // The lock file of the file at `path`.
    static std::string lockPath(const std::string& path);

    // A save waits this long for a window that is writing the same file (a save holds
    // the lock for the few milliseconds of its write).
    static constexpr std::chrono::milliseconds defaultWait{5000};

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string failure_;
};
