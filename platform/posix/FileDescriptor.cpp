// SPDX-License-Identifier: MIT
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace zembrot {

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileDescriptor::close() {
    const int fd = std::exchange(m_fd, -1);
    if (fd < 0)
        return EBADF;
    // On Linux the descriptor is gone even when close() reports EINTR, so it
    // is not closed again; but a write still on its way may be lost, so the
    // caller hears of it.
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace zembrot
