// SPDX-License-Identifier: MIT
#include "platform/FileDescriptor.h"

#include "platform/win32/Handles.h"

#include <utility>

namespace zembrot {

// Owns one handle, stored as an int, and closes it once. A move leaves -1 in the source, which the
// destructor and close take as nothing to close.
FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0)
        CloseHandle(win32::HandleOf(m_fd));
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            CloseHandle(win32::HandleOf(m_fd));
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileDescriptor::close() {
    // Cleared before CloseHandle, so a failed close is not tried again by the destructor.
    const int fd = std::exchange(m_fd, -1);
    if (fd < 0)
        return ERROR_INVALID_HANDLE;
    return CloseHandle(win32::HandleOf(fd)) ? 0 : win32::LastError();
}

} // namespace zembrot
