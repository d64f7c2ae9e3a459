// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <cstdint>

namespace zembrot::win32 {

// The layer's descriptors on Windows are handle values. Windows keeps kernel
// handles within 32 bits and sign-extends them, so that 32- and 64-bit
// programs can share them: INVALID_HANDLE_VALUE becomes -1, an invalid
// descriptor.
inline HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}
inline int DescriptorOf(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

// The calling thread's last error as the layer returns it; never 0, since 0
// means success to every caller.
inline int LastError(DWORD fallback = ERROR_GEN_FAILURE) {
    const DWORD error = GetLastError();
    return static_cast<int>(error != 0 ? error : fallback);
}

} // namespace zembrot::win32
