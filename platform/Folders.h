#pragma once

#include <optional>
#include <string>

namespace zembrot {

// Reads the target of a symbolic link whole, however long it is. Returns 0 or
// the errno of the failure.
int ReadLink(const std::string& path, std::string& target);

// The folder of the running executable, ending in "/", as the bytes the file
// system spells it (read from /proc/self/exe: a folder whose name is not UTF-8
// stays as it is). Nothing when it cannot be found.
std::optional<std::string> ExecutableFolder();

// The current working directory as bytes; nothing when it cannot be found (it
// was removed, or it is out of reach).
std::optional<std::string> CurrentFolder();

// The home folder the system's account database gives this user (which may
// be a slow network service); nothing when it names none.
std::optional<std::string> AccountHomeFolder();

// Whether this process may create files in the folder.
bool IsWritableFolder(const std::string& folder);

// Whether the path names an existing regular file (links followed).
bool IsRegularFile(const std::string& path);
// Whether the path names an existing folder (links followed).
bool IsFolder(const std::string& path);

// Makes the folder and every missing folder above it, each with the given
// mode (less the umask). Returns 0, also when the folder exists, or the errno
// of the failure.
int MakeFolders(const std::string& folder, unsigned mode);

} // namespace zembrot
