// SPDX-License-Identifier: MIT
#include "platform/Folders.h"

#include "core/FileFields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zembrot {

int ReadLink(const std::string& path, std::string& target) {
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            target = std::move(buffer);
            return 0;
        }
        buffer.resize(buffer.size() * 2); // the link grew since it was looked at
    }
}

std::optional<std::string> ExecutableFolder() {
    // QCoreApplication::applicationDirPath() decodes the path and is empty
    // for a folder whose name is not UTF-8; the link's bytes are exact. A
    // replaced executable reads "... (deleted)", which only touches its name.
    std::string executable;
    if (ReadLink("/proc/self/exe", executable) != 0 || !IsAbsolute(executable))
        return std::nullopt;
    return std::string(DirectoryPart(executable));
}

std::optional<std::string> CurrentFolder() {
    std::string folder(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(folder.data(), folder.size())) {
            folder.resize(folder.find('\0'));
            // Linux reports a removed folder as "(unreachable)/..."
            if (!IsAbsolute(folder))
                return std::nullopt;
            return folder;
        }
        if (errno != ERANGE)
            return std::nullopt;
        folder.resize(folder.size() * 2);
    }
}

std::optional<std::string> AccountHomeFolder() {
    const passwd* account = ::getpwuid(::getuid());
    return account && account->pw_dir ? std::optional<std::string>(account->pw_dir) : std::nullopt;
}

std::optional<std::string> ApplicationDataFolder() {
    return std::nullopt;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool IsWritableFolder(const std::string& folder) {
    // The effective ids decide, as they do when the file is created.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int MakeFolders(const std::string& folder, unsigned mode) {
    // Each prefix ending before a "/" in turn, then the whole path.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 &&
            errno != EEXIST)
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
