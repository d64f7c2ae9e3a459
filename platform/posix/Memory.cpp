// SPDX-License-Identifier: MIT
#include "platform/Memory.h"

// Any header of the C library says whether it is glibc's.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zembrot {

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace zembrot
