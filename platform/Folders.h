// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace zembrot {

// Names are bytes: on POSIX as the file system spells them, on Windows UTF-8
// (the layer speaks UTF-16 to the system, and a name that is not UTF-8 names
// no file there).

// Reads the target of a symbolic link whole, however long it is. Returns 0 or
// the system's error number. POSIX only: on Windows the system's own calls
// follow links, and this gives ERROR_NOT_SUPPORTED.
int ReadLink(const std::string& path, std::string& target);

// The folder of the running executable, ending in its separator. On POSIX the
// bytes the file system spells it (read from /proc/self/exe: a folder whose
// name is not UTF-8 stays as it is); on Windows from GetModuleFileNameW.
// Nothing when it cannot be found.
std::optional<std::string> ExecutableFolder();

// The current working directory; nothing when it cannot be found (it was
// removed, or it is out of reach).
std::optional<std::string> CurrentFolder();

// The home folder the system's account database gives this user (which may
// be a slow network service; on Windows the user's profile folder); nothing
// when it names none.
std::optional<std::string> AccountHomeFolder();

// The folder where Windows keeps each user's program settings (%APPDATA%, as
// the shell knows it), ending in "\"; nothing on POSIX, where the XDG
// variables name such folders.
std::optional<std::string> ApplicationDataFolder();

// The value of an environment variable; nothing when it is not set. On
// Windows it is read as UTF-16 (the narrow environment is in the ANSI code
// page) and given as UTF-8.
std::optional<std::string> EnvironmentVariable(const char* name);

// Whether this process may create files in the folder.
bool IsWritableFolder(const std::string& folder);

// Whether the path names an existing regular file (links followed).
bool IsRegularFile(const std::string& path);
// Whether the path names an existing folder (links followed).
bool IsFolder(const std::string& path);

// Makes the folder and every missing folder above it, each with the given
// mode (less the umask; Windows has no modes). Returns 0, also when the
// folder exists, or the system's error number.
int MakeFolders(const std::string& folder, unsigned mode);

} // namespace zembrot
