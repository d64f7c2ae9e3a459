// SPDX-License-Identifier: MIT
#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zembrot {

// The bytes a descriptor gives from where it stands, for reading again and
// again in pieces. A regular file is read where it lies, a piece at a time,
// never mapped: a file cut short by another program meanwhile makes a read
// fall short (a mapping would end the program with SIGBUS), and only the
// pieces being read take memory. Anything else (a pipe, a terminal) is read
// to its end first.
class FileContents final {
public:
    // What read() returns for a file that has become shorter than it was.
    static constexpr int kShorter = -1;

    FileContents() = default;
    FileContents(const FileContents&) = delete;
    FileContents& operator=(const FileContents&) = delete;

    // Each takes the bytes from where the descriptor stands (0 for a file it
    // opens). Returns 0 or the system's error number.
    int open(int fd);
    int openFile(const std::string& path);
    int openStandardInput();
    std::uint64_t size() const { return m_size; }
    // Reads bytes [offset, offset + into.size()) into `into`, which must lie
    // within size(). Returns 0, kShorter, or the system's error number.
    int read(std::uint64_t offset, std::span<char> into) const;
    // The bytes, when they are in memory (read from a pipe): no read needed.
    const std::string* inMemory() const { return m_file.valid() ? nullptr : &m_read; }

private:
    FileDescriptor m_file; // a regular file, while it is read in pieces
    std::uint64_t m_start = 0;
    std::uint64_t m_size = 0;
    std::string m_read;
};

} // namespace zembrot
