// SPDX-License-Identifier: MIT
#include "platform/BatchCodePage.h"

namespace zembrot {

// Copies the bytes unchanged and never gives nullopt, even for empty text.
std::optional<std::string> InBatchCodePage(std::string_view text) {
    return std::string(text);
}

unsigned BatchCodePage() {
    return 0;
}

} // namespace zembrot
