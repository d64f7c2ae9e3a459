// SPDX-License-Identifier: MIT
#include "platform/FileIo.h"

#include "platform/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembrot {

std::ptrdiff_t WriteSome(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

// Returns 0 or an errno. A short write is continued: if 4 of 10 bytes are taken, the other 6 are
// offered next.
int WriteAll(int fd, std::string_view bytes, WriteFunction writeFunction) {
    while (!bytes.empty()) {
        const std::ptrdiff_t written = writeFunction(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Nothing taken and no error would repeat forever, so it counts as a full disk.
        if (written == 0)
            return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxSize) {
    bytes.clear();
    // Non-blocking, so that opening a pipe does not wait for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid())
        return errno;
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(file.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    const auto size = static_cast<std::size_t>(info.st_size);
    // Refused before reserve() asks for that much memory.
    if (size > maxSize)
        return EFBIG;
    bytes.reserve(size);
    // The file may have grown since it was looked at.
    const int error = ReadToEnd(file.get(), bytes, maxSize);
    if (error != 0)
        bytes.clear();
    return error;
}

// Appends to bytes, and maxSize limits the whole string, earlier contents included. On an error,
// what was appended so far stays; ReadRegularFile() clears it.
int ReadToEnd(int fd, std::string& bytes, std::size_t maxSize) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (count == 0)
            return 0;
        // With maxSize 100 and 90 bytes held, 10 more fit and 11 give EFBIG. The min() keeps the
        // subtraction from wrapping when bytes is already over the limit.
        if (static_cast<std::size_t>(count) > maxSize - std::min(bytes.size(), maxSize))
            return EFBIG;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace zembrot
