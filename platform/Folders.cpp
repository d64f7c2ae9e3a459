#include "platform/Folders.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembrot {

namespace {

// Reads a symbolic link whole, however long its target is.
std::optional<std::string> ReadLink(const char* path) {
    std::string target(PATH_MAX, '\0');
    for (;;) {
        const ssize_t size = ::readlink(path, target.data(), target.size());
        if (size < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(size) < target.size()) {
            target.resize(static_cast<std::size_t>(size));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

std::optional<std::string> ExecutableFolder() {
    // QCoreApplication::applicationDirPath() decodes the path and is empty
    // for a folder whose name is not UTF-8; the link's bytes are exact. A
    // replaced executable reads "... (deleted)", which only touches its name.
    const std::optional<std::string> executable = ReadLink("/proc/self/exe");
    if (!executable || executable->empty() || executable->front() != '/')
        return std::nullopt;
    return executable->substr(0, executable->rfind('/') + 1);
}

std::optional<std::string> CurrentFolder() {
    std::string folder(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(folder.data(), folder.size())) {
            folder.resize(folder.find('\0'));
            // Linux reports a removed folder as "(unreachable)/..."
            if (folder.empty() || folder.front() != '/')
                return std::nullopt;
            return folder;
        }
        if (errno != ERANGE)
            return std::nullopt;
        folder.resize(folder.size() * 2);
    }
}

bool IsWritableFolder(const std::string& folder) {
    // The effective ids decide, as they do when the file is created.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int MakeFolders(const std::string& folder, mode_t mode) {
    // Each prefix ending before a "/" in turn, then the whole path.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
        if (end == std::string::npos || end + 1 >= folder.size())
            break;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

} // namespace zembrot
