#pragma once

namespace zembrot {

// How a full file name is split into its parts. DOS names separate with ":" and
// "\"; POSIX names with "/" only, where ":" and "\" are ordinary characters.
enum class PathStyle { Dos, Posix };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Dos;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

} // namespace zembrot
