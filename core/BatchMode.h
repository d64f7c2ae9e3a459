#pragma once

#include <cstdint>
#include <string_view>

namespace zembrot {

// Batch modes: 0 Execute, 1 Save, 2 Save and Execute. Any other value can only
// come from a hand-edited settings file and is used as it is.
using BatchMode = std::int16_t;

// The display text of a batch mode, as the status panel shows it.
std::string_view BatchModeText(BatchMode mode);

} // namespace zembrot
