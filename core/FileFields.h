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

// The values the tokens "$1" ... "$5" take from a file's name, each known by
// the digit of its token. Every other count of fields in the program follows
// from this one.
inline constexpr std::size_t kFieldCount = 5;
enum class Field : std::size_t { FullName = 1, Drive, Path, FileName, Extension };
static_assert(static_cast<std::size_t>(Field::Extension) == kFieldCount);

// The token that stands for field k ("$1" for 1), or "$0" for 0.
constexpr std::string_view FieldToken(std::size_t k) {
    constexpr std::string_view kTokens[] = {"$0", "$1", "$2", "$3", "$4",
                                            "$5", "$6", "$7", "$8", "$9"};
    static_assert(kFieldCount < std::size(kTokens));
    return kTokens[k];
}

// A file's fields as views into the full name they were derived from: every
// field is a piece of that name, so a run needs no copies.
struct FileFields {
    // By the token's digit: values[k] is what "$k" stands for, for k from 1 to
    // kFieldCount. values[0] stays empty, so that "no field" reads as nothing.
    std::array<std::string_view, kFieldCount + 1> values{};

    std::string_view value(std::size_t k) const { return values[k]; }
    std::string_view value(Field field) const { return values[static_cast<std::size_t>(field)]; }
    std::string_view& operator[](Field field) { return values[static_cast<std::size_t>(field)]; }
};

// The views stay valid as long as the bytes of fullName do.
FileFields DeriveFileFields(std::string_view fullName, PathStyle style = kNativePathStyle);

// The byte length of the UTF-8 character that starts at text[0]; 1 for a byte
// that does not start a well-formed sequence, so any byte string can be counted.
std::size_t Utf8CharLength(std::string_view text);

} // namespace zembrot
