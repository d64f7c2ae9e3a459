// SPDX-License-Identifier: MIT
#include "platform/ProcessStatus.h"

namespace zembrot {

std::string KilledText(int) {
    return "stopped";
}

} // namespace zembrot
