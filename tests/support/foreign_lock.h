#pragma once
// What is not a lock file, put where a file's lock file goes, and a bounded wait for a call
// that might block on it. A FIFO blocks whoever opens it for reading until a writer comes,
// so a call that reads one would never end: the wait gives up after its limit, lets the
// call go by opening the FIFO for writing and removing it, and only then joins the call.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

enum class ForeignLock {
    Fifo, // mkfifo
    Socket, // a Unix-domain socket bound there
    LinkToFifo, // a symbolic link to a FIFO beside it (`place` + ".target")
};

// Puts `kind` at `place`; returns the FIFOs it made (none for a socket).
std::vector<std::string> putForeignLock(const std::string& place, ForeignLock kind);

// Runs `call` on a thread of its own and waits at most `limit` for it to end. If it has not
// ended by then, every FIFO of `fifos` is opened for writing and removed (which ends a read
// blocked on it), and the call is waited for. True when it ended within `limit`.
bool endsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                const std::vector<std::string>& fifos);
