// SPDX-License-Identifier: MIT
#include "settings/SettingsValues.h"

#include "core/Ascii.h"

namespace zembrot {
namespace {

// A digit counts only when it is below the base: 'a' is worth 10, so it is a digit in base 16 and
// gives -1 in base 10.
int DigitValue(char c, int base) {
    const int digit = HexDigitValue(c);
    return digit < base ? digit : -1;
}

// At least one digit, all of them digits; the magnitude stops growing once it
// is past any 32-bit value, so a long run of digits cannot overflow.
std::optional<std::int64_t> ParseDigits(std::string_view digits, int base) {
    if (digits.empty())
        return std::nullopt;
    constexpr std::int64_t kPastRange = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // The test comes before the multiplication, so the largest result is (2^32 - 1) * 16 + 15,
        // which is 2^36 - 1. Later digits are still checked, so a bad one at the end refuses the
        // value.
        if (magnitude < kPastRange)
            magnitude = magnitude * base + digit;
    }
    return magnitude;
}

// The sign is applied before this check, so -2147483648 fits and 2147483648 does not.
std::optional<std::int32_t> Fit(std::int64_t value) {
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> ParseSettingsInteger(std::string_view value) {
    // This form is tested before blanks and sign are skipped: " 0x10" and "-0x10" take the path
    // below and fail at the 'x'.
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        const auto magnitude = ParseDigits(value.substr(2), 16);
        return magnitude ? Fit(*magnitude) : std::nullopt;
    }
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    int base = 10;
    if (!value.empty() && value.front() == '$') {
        base = 16;
        value.remove_prefix(1);
    }
    // "-$1F" arrives here as "1F" in base 16 and becomes -31; a lone sign or "$" leaves no digits
    // and gives nothing.
    const auto magnitude = ParseDigits(value, base);
    if (!magnitude)
        return std::nullopt;
    return Fit(negative ? -*magnitude : *magnitude);
}

std::string InitialDirectory(std::string_view value, PathStyle style) {
    const char separator = style == PathStyle::Dos ? '\\' : '/';
    if (value.empty() || value.back() != separator)
        return std::string(value);
    const bool root =
        style == PathStyle::Dos ? (value.size() == 3 && value[2] == '\\') : value.size() == 1;
    if (root)
        return std::string(value);
    value.remove_suffix(1);
    return std::string(value);
}

} // namespace zembrot
