// SPDX-License-Identifier: MIT
#include "platform/FileReplacement.h"

#include "core/Ascii.h"
#include "core/FileFields.h"
#include "core/PathStyle.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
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

// A new file's temporary names: the target's name with a dot in front
// (hidden), then the process id, a counter and the clock, so that no other
// writer picks the same one and the process can be told from the name. A
// target whose name is near the longest a folder takes is shortened for it.
constexpr std::size_t kSuffixRoom = 64;

std::string TemporaryStem(std::string_view base) {
    std::string stem(1, '.');
    stem.append(base.substr(0, NAME_MAX - kSuffixRoom));
    stem.push_back('.');
    return stem;
}

std::string TemporaryName(std::string_view base) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[kSuffixRoom];
    std::snprintf(suffix, sizeof suffix, "%ld.%u.%llx", static_cast<long>(::getpid()), ++counter,
                  static_cast<unsigned long long>(ticks));
    return TemporaryStem(base) + suffix;
}

// The process id in a temporary name of ours ("<stem><pid>.<counter>.<hex>"),
// or 0 when the name is not one.
pid_t OwnerOf(std::string_view name, std::string_view stem) {
    if (!name.starts_with(stem))
        return 0;
    name.remove_prefix(stem.size());
    // The digits at the front of what is left.
    const auto digits = [&name](bool hex) {
        std::size_t n = 0;
        while (n < name.size() && HexDigitValue(name[n]) >= 0 &&
               (hex || HexDigitValue(name[n]) < 10))
            ++n;
        return n;
    };
    long long pid = 0;
    const std::size_t pidDigits = digits(false);
    if (pidDigits == 0 || pidDigits > 9)
        return 0;
    for (std::size_t i = 0; i < pidDigits; ++i)
        pid = pid * 10 + (name[i] - '0');
    name.remove_prefix(pidDigits);
    for (const bool hex : {false, true}) {
        if (name.empty() || name.front() != '.')
            return 0;
        name.remove_prefix(1);
        const std::size_t n = digits(hex);
        if (n == 0)
            return 0;
        name.remove_prefix(n);
    }
    return name.empty() ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporary files a replacement of the same file left behind
// when its process was killed (SIGKILL leaves one, or a crash): those whose
// process no longer runs. A folder that cannot be read is left as it is.
void RemoveLeftTemporaries(int folder, std::string_view base) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* const dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    const std::string stem = TemporaryStem(base);
    const pid_t self = ::getpid();
    while (const struct dirent* entry = ::readdir(dir)) {
        const pid_t owner = OwnerOf(entry->d_name, stem);
        if (owner > 0 && owner != self && ::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

void SyncFolder(int folder) {
    const FileDescriptor dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get()); // the rename is done; a failure here loses nothing that was there
}

bool InMemory(int fd) {
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// The descriptor's path through /proc, by which linkat() gives an unnamed file
// a name without a capability (AT_EMPTY_PATH needs one on older kernels).
std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

int ReserveBlocks(int fd, std::uint64_t offset, std::uint64_t length, bool keepSize) {
    // fallocate(2), not posix_fallocate(), which writes zeros where the file
    // system cannot reserve: slow, and no reservation on copy-on-write ones.
    if (::fallocate(fd, keepSize ? FALLOC_FL_KEEP_SIZE : 0, static_cast<off_t>(offset),
                    static_cast<off_t>(length)) != 0)
        return errno;
    return 0;
}

int OpenUnnamedFile(int folder, unsigned mode) {
    const int fd =
        ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    return fd >= 0 ? fd : -errno;
}

FileReplacement::~FileReplacement() {
    abandon();
}

void FileReplacement::abandon() {
    m_file.close();
    if (!m_temporary.empty())
        ::unlinkat(m_folder.get(), m_temporary.c_str(), 0);
    m_temporary.clear();
    m_removedOnSignal.clear();
    m_folder.close();
    m_written = m_reserved = 0;
}

int FileReplacement::openInPlace(bool device) {
    // Non-blocking, so that a pipe put there meanwhile does not wait for a
    // reader. Nothing is cut off: a full disk must leave the old file whole.
    FileDescriptor file(::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid())
        return errno;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return errno;
    if (device ? !S_ISCHR(info.st_mode) : !S_ISREG(info.st_mode))
        return EACCES;
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    m_file = std::move(file);
    m_way = device ? Way::Device : Way::InPlace;
    return 0;
}

int FileReplacement::openNewFile(unsigned mode) {
    RemoveLeftTemporaries(m_folder.get(), m_base);
    const int unnamed = m_options.calls.openUnnamed(m_folder.get(), mode);
    if (unnamed >= 0) {
        m_file = FileDescriptor(unnamed);
        // Without /proc (a bare chroot) the file could never be linked.
        if (::access(ProcPath(unnamed).c_str(), F_OK) == 0)
            return 0;
        m_file.close();
    } else if (const int error = -unnamed;
               error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
        return error;
    }
    // A named new file, registered before it exists so that no signal can
    // come between.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = TemporaryName(m_base);
        m_removedOnSignal.set(m_folder.get(), m_temporary);
        const int fd = ::openat(m_folder.get(), m_temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            m_file = FileDescriptor(fd);
            return 0;
        }
        const int error = errno;
        m_temporary.clear();
        m_removedOnSignal.clear();
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int FileReplacement::open(const std::string& path, const Options& options) {
    abandon();
    m_options = options;
    m_way = Way::NewFile;
    if (const int error = ResolveLinks(path, m_target))
        return error;
    m_base = m_target.substr(DirectoryPart(m_target).size());

    struct stat info {};
    const bool exists = ::stat(m_target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && S_ISDIR(info.st_mode))
        return EISDIR;
    if (exists && S_ISCHR(info.st_mode) && options.deviceInPlace)
        return openInPlace(true);
    if (exists && !S_ISREG(info.st_mode))
        return EACCES;
    // A file made read-only stays as it is, although the folder would let a
    // rename replace it.
    if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;

    // O_PATH: a folder that may be written but not listed still takes the file.
    const std::string folder(DirectoryPart(m_target));
    m_folder = FileDescriptor(
        ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.valid())
        return errno;

    // An old file's own bits are set once the new file is ours alone.
    if (const int error = openNewFile(exists ? 0600 : options.newFileMode)) {
        // Only a folder that refuses new names falls back; a full disk does not.
        if (exists && (error == EACCES || error == EPERM))
            return openInPlace(false);
        return error;
    }
    if (exists && ::fchmod(m_file.get(), info.st_mode & 07777) != 0) {
        const int error = errno;
        abandon();
        return error;
    }
    // A file system in memory has no blocks to place: reserving only costs.
    m_reserveStep = options.reserveAhead > 0 && !InMemory(m_file.get()) ? options.reserveAhead : 0;
    return 0;
}

int FileReplacement::openStandardOutput(const Options& options) {
    abandon();
    m_options = options;
    // Its own descriptor: closing it at the end leaves the process's own.
    FileDescriptor file(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!file.valid())
        return errno;
    m_file = std::move(file);
    m_way = Way::Device;
    m_reserveStep = 0;
    return 0;
}

int FileReplacement::reserve(std::uint64_t size) {
    if (m_way != Way::InPlace)
        return 0;
    const int error = m_options.calls.reserve(m_file.get(), 0, size, true);
    if (error != EOPNOTSUPP)
        return error;
    // No reservation here: what the new contents add to the file must fit in
    // the room left. (A file system that copies on write may need more.)
    struct stat info {};
    struct statvfs room {};
    if (::fstat(m_file.get(), &info) != 0 || ::fstatvfs(m_file.get(), &room) != 0)
        return errno;
    const auto held = static_cast<std::uint64_t>(info.st_blocks) * 512;
    const std::uint64_t free = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    return size > held && size - held > free ? ENOSPC : 0;
}

int FileReplacement::write(std::string_view bytes) {
    if (m_reserveStep > 0 && m_written + bytes.size() > m_reserved) {
        const std::uint64_t length =
            std::max<std::uint64_t>(m_reserveStep, m_written + bytes.size() - m_reserved);
        const int error = m_options.calls.reserve(m_file.get(), m_reserved, length, false);
        if (error == 0)
            m_reserved += length;
        else
            m_reserveStep = 0; // the writes find out whether the bytes fit
    }
    if (const int error = WriteAll(m_file.get(), bytes, m_options.calls.write))
        return error;
    m_written += bytes.size();
    return 0;
}

int FileReplacement::commit() {
    int error = 0;
    // What was reserved ahead, or an old file's longer contents, goes.
    const bool cut = m_way == Way::InPlace || m_reserved > m_written;
    if (cut && ::ftruncate(m_file.get(), static_cast<off_t>(m_written)) != 0)
        error = errno;
    if (!error && m_options.syncToDisk && m_way != Way::Device && ::fsync(m_file.get()) != 0)
        error = errno;
    const bool unnamed = m_way == Way::NewFile && m_temporary.empty();
    for (int attempt = 0; !error && unnamed && attempt < 100; ++attempt) {
        m_temporary = TemporaryName(m_base);
        m_removedOnSignal.set(m_folder.get(), m_temporary);
        if (::linkat(AT_FDCWD, ProcPath(m_file.get()).c_str(), m_folder.get(), m_temporary.c_str(),
                     AT_SYMLINK_FOLLOW) == 0)
            break;
        error = errno;
        m_temporary.clear();
        m_removedOnSignal.clear();
        if (error == EEXIST)
            error = 0;
    }
    if (!error && m_way == Way::NewFile && m_temporary.empty())
        error = EEXIST;
    if (const int closeError = m_file.close(); !error)
        error = closeError;
    if (!error && m_way == Way::NewFile &&
        ::renameat(m_folder.get(), m_temporary.c_str(), m_folder.get(), m_base.c_str()) != 0)
        error = errno;
    if (error) {
        abandon();
        return error;
    }
    m_temporary.clear();
    m_removedOnSignal.clear();
    if (m_way == Way::NewFile && m_options.syncToDisk)
        SyncFolder(m_folder.get());
    m_folder.close();
    return 0;
}

} // namespace zembrot
