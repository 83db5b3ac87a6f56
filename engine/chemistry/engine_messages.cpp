/*
 * Holds one replaceable message handler and the last reported message, both guarded by one mutex;
 * reporting stores the message and copies the handler under the lock, then calls it, or writes to
 * stderr when none is installed.
 */
#include "engine/chemistry/engine_messages.h"

#include <iostream>
#include <mutex>

namespace {
// Guards both the installed handler and the last message.
std::mutex messageMutex;
EngineMessageHandler installedHandler;
EngineMessage lastMessage;
} // namespace

void setEngineMessageHandler(EngineMessageHandler handler)
{
    std::lock_guard<std::mutex> lock(messageMutex);
    installedHandler = std::move(handler);
}

void reportEngineMessage(const EngineMessage& message)
{
    EngineMessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(messageMutex);
        lastMessage = message;
        handler = installedHandler;
    }
    // Called outside the lock: the handler may block while the GUI thread shows the box.
    if (handler) {
        handler(message);
    } else {
        // Informative text follows on its own line only when present.
        std::cerr << message.text;
        if (!message.informativeText.empty())
            std::cerr << "\n" << message.informativeText;
        std::cerr << std::endl;
    }
}

EngineMessage lastEngineMessage()
{
    std::lock_guard<std::mutex> lock(messageMutex);
    return lastMessage;
}
