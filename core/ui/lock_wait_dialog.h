#pragma once
// The window's side of a save that waits for another window's lock (core/file_lock.h):
// the window keeps painting, and after a moment a modal progress box says what is waited
// for and offers Cancel.
#include <chrono>

// How long a wait goes before the box shows: a save under way elsewhere ends sooner.
inline constexpr std::chrono::milliseconds lockWaitBoxDelay{300};

// The object name of the box, for the tests that answer it.
inline constexpr const char* lockWaitBoxName = "lockWaitBox";

// Makes the box the watcher of the waits of the calling thread (the program does this at
// start, in the GUI thread).
void installLockWaitBox();
