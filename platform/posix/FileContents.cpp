// SPDX-License-Identifier: MIT
#include "platform/FileContents.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace zembrot {

// Returns 0 or an errno. A regular file stays on disk and read() fetches ranges of it; a pipe or
// the like cannot be read twice, so it is drained into m_read here.
int FileContents::open(int fd) {
    m_file.close();
    m_read.clear();
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    if (S_ISREG(info.st_mode)) {
        const off_t start = ::lseek(fd, 0, SEEK_CUR);
        if (start < 0)
            return errno;
        // A descriptor of its own: the caller's may be closed meanwhile.
        m_file = FileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        if (!m_file.valid())
            return errno;
        m_start = static_cast<std::uint64_t>(start);
        // Counted from the current position: 100 bytes opened at 30 give 70, and a position past
        // the end gives 0.
        m_size = info.st_size > start ? static_cast<std::uint64_t>(info.st_size - start) : 0;
        ::posix_fadvise(m_file.get(), start, 0, POSIX_FADV_SEQUENTIAL);
        return 0;
    }
    // After a failure m_read and m_size still hold what arrived before it.
    const int error = ReadToEnd(fd, m_read, std::numeric_limits<std::size_t>::max());
    m_size = m_read.size();
    return error;
}

int FileContents::openFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.valid() ? open(file.get()) : errno;
}

int FileContents::openStandardInput() {
    return open(STDIN_FILENO);
}

// The offset counts from m_start, not from the file's beginning. The range must lie within m_size,
// as the copy from memory checks nothing.
int FileContents::read(std::uint64_t offset, std::span<char> into) const {
    if (!m_file.valid()) {
        std::memcpy(into.data(), m_read.data() + offset, into.size());
        return 0;
    }
    std::size_t done = 0;
    while (done < into.size()) {
        // The duplicate shares its position with the caller's descriptor; pread() leaves that
        // position alone.
        const ssize_t count = ::pread(m_file.get(), into.data() + done, into.size() - done,
                                      static_cast<off_t>(m_start + offset + done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // The file has been cut since open() measured it.
        if (count == 0)
            return kShorter;
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

} // namespace zembrot
