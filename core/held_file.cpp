#include "core/held_file.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include "core/file_bytes.h"

namespace {

using Clock = std::chrono::system_clock;

struct Entry {
    FileStamp stamp; // of the file the bytes were read from (or written to)
    // Until this moment (nanoseconds since the epoch) the stamp alone tells whether the
    // file changed: its times lay more than the settle time away from the moment it was
    // looked at. The lowest value: never.
    std::int64_t trustedUntil = std::numeric_limits<std::int64_t>::min();
    HeldJsonFile held; // with the bytes it was parsed from
    std::uint64_t scope = 0; // the scope in which the file was last looked at
};

struct Store {
    std::mutex mutex;
    std::map<std::string, Entry> entries;
    std::uint64_t lastVersion = 0;
    HeldFileCounts counts;
    std::chrono::nanoseconds settle = std::chrono::seconds(2);
};

Store& store()
{
    static Store s;
    return s;
}

std::atomic<std::uint64_t> lastScope{0};
thread_local std::uint64_t currentScope = 0;
thread_local int scopeDepth = 0;

std::int64_t nanosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Until when the stamp alone can be trusted. `now` is taken before the stamp: any change
// made after the look gets times at or after it (less one tick of the file system's clock,
// which the settle time covers), so a time more than the settle time before `now` can be
// told from it, and so can one more than the settle time ahead until the clock comes that
// near it. A time nearer `now` than that cannot: never trusted.
std::int64_t trustedUntil(const FileStamp& stamp, std::int64_t now, std::chrono::nanoseconds settle)
{
    const std::int64_t margin = static_cast<std::int64_t>(settle.count());
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    for (const std::int64_t time : {stamp.modified, stamp.changed}) {
        if (time < now - margin)
            continue;
        if (time <= now + margin)
            return std::numeric_limits<std::int64_t>::min();
        until = std::min(until, time - margin);
    }
    return until;
}

const std::shared_ptr<const nlohmann::json>& emptyDocument()
{
    static const std::shared_ptr<const nlohmann::json> empty
            = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    return empty;
}

HeldJsonFile unread(JsonReadStatus status)
{
    HeldJsonFile held;
    held.status = status;
    held.document = emptyDocument();
    return held;
}

// The held copy of `bytes`, parsed, with a version of its own.
HeldJsonFile parsed(std::string&& bytes, Store& s)
{
    JsonReadResult read = parseJsonText(bytes);
    ++s.counts.parses;
    HeldJsonFile held;
    held.status = read.status;
    held.document = read.status == JsonReadStatus::Ok ? std::make_shared<const nlohmann::json>(std::move(read.document))
                                                      : emptyDocument();
    held.duplicates = std::move(read.duplicates);
    held.version = ++s.lastVersion;
    held.bytes = std::make_shared<const std::string>(std::move(bytes));
    return held;
}

// The held copy of `bytes` whose reading is known to give `document`.
HeldJsonFile readAs(std::string&& bytes, nlohmann::json&& document, Store& s)
{
    HeldJsonFile held;
    held.status = JsonReadStatus::Ok;
    held.document = std::make_shared<const nlohmann::json>(std::move(document));
    held.version = ++s.lastVersion;
    held.bytes = std::make_shared<const std::string>(std::move(bytes));
    return held;
}

// Puts `bytes` (read or written under `stamp`) in place of the entry's copy; the copy and
// its version stay when the bytes are the ones held.
void hold(Entry& entry, bool known, std::string&& bytes, const FileStamp& stamp, std::int64_t now, Store& s,
          nlohmann::json* readBack = nullptr)
{
    if (!known || !entry.held.bytes || bytes != *entry.held.bytes)
        entry.held = readBack ? readAs(std::move(bytes), std::move(*readBack), s) : parsed(std::move(bytes), s);
    entry.stamp = stamp;
    entry.trustedUntil = trustedUntil(stamp, now, s.settle);
    entry.scope = currentScope;
}

} // namespace

HeldJsonFile holdJsonFile(const std::string& path, HeldLook look)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.entries.find(path);
    if (look == HeldLook::InScope && it != s.entries.end() && currentScope != 0 && it->second.scope == currentScope)
        return it->second.held; // looked at already in this operation
    const std::int64_t now = nanosecondsNow();
    const LookedFile looked = lookAtFile(path);
    if (looked.kind != FileLook::Regular) {
        if (it != s.entries.end())
            s.entries.erase(it);
        return unread(looked.kind == FileLook::Missing ? JsonReadStatus::Missing : JsonReadStatus::CannotOpen);
    }
    if (it != s.entries.end() && now < it->second.trustedUntil && it->second.stamp == looked.stamp) {
        it->second.scope = currentScope;
        return it->second.held;
    }
    std::string bytes;
    FileStamp stamp;
    ++s.counts.reads;
    if (!readWholeFile(path, bytes, &stamp)) {
        if (it != s.entries.end())
            s.entries.erase(it);
        return unread(JsonReadStatus::CannotOpen);
    }
    const bool known = it != s.entries.end();
    Entry& entry = known ? it->second : s.entries[path];
    hold(entry, known, std::move(bytes), stamp, now, s);
    return entry.held;
}

void releaseHeldFile(const std::string& path)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.erase(path);
}

void noteFileReplaced(const std::string& path, const std::string& bytes, bool asJson, nlohmann::json* readBack)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.entries.find(path);
    if (it == s.entries.end())
        return; // nothing held: the next use reads the file
    const std::int64_t now = nanosecondsNow();
    const LookedFile look = lookAtFile(path);
    if (!asJson || look.kind != FileLook::Regular) {
        s.entries.erase(it);
        return;
    }
    // Written just now, the file has not settled: its next use compares the bytes, which
    // also catches another program replacing it between the write and the look above.
    hold(it->second, true, std::string(bytes), look.stamp, now, s, readBack);
}

HeldFilesScope::HeldFilesScope()
{
    if (scopeDepth++ == 0)
        currentScope = ++lastScope;
}

HeldFilesScope::~HeldFilesScope()
{
    if (--scopeDepth == 0)
        currentScope = 0;
}

HeldFileCounts heldFileCounts()
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.counts;
}

std::chrono::nanoseconds heldFileSettleTime()
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.settle;
}

void setHeldFileSettleTime(std::chrono::nanoseconds settle)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settle = settle;
}
