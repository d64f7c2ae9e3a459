// SPDX-License-Identifier: MIT
#include "platform/IoErrorText.h"

#include "core/DesignedTexts.h"
#include "core/FileFields.h"
#include "platform/Folders.h"

#include <cerrno>

namespace zembrot {

namespace {

// Whether the folder that would hold path exists.
bool FolderExists(const std::string& path) {
    const std::string folder(DirectoryPart(path));
    return folder.empty() || IsFolder(folder); // empty: the working directory
}

std::string TextOf(IoError error) {
    return std::string(IoErrorText(error));
}

} // namespace

// The numbers of errno overlap the designed codes (EIO is 5, which is no
// access error): an errno without a designed text of its own is given by its
// number, never looked up among the codes.
std::string IoErrorText(int errnum, const std::string& path) {
    switch (errnum) {
    case ENOENT:
        return TextOf(FolderExists(path) ? IoError::FileNotFound : IoError::InvalidFilename);
    case ENOTDIR:
    case ENAMETOOLONG:
        return TextOf(IoError::InvalidFilename);
    case EMFILE:
    case ENFILE:
        return TextOf(IoError::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return TextOf(IoError::FileAccessDenied);
    case ENOSPC:
    case EDQUOT:
        return TextOf(IoError::DiskFull);
    default:
        return OtherIoErrorText(errnum);
    }
}

} // namespace zembrot
