// SPDX-License-Identifier: MIT
#pragma once

#include "core/PathStyle.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace zembrot {

// The path parts of a name, as views into it.

// The directory part, keeping its final separator ("C:\DOS\" of
// "C:\DOS\EDIT.COM", "/home/ann/" of "/home/ann/a.txt"): the folder the name
// lies in, as a prefix to put before another name in that folder. Empty when
// the name holds no separator, and so lies in the working directory.
std::string_view DirectoryPart(std::string_view name, PathStyle style = kNativePathStyle);
// What follows the directory part.
std::string_view NamePart(std::string_view name, PathStyle style = kNativePathStyle);
// The extension with its leading "."; empty when the last dot is not behind the last separator.
std::string_view ExtensionPart(std::string_view name, PathStyle style = kNativePathStyle);

// The values the tokens "$1" ... "$8" take from a file, each known by the
// digit of its token. "$1" ... "$5" are the designed fields; "$6" ... "$8"
// are tokens only when a run asks for more tokens, since a script written for
// the design may hold "$6" ... "$9" as text of its own (awk '{print $7}').
// Every other count of fields in the program follows from these.
inline constexpr std::size_t kFieldCount = 8;
inline constexpr std::size_t kDesignedFieldCount = 5;
enum class Field : std::size_t {
    FullName = 1,
    Drive,
    Path,
    FileName,
    Extension,
    BaseName, // the last part of the path, every extension kept: "trip.2023.png"
    Stem,     // the last part up to its last dot: "trip.2023"
    Number,   // the file's number in the list; no part of its name
};
static_assert(static_cast<std::size_t>(Field::Extension) == kDesignedFieldCount);
static_assert(static_cast<std::size_t>(Field::Number) == kFieldCount);

// The fields a run gives tokens to: the designed ones, or all of them.
constexpr std::size_t FieldsInUse(bool moreTokens) {
    return moreTokens ? kFieldCount : kDesignedFieldCount;
}

// The token that stands for field k ("$1" for 1), or "$0" for 0.
constexpr std::string_view FieldToken(std::size_t k) {
    constexpr std::string_view kTokens[] = {"$0", "$1", "$2", "$3", "$4",
                                            "$5", "$6", "$7", "$8", "$9"};
    static_assert(kFieldCount < std::size(kTokens));
    return kTokens[k];
}

// A file's fields as views into the full name they were derived from: every
// field but the number is a piece of that name, so a run needs no copies.
struct FileFields {
    // By the token's digit: values[k] is what "$k" stands for, for k from 1 to
    // kFieldCount. values[0] stays empty, so that "no field" reads as nothing.
    std::array<std::string_view, kFieldCount + 1> values{};

    std::string_view value(std::size_t k) const { return values[k]; }
    std::string_view value(Field field) const { return values[static_cast<std::size_t>(field)]; }
    std::string_view& operator[](Field field) { return values[static_cast<std::size_t>(field)]; }
};

// The views stay valid as long as the bytes of fullName do. The number is
// left empty: the list gives it (FileNumbering).
FileFields DeriveFileFields(std::string_view fullName, PathStyle style = kNativePathStyle);

// The text of "$8": a file's number in a list of count files, from 1, with
// leading zeros to the width of count ("007" of 120), so that the numbers of
// one list sort as they count. Each text is valid until the next.
class FileNumbering final {
public:
    explicit FileNumbering(std::size_t count);
    std::size_t width() const { return m_width; }
    std::string_view text(std::size_t number);

private:
    std::size_t m_width = 1;
    std::array<char, 20> m_digits{}; // a 64-bit count has at most 20
};

// The byte length of the UTF-8 character that starts at text[0]; 1 for a byte
// that does not start a well-formed sequence, so any byte string can be counted.
std::size_t Utf8CharLength(std::string_view text);

} // namespace zembrot
