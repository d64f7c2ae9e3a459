// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace zembrot {

// How far another process has come in a file it has open, from /proc (Linux):
// the offset of its descriptor for that file, found by the file itself (its
// device and inode), whatever number the descriptor has and whatever name the
// file has now.
class OpenFilePosition final {
public:
    OpenFilePosition(pid_t pid, dev_t device, ino_t inode)
        : m_pid(pid)
        , m_device(device)
        , m_inode(inode) {}

    // The offset; nothing when the process does not have the file open (or
    // has ended, or /proc cannot tell).
    std::optional<std::uint64_t> read();

private:
    bool names(int fd) const;
    int find() const;

    pid_t m_pid;
    dev_t m_device;
    ino_t m_inode;
    int m_fd = -1; // the descriptor found last
};

} // namespace zembrot
