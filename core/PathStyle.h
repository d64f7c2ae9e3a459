#pragma once

namespace zembrot {

// How a full file name is split into its parts. DOS names separate with ":" and
// "\"; POSIX names with "/" only, where ":" and "\" are ordinary characters.
enum class PathStyle { Dos, Posix };

// The build is for POSIX systems; DOS-style names are still handled and tested.
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;

} // namespace zembrot
