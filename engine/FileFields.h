#pragma once

#include "engine/PathStyle.h"

#include <string>
#include <string_view>

namespace zembrot {

// The directory part of a name, keeping its final separator ("C:\DOS\" of
// "C:\DOS\EDIT.COM"); empty when the name holds no separator.
std::string DirectoryPart(std::string_view name, PathStyle style = kNativePathStyle);
// What follows the directory part.
std::string NamePart(std::string_view name, PathStyle style = kNativePathStyle);
// The extension with its leading "."; empty when the last dot is not behind the last separator.
std::string ExtensionPart(std::string_view name, PathStyle style = kNativePathStyle);

// The five values the tokens "$1" ... "$5" stand for.
struct FileFields {
    std::string fullName;  // $1
    std::string drive;     // $2
    std::string path;      // $3
    std::string fileName;  // $4
    std::string extension; // $5
};

FileFields DeriveFileFields(std::string_view fullName, PathStyle style = kNativePathStyle);

} // namespace zembrot
