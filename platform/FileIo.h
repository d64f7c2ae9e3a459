#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrot {

// One write of up to size bytes: the count written, or -1 with errno set.
// The system's own call stands behind WriteSome; tests hand the write loop
// one that misbehaves.
using WriteFunction = std::ptrdiff_t (*)(int fd, const void* data, std::size_t size);
std::ptrdiff_t WriteSome(int fd, const void* data, std::size_t size);

// Writes every byte, resuming after a short write or a signal. Returns 0 or the
// errno of the failure; a write that makes no progress is ENOSPC, since
// calling it again would loop for ever.
int WriteAll(int fd, std::string_view bytes, WriteFunction writeFunction = WriteSome);

// Reads from fd to its end, appending to bytes. Returns 0 or the errno of the
// failure; more than maxSize bytes in all is EFBIG.
int ReadToEnd(int fd, std::string& bytes, std::size_t maxSize);

// Reads a regular file whole into bytes. Returns 0 or the errno of the
// failure: anything but a regular file (a folder, a pipe, a device) is refused
// with EISDIR or EINVAL without waiting on it, and a file of more than
// maxSize bytes with EFBIG. On a failure bytes is empty.
int ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxSize);

} // namespace zembrot
