// SPDX-License-Identifier: MIT
#include "core/BatchMode.h"

namespace zembrot {

// Turns a mode into fixed text; unnamed values such as 5 or -1 read as "<Execute>".
std::string_view BatchModeText(BatchMode mode) {
    switch (mode) {
    case kSaveMode:
        return "<Save>";
    case kSaveAndExecuteMode:
        return "<Save and Execute>";
    default:
        return "<Execute>";
    }
}

} // namespace zembrot
