// SPDX-License-Identifier: MIT
#include "platform/BatchCodePage.h"

#include "platform/win32/Utf16.h"

#include <windows.h>

namespace zembrot {

// Converts text by way of UTF-16 to the system's OEM code page; text that cannot be widened gives
// nullopt.
std::optional<std::string> InBatchCodePage(std::string_view text) {
    const std::optional<std::wstring> wide = win32::Widen(text);
    if (!wide)
        return std::nullopt;
    return win32::ToCodePage(*wide, BatchCodePage());
}

unsigned BatchCodePage() {
    return GetOEMCP();
}

} // namespace zembrot
