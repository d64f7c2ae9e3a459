#pragma once

#include <string>
#include <string_view>

// The texts of the window's own errors, as the top-level box shows them
// (without the "." it adds).

inline constexpr std::string_view kScriptTooLargeText = "Text greater than 32K";
inline constexpr std::string_view kUnknownErrorText = "Unknown error";

inline std::string CannotOpenFileText(std::string_view fileName) {
    return "Cannot open file " + std::string(fileName);
}

inline std::string CannotCreateFileText(std::string_view fileName) {
    return "Cannot create file " + std::string(fileName);
}
