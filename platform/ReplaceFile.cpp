#include "platform/ReplaceFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace zembrot {
namespace {

// Linux's own limit of links followed in one name.
constexpr int kMaxLinks = 40;

int ReadLink(const std::string& path, std::size_t sizeHint, std::string& target) {
    std::string buffer(sizeHint + 1 > 256 ? sizeHint + 1 : 256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            target = std::move(buffer);
            return 0;
        }
        buffer.resize(buffer.size() * 2); // the link grew since it was looked at
    }
}

// The name that a write through the path ends up in: links followed one by
// one, so that a dangling link names the file it would create.
int ResolveLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return errno;
            resolved = current;
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = current;
            return 0;
        }
        std::string target;
        if (const int error = ReadLink(current, static_cast<std::size_t>(info.st_size), target))
            return error;
        current = (!target.empty() && target.front() == '/')
                      ? target
                      : std::string(FolderPrefix(current)) + target;
    }
    return ELOOP;
}

int WriteInPlace(const std::string& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!file.valid())
        return errno;
    if (::ftruncate(file.get(), 0) != 0)
        return errno;
    if (const int error = WriteAll(file.get(), bytes))
        return error;
    if (::fsync(file.get()) != 0)
        return errno;
    return file.close();
}

// Opens a new, unused name beside the target: its own name with a dot in front
// (hidden) and a suffix that no other writer picks.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name, int& fd) {
    const std::string directory(FolderPrefix(target));
    const std::string base = target.substr(directory.size());
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx", static_cast<long>(::getpid()),
                      ++counter, static_cast<unsigned long long>(ticks));
        name = directory + "." + base + suffix;
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

void SyncDirectory(const std::string& directory) {
    const FileDescriptor dir(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get()); // the rename is done; a failure here loses nothing that was there
}

} // namespace

int ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    std::string target;
    if (const int error = ResolveLinks(path, target))
        return error;

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && !S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    // A file made read-only stays as it is, although the folder would let a
    // rename replace it.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;

    // A new file gets the usual 0666 less the umask; an old one its own bits,
    // set once the temporary file is ours alone.
    std::string temporary;
    int fd = -1;
    if (const int error = CreateTemporary(target, exists ? 0600 : 0666, temporary, fd)) {
        // Only a folder that refuses new names falls back; a full disk does not,
        // since a write in place could then leave half a file.
        if (exists && (error == EACCES || error == EPERM))
            return WriteInPlace(target, bytes);
        return error;
    }
    FileDescriptor file(fd);
    int error = 0;
    if (exists && ::fchmod(file.get(), info.st_mode & 07777) != 0)
        error = errno;
    if (!error)
        error = WriteAll(file.get(), bytes);
    if (!error && ::fsync(file.get()) != 0)
        error = errno;
    if (const int closeError = file.close(); !error)
        error = closeError;
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    SyncDirectory(std::string(FolderPrefix(target)));
    return 0;
}

} // namespace zembrot
