// SPDX-License-Identifier: MIT
#include "platform/Memory.h"

#include <malloc.h>

namespace zembrot {

void ReturnFreeMemory() {
    // The C runtime's heap gives its free blocks back to the system.
    _heapmin();
}

} // namespace zembrot
