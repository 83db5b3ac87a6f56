#pragma once
// Another process of the tests' own making (tests/support/harness), started with its
// arguments; its standard output is read line by line. The process is killed, if it
// still runs, when the object goes.
#include <string>
#include <vector>

#include <sys/types.h>

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The next line it writes (without the line feed); empty once its output ends.
    std::string readLine();
    // Waits until it ends; its exit status as waitpid reports it.
    int wait();
    // Ends it at once (SIGKILL) and waits for it.
    void kill();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool waited_ = false;
    int status_ = 0;
};
