#pragma once
// Looking at a file and reading it whole, for the JSON file helper and the held copies
// of data files (core/json_file.h, core/held_file.h).
#include <cstdint>
#include <string>

// What one stat tells of a file: which file it is and when it last changed (times in
// nanoseconds since the epoch).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // contents written
    std::int64_t changed = 0; // contents or attributes (permissions, links, times) changed
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified == o.modified
                && changed == o.changed;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

enum class FileLook {
    Regular, // a regular file (or a link to one)
    Missing, // nothing at the path
    Other, // a folder, a device, a FIFO...: never read
    CannotLook, // the path cannot be looked at (access denied on a folder, a link loop)
};

struct LookedFile {
    FileLook kind = FileLook::Missing;
    FileStamp stamp; // for a regular file
};

// One stat of the path (links followed).
LookedFile lookAtFile(const std::string& path);

// Reads the regular file at `path` whole into `bytes` with one allocation of its size;
// `stamp` (when given) gets the stamp of the file opened, taken before reading. False
// when it cannot be opened or read, or is not a regular file (a FIFO is never waited on).
bool readWholeFile(const std::string& path, std::string& bytes, FileStamp* stamp = nullptr);
