#pragma once
// The parsed content of the program's large data files, held once per process. Parsing
// Species.json or Reactants.json (a few megabytes each) costs far more than the click
// that uses it, so each file is parsed once and its document shared, read-only, by every
// reader until the file changes.
//
// How a change is seen. Each use looks at the file with one stat: device, inode, size,
// and modification and status-change times in nanoseconds (the stamp). A stamp that
// differs from the held copy's makes the use read the file again: an edit, a replacement,
// a removal, a change of permissions, another file put at the path. Reading compares the
// bytes with those held and parses only when they differ.
//
// A stamp cannot tell apart two versions written within one tick of the file system's
// clock (a few milliseconds; two seconds on FAT) when they have the same size and the
// second reused the inode. So the stamp alone is trusted only once the file has settled:
// its modification and status-change times lie more than the settle time (2 s) away from
// the moment it was looked at. Until then every use reads the bytes again and compares
// them (no parse while they are the same). A time more than the settle time ahead of the
// clock (a file dated in the future) is as far from any write the program can see now:
// judged by its bytes once, the file is then trusted on its stamp until the clock comes
// within the settle time of that date.
//
// The program's own writes (replaceFileAtomically) put what they wrote in place of a
// held copy at once, as it would read it back.
//
// Limits: a change that keeps the size, both times and the inode of a settled file is not
// seen; that takes a clock set back by more than the settle time, or a file system that
// does not keep the times (some network file systems with the server's clock behind).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_file.h"

// A file's content as held: shared and never changed in place. A reader that needs to
// change it takes a copy.
struct HeldJsonFile {
    JsonReadStatus status = JsonReadStatus::Missing;
    // Never null: an empty object unless status is Ok (a literal null reads as one).
    std::shared_ptr<const nlohmann::json> document;
    std::vector<DuplicateName> duplicates; // why an otherwise valid text is Unparsable
    std::shared_ptr<const std::string> bytes; // the text read; null when nothing could be read
    // The same number while the file holds the same bytes, another for each other
    // content; 0 when nothing could be read (missing, cannot be opened).
    std::uint64_t version = 0;
};

// Where a use looks for the file: the copy already looked at in the operation under way
// (HeldFilesScope), or the disk whatever the operation saw (a write under the file's lock).
enum class HeldLook { InScope, Disk };

// The file at `path` as readJsonFile reads it (names given twice refused), parsed only
// when its bytes changed since they were last held.
HeldJsonFile holdJsonFile(const std::string& path, HeldLook look = HeldLook::InScope);

// Forgets the copy held for `path` (a file no longer in use).
void releaseHeldFile(const std::string& path);

// Within one operation (a propellant load, a save), each file is looked at once: the
// first use checks it against the disk, later uses in the same operation take that copy,
// so an operation reads every file at most once and sees one state of each. Scopes nest
// (the outermost counts) and belong to the thread that opened them.
class HeldFilesScope {
public:
    HeldFilesScope();
    ~HeldFilesScope();
    HeldFilesScope(const HeldFilesScope&) = delete;
    HeldFilesScope& operator=(const HeldFilesScope&) = delete;
};

// Called by the JSON file helper once `bytes` replaced the file at `path`: a held copy of
// that path becomes what was written, as it would be read back (`asJson` false: the copy
// is dropped instead, the bytes being no JSON document of the program's). `readBack`,
// when given, is the document reading `bytes` gives, taken as it is instead of a parse.
void noteFileReplaced(const std::string& path, const std::string& bytes, bool asJson,
                      nlohmann::json* readBack = nullptr);

// How often the held copies made the program open and read a file, and parse one.
struct HeldFileCounts {
    std::uint64_t reads = 0;
    std::uint64_t parses = 0;
};
HeldFileCounts heldFileCounts();

// The settle time above; tests shorten it to see the stamp trusted alone.
std::chrono::nanoseconds heldFileSettleTime();
void setHeldFileSettleTime(std::chrono::nanoseconds settle);
