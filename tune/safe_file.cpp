// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlen {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, so that a failure to flush the last bytes is seen.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Puts the finished temporary file at its name only if nothing stands there by then, not even
// a dangling link. A file system without a no-replace rename still has hard links.
bool placeWithoutReplacing(const std::string& temporary, const std::string& target)
{
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(temporary.c_str(), target.c_str()) != 0)
        return false;
    ::unlink(temporary.c_str());
    return true;
}

// Makes the rename itself last across a crash; a folder that cannot be synced loses nothing
// but that promise.
void syncFolder(const std::string& directory)
{
    const Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

} // namespace

Entry lookAt(const std::string& path)
{
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    if (S_ISREG(entry.st_mode))
        return Entry::File;
    if (!S_ISLNK(entry.st_mode))
        return Entry::Other;
    struct stat target = {};
    if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode))
        return Entry::LinkToFile;
    return Entry::Other;
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path,
                                                         std::size_t maxBytes)
{
    // Look before opening: opening some devices does something by itself.
    struct stat seen = {};
    if (::stat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return std::nullopt;
    // O_NONBLOCK: should a FIFO have taken the file's place meanwhile, the open returns at
    // once instead of waiting for a writer, and the check below refuses it.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    struct stat opened = {};
    if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)
        return std::nullopt;
    if (opened.st_size < 0 || static_cast<std::uintmax_t>(opened.st_size) > maxBytes)
        return std::nullopt;

    // Read to the end rather than trusting the size: the file may grow or shrink meanwhile.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(opened.st_size));
    std::uint8_t block[8192];
    for (;;) {
        const ssize_t got = ::read(file.get(), block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            return std::nullopt;
        bytes.insert(bytes.end(), block, block + got);
    }
    return bytes;
}

bool writeFileAtomically(const std::string& directory, const std::string& name,
                         const std::uint8_t* bytes, std::size_t size, Existing existing)
{
    const std::string target = directory + name;

    // A fresh name of our own: O_EXCL never opens an entry that someone else put there, a link
    // included, and 0666 lets the user's umask decide who may read the tune, as for any file.
    std::random_device entropy;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x%08x", entropy(), entropy());
        temporary = directory + "." + name + suffix;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    Descriptor file(fd);

    const bool written = writeAll(file.get(), bytes, size) && ::fsync(file.get()) == 0;
    if (!file.close() || !written) {
        ::unlink(temporary.c_str());
        return false;
    }
    const bool placed = existing == Existing::Replace
                            ? ::rename(temporary.c_str(), target.c_str()) == 0
                            : placeWithoutReplacing(temporary, target);
    if (!placed) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(directory);
    return true;
}

} // namespace vorlen
