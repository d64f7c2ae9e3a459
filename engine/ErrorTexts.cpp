/*
 * Maps the errno of a failed file operation to one of a few fixed texts, looking at the disk only
 * for ENOENT, where the path's folder decides between two of them.
 */
#include "engine/ErrorTexts.h"

#include "platform/Folders.h"

#include <cerrno>

namespace zembrot {

namespace {

// Whether the folder that would hold path exists.
bool FolderExists(const std::string& path) {
    const std::string folder(FolderPrefix(path));
    return folder.empty() || IsFolder(folder); // empty: the working directory
}

} // namespace

std::string IoErrorText(int errnum, const std::string& path) {
    switch (errnum) {
    // ENOENT comes up for a missing folder as well as a missing file, so the folder is looked up
    // after the failure.
    case ENOENT:
        return FolderExists(path) ? "File not found" : "Invalid filename";
    case ENOTDIR:
    case ENAMETOOLONG:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(errnum);
    }
}

} // namespace zembrot
