// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>

namespace zembrot {

// A call of the platform layer that fails returns the system's own number for
// the failure: errno on POSIX, the Win32 error code on Windows (the codes the
// program's input/output texts were first made for). These are the few that
// the program tells apart.
#if defined(_WIN32)
inline constexpr int kFileNotFoundError = 2;   // ERROR_FILE_NOT_FOUND
inline constexpr int kFileTooLargeError = 223; // ERROR_FILE_TOO_LARGE
#else
inline constexpr int kFileNotFoundError = ENOENT;
inline constexpr int kFileTooLargeError = EFBIG;
#endif

} // namespace zembrot
