// SPDX-License-Identifier: MIT
#include "platform/posix/OpenFilePosition.h"

#include "platform/FileDescriptor.h"

#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zembrot {

namespace {

// Finds which descriptor of a process refers to a given file, by device and inode, and reads its
// offset from the descriptor's fdinfo text. read() is the entry: it checks the remembered m_fd
// with names(), falls back to find(), which scans the process's fd folder, and passes the fdinfo
// text to PositionIn. A folder or text that cannot be read gives no position rather than an error.
std::string ProcPath(pid_t pid, std::string_view folder, int fd = -1) {
    std::string path = "/proc/" + std::to_string(pid) + '/';
    path += folder;
    if (fd >= 0)
        path += '/' + std::to_string(fd);
    return path;
}

// The "pos:" line of a descriptor's fdinfo.
std::optional<std::uint64_t> PositionIn(std::string_view info) {
    constexpr std::string_view kKey = "pos:";
    if (!info.starts_with(kKey)) {
        const std::size_t line = info.find("\npos:");
        if (line == std::string_view::npos)
            return std::nullopt;
        // Drops what precedes the key but not the key itself, so both cases go on alike. Searching
        // with the newline keeps a "pos:" in mid-line from matching.
        info.remove_prefix(line + 1);
    }
    info.remove_prefix(kKey.size());
    while (!info.empty() && (info.front() == '\t' || info.front() == ' '))
        info.remove_prefix(1);
    std::uint64_t position = 0;
    const auto [end, error] = std::from_chars(info.data(), info.data() + info.size(), position);
    // "pos:\t4096\n" gives 4096, as parsing stops at the newline; a number too large for 64 bits
    // sets error.
    if (error != std::errc() || end == info.data())
        return std::nullopt;
    return position;
}

} // namespace

bool OpenFilePosition::names(int fd) const {
    struct stat info {};
    // stat() follows the /proc link to the open file itself, so a rename does not matter.
    return ::stat(ProcPath(m_pid, "fd", fd).c_str(), &info) == 0 && info.st_dev == m_device &&
           info.st_ino == m_inode;
}

int OpenFilePosition::find() const {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(ProcPath(m_pid, "fd").c_str()),
                                                     ::closedir);
    if (!folder)
        return -1;
    while (const dirent* entry = ::readdir(folder.get())) {
        int fd = -1;
        const std::string_view name = entry->d_name;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fd);
        // The whole name must be a number, which rules out "." and "..".
        if (error == std::errc() && end == name.data() + name.size() && names(fd))
            return fd;
    }
    return -1;
}

std::optional<std::uint64_t> OpenFilePosition::read() {
    // The shell may move its descriptor (dash to 10 and above) or close it (a
    // batch that ends with exec): the one found last is checked first.
    if (m_fd < 0 || !names(m_fd))
        m_fd = find();
    // A failed search leaves -1 in m_fd, so the next call searches again.
    if (m_fd < 0)
        return std::nullopt;
    const FileDescriptor info(
        ::open(ProcPath(m_pid, "fdinfo", m_fd).c_str(), O_RDONLY | O_CLOEXEC));
    if (!info.valid())
        return std::nullopt;
    char buffer[512];
    const ssize_t got = ::read(info.get(), buffer, sizeof buffer);
    if (got <= 0)
        return std::nullopt;
    return PositionIn(std::string_view(buffer, static_cast<std::size_t>(got)));
}

} // namespace zembrot
