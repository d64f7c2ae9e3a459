// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace zembrot {

// How a full file name is split into its parts. DOS names separate with ":" and
// "\"; POSIX names with "/" only, where ":" and "\" are ordinary characters.
enum class PathStyle { Dos, Posix };

// The names of the system the program is built for; both styles are handled
// and tested on every build.
#if defined(_WIN32)
inline constexpr PathStyle kNativePathStyle = PathStyle::Dos;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// The separator a folder's name ends in, and that joins a name to its folder.
constexpr char FolderSeparator(PathStyle style = kNativePathStyle) {
    return style == PathStyle::Dos ? '\\' : '/';
}

// Whether a character separates folders: "/" in POSIX style; "\" in DOS
// style, and "/", which Windows takes for it too.
constexpr bool IsFolderSeparator(char c, PathStyle style = kNativePathStyle) {
    return c == '/' || (style == PathStyle::Dos && c == '\\');
}

// Whether a name is absolute, so that it names the same file from any folder:
// "/..." in POSIX style; a drive and its root ("C:\...") or a network share
// ("\\server\...") in DOS style.
constexpr bool IsAbsolute(std::string_view name, PathStyle style = kNativePathStyle) {
    if (style == PathStyle::Posix)
        return name.starts_with('/');
    const auto separator = [](char c) { return IsFolderSeparator(c, PathStyle::Dos); };
    return (name.size() >= 2 && separator(name[0]) && separator(name[1])) ||
           (name.size() >= 3 && name[1] == ':' && separator(name[2]));
}

} // namespace zembrot
