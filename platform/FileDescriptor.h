// SPDX-License-Identifier: MIT
#pragma once

namespace zembrot {

// Owns an open file and closes it on every way out of a scope: a file
// descriptor on POSIX, a handle's value on Windows (whose kernel handles fit
// in 32 bits, so that 32- and 64-bit programs can share them).
class FileDescriptor final {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

    // Closes now and returns 0 or the system's error number: a failing close may
    // report a write that was lost (NFS, quotas), so writers look at it.
    int close();

private:
    int m_fd = -1;
};

} // namespace zembrot
