#pragma once

#include <string_view>

namespace zembrot {

// How a full file name is split into its parts. DOS names separate with ":" and
// "\"; POSIX names with "/" only, where ":" and "\" are ordinary characters.
enum class PathStyle { Dos, Posix };

// The build is for POSIX systems; DOS-style names are still handled and tested.
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;

// Whether a name is absolute, so that it names the same file from any folder:
// "/..." in POSIX style; a drive and its root ("C:\...") or a network share
// ("\\server\...") in DOS style.
constexpr bool IsAbsolute(std::string_view name, PathStyle style = kNativePathStyle) {
    if (style == PathStyle::Posix)
        return name.starts_with('/');
    return name.starts_with("\\\\") || (name.size() >= 3 && name[1] == ':' && name[2] == '\\');
}

} // namespace zembrot
