/*
 * Puts files that are not regular files where a lock file is expected, and runs a call under a
 * time limit. putForeignLock returns the FIFOs it made so that endsWithin can free a call stuck
 * opening one: after the limit it opens each for writing without blocking and unlinks it, then
 * joins the worker.
 */
#include "support/foreign_lock.h"

#include <cstring>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

std::vector<std::string> putForeignLock(const std::string& place, ForeignLock kind)
{
    switch (kind) {
    case ForeignLock::Fifo: ::mkfifo(place.c_str(), 0600); return {place};
    case ForeignLock::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // strncpy stops one byte short of the path buffer, and the zeroed address keeps that last
        // byte as the terminator, so a place that is too long is cut short but stays terminated.
        std::strncpy(address.sun_path, place.c_str(), sizeof address.sun_path - 1);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(fd); // the socket's file stays
        return {};
    }
    case ForeignLock::LinkToFifo: {
        const std::string target = place + ".target";
        ::mkfifo(target.c_str(), 0600);
        ::symlink(target.c_str(), place.c_str());
        return {target};
    }
    }
    return {};
}

bool endsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                const std::vector<std::string>& fifos)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread worker([&call, &done] {
        call();
        done.set_value();
    });
    const bool inTime = ended.wait_for(limit) == std::future_status::ready;
    if (!inTime) {
        for (const std::string& fifo : fifos) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            ::unlink(fifo.c_str());
            if (fd >= 0)
                ::close(fd);
        }
    }
    worker.join();
    return inTime;
}
