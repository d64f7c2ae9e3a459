#pragma once

namespace zembrot {

// Owns an open file descriptor and closes it on every way out of a scope.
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

    // Closes now and returns 0 or the errno of the failure: a failing close may
    // report a write that was lost (NFS, quotas), so writers look at it.
    int close();

private:
    int m_fd = -1;
};

} // namespace zembrot
