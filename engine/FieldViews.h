#pragma once

#include "engine/PathStyle.h"

#include <string_view>

namespace zembrot {

// The five file fields as views into the full name they were derived from:
// every field is a piece of that name, so a run needs no copies.
struct FieldViews {
    std::string_view fullName;  // $1
    std::string_view drive;     // $2
    std::string_view path;      // $3
    std::string_view fileName;  // $4
    std::string_view extension; // $5
};

// The views stay valid as long as the bytes of fullName do.
FieldViews DeriveFieldViews(std::string_view fullName, PathStyle style = kNativePathStyle);

// The byte length of the UTF-8 character that starts at text[0]; 1 for a byte
// that does not start a well-formed sequence, so any byte string can be counted.
std::size_t Utf8CharLength(std::string_view text);

} // namespace zembrot
