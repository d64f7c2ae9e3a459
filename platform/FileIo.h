// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrot {

// One write of up to size bytes: the count written, or -1 with the system's
// error set (errno on POSIX, the thread's last error on Windows).
// The system's own call stands behind WriteSome; tests hand the write loop
// one that misbehaves.
using WriteFunction = std::ptrdiff_t (*)(int fd, const void* data, std::size_t size);
std::ptrdiff_t WriteSome(int fd, const void* data, std::size_t size);

// Writes every byte, resuming after a short write or a signal. Returns 0 or the
// system's error number (platform/SystemError.h); a write that makes no
// progress is a full disk, since calling it again would loop for ever.
int WriteAll(int fd, std::string_view bytes, WriteFunction writeFunction = WriteSome);

// Reads from fd to its end, appending to bytes. Returns 0 or the system's
// error number; more than maxSize bytes in all is kFileTooLargeError.
int ReadToEnd(int fd, std::string& bytes, std::size_t maxSize);

// Reads a regular file whole into bytes. Returns 0 or the system's error
// number: anything but a regular file (a folder, a pipe, a device) is refused
// without waiting on it, a missing one is kFileNotFoundError, and one of more
// than maxSize bytes kFileTooLargeError. On a failure bytes is empty.
int ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxSize);

} // namespace zembrot
