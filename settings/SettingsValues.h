// SPDX-License-Identifier: MIT
#pragma once

#include "core/PathStyle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// An integer as the settings file holds it: "0x" or "0X" and hex digits; or
// optional blanks, an optional sign, then decimal digits or "$" and hex digits,
// running to the end. Nothing when the value has another form or does not fit
// in 32 signed bits.
std::optional<std::int32_t> ParseSettingsInteger(std::string_view value);

// A stored folder as a dialog's initial directory: its final separator dropped,
// except on a root ("C:\" in DOS style, "/" in POSIX style).
std::string InitialDirectory(std::string_view value, PathStyle style);

} // namespace zembrot
