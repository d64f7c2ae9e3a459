#include "engine/ErrorTexts.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <sys/stat.h>

namespace zembrot {

namespace {

// Whether the folder that would hold path exists.
bool FolderExists(const std::string& path) {
    const std::string folder(FolderPrefix(path));
    if (folder.empty())
        return true; // the working directory
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string IoErrorText(int errnum, const std::string& path) {
    switch (errnum) {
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
