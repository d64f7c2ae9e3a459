#pragma once

#include "core/PathStyle.h"

#include <cstddef>
#include <string>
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

// The five values the tokens "$1" ... "$5" stand for, as views into the full
// name they were derived from: every field is a piece of that name, so a run
// needs no copies.
struct FileFields {
    std::string_view fullName;  // $1
    std::string_view drive;     // $2
    std::string_view path;      // $3
    std::string_view fileName;  // $4
    std::string_view extension; // $5

    // The value of "$k", for k from 1 to 5.
    std::string_view value(std::size_t k) const {
        switch (k) {
        case 1:
            return fullName;
        case 2:
            return drive;
        case 3:
            return path;
        case 4:
            return fileName;
        default:
            return extension;
        }
    }
};

// The views stay valid as long as the bytes of fullName do.
FileFields DeriveFileFields(std::string_view fullName, PathStyle style = kNativePathStyle);

// The byte length of the UTF-8 character that starts at text[0]; 1 for a byte
// that does not start a well-formed sequence, so any byte string can be counted.
std::size_t Utf8CharLength(std::string_view text);

} // namespace zembrot
