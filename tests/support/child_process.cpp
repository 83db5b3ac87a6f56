/*
 * Starts a program with its standard output fed into a pipe whose read end the object keeps, then
 * reads that output a byte at a time up to each line feed. wait reaps the child once and caches
 * its status, so later wait or kill calls return it without touching the pid again; the destructor
 * kills a child not yet reaped and closes the pipe.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    output_ = pipeEnds[0];
}

ChildProcess::~ChildProcess()
{
    if (started() && !waited_)
        kill();
    if (output_ >= 0)
        ::close(output_);
}

std::string ChildProcess::readLine()
{
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(output_, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            return line;
        line += c;
    }
}

int ChildProcess::wait()
{
    if (!started() || waited_)
        return status_;
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    return status_;
}

void ChildProcess::kill()
{
    if (!started() || waited_)
        return;
    ::kill(pid_, SIGKILL);
    wait();
}
