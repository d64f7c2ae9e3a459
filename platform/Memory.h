// SPDX-License-Identifier: MIT
#pragma once

namespace zembrot {

// Gives the memory that the program's heap holds free back to the system.
// The C library keeps what a large passing buffer leaves behind (the URL list
// of a drop of many names) for later use, and the program would stay that
// much larger for the rest of its life; call it after such a buffer is gone.
void ReturnFreeMemory();

} // namespace zembrot
