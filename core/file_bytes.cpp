#include "core/file_bytes.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

} // namespace

LookedFile lookAtFile(const std::string& path)
{
    LookedFile look;
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0) {
        // As std::filesystem::status tells them: only these two mean "nothing there".
        look.kind = errno == ENOENT || errno == ENOTDIR ? FileLook::Missing : FileLook::CannotLook;
        return look;
    }
    look.kind = S_ISREG(st.st_mode) ? FileLook::Regular : FileLook::Other;
    look.stamp = stampOf(st);
    return look;
}

bool readWholeFile(const std::string& path, std::string& bytes, FileStamp* stamp)
{
    // Non-blocking, in case a FIFO took the file's place since it was looked at: the
    // open then returns at once and the check below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        if (stamp)
            *stamp = stampOf(st);
        // One allocation of the file's size (a text grown piece by piece touches several
        // times its size in fresh memory, which dominated the first read of a process),
        // then whatever the file gained since. The end of the file is looked for in a
        // small buffer of its own: growing the text to look for it would copy it whole.
        bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t filled = 0;
        char probe[4096];
        for (;;) {
            const bool full = filled == bytes.size();
            const ssize_t n
                    = full ? ::read(fd, probe, sizeof probe) : ::read(fd, &bytes[filled], bytes.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (full)
                bytes.append(probe, static_cast<std::size_t>(n));
            filled += static_cast<std::size_t>(n);
        }
        bytes.resize(filled);
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}
