#include "platform/FileReplacement.h"

#include "core/FileFields.h"

#include "platform/FileIo.h"
#include "platform/Folders.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembrot {
namespace {

// Linux's own limit of links followed in one name.
constexpr int kMaxLinks = 40;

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
        if (const int error = ReadLink(current, target))
            return error;
        current = IsAbsolute(target) ? target : std::string(DirectoryPart(current)) + target;
    }
    return ELOOP;
}

// Opens a new, unused name beside the target: its own name with a dot in front
// (hidden) and a suffix that no other writer picks.
int CreateTemporary(const std::string& target, unsigned mode, std::string& name, int& fd) {
    const std::string directory(DirectoryPart(target));
    const std::string base = target.substr(directory.size());
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx", static_cast<long>(::getpid()),
                      ++counter, static_cast<unsigned long long>(ticks));
        name = directory + "." + base + suffix;
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(mode));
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

bool IsDevice(const struct stat& info) {
    return S_ISCHR(info.st_mode);
}

} // namespace

FileReplacement::~FileReplacement() {
    abandon();
}

void FileReplacement::abandon() {
    m_file.close();
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

int FileReplacement::openInPlace(const std::string& target, bool truncate) {
    // Non-blocking, so that a pipe put there meanwhile does not wait for a reader.
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid())
        return errno;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return errno;
    if (truncate ? !S_ISREG(info.st_mode) : !IsDevice(info))
        return EACCES;
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    if (truncate && ::ftruncate(file.get(), 0) != 0)
        return errno;
    m_file = std::move(file);
    return 0;
}

int FileReplacement::open(const std::string& path, const Options& options) {
    abandon();
    m_syncToDisk = options.syncToDisk;
    if (const int error = ResolveLinks(path, m_target))
        return error;

    struct stat info {};
    const bool exists = ::stat(m_target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && S_ISDIR(info.st_mode))
        return EISDIR;
    if (exists && IsDevice(info) && options.deviceInPlace)
        return openInPlace(m_target, false);
    if (exists && !S_ISREG(info.st_mode))
        return EACCES;
    // A file made read-only stays as it is, although the folder would let a
    // rename replace it.
    if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;

    // An old file's own bits are set once the new file is ours alone.
    int fd = -1;
    if (const int error =
            CreateTemporary(m_target, exists ? 0600 : options.newFileMode, m_temporary, fd)) {
        m_temporary.clear();
        // Only a folder that refuses new names falls back; a full disk does not,
        // since a write in place could then leave half a file.
        if (exists && (error == EACCES || error == EPERM))
            return openInPlace(m_target, true);
        return error;
    }
    m_file = FileDescriptor(fd);
    if (exists && ::fchmod(fd, info.st_mode & 07777) != 0) {
        const int error = errno;
        abandon();
        return error;
    }
    return 0;
}

int FileReplacement::commit() {
    int error = 0;
    if (m_syncToDisk && ::fsync(m_file.get()) != 0)
        error = errno;
    if (const int closeError = m_file.close(); !error)
        error = closeError;
    if (!error && !m_temporary.empty() && ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        error = errno;
    if (error) {
        abandon();
        return error;
    }
    if (!m_temporary.empty() && m_syncToDisk)
        SyncDirectory(std::string(DirectoryPart(m_target)));
    m_temporary.clear();
    return 0;
}

int ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    FileReplacement file;
    if (const int error = file.open(path, {}))
        return error;
    if (const int error = WriteAll(file.fd(), bytes))
        return error;
    return file.commit();
}

} // namespace zembrot
