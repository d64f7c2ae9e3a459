// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace zembrot::win32 {

// The path as the file calls of the layer take it: converted to UTF-16, with
// "\\?\" in front of a full path so that it may be longer than MAX_PATH (260
// units). Returns 0 or ERROR_INVALID_NAME, for a name that is not UTF-8 or
// that holds a character Windows forbids in names (< > : " | ? * and the
// control characters; ":" only after a drive letter). Wine takes some of those
// as ordinary characters, and NTFS takes "a:b" for the stream "b" of the file
// "a": both would write somewhere the user did not name.
int FileCallPath(std::string_view utf8, std::wstring& wide);

// The path made full as Windows would resolve it from here: "/" becomes "\",
// "." and ".." parts are resolved, a relative one is joined to the current
// folder (of its drive, for "C:name"). A reserved device name (CON, NUL.txt,
// COM1 in any folder) gives the device's own path, "\\.\NUL".
std::wstring FullPath(std::wstring_view path);

// The full path with "\\?\" in front ("\\?\UNC\server\share\..." for a
// share): Windows no longer normalizes a path with the prefix, so it is made
// full first. A device path stays as it is, since the prefix would make it an
// ordinary name.
std::wstring ExtendedPath(std::wstring_view path);

// The error of a file call on the path, told apart further: a file or folder
// that is missing because its drive is (Windows and Wine say "file" or "path
// not found") gives ERROR_INVALID_DRIVE.
int PathError(std::wstring_view path, int error);

// Whether the path is a device's ("\\.\NUL"), as FullPath gives it for a
// reserved name.
bool IsDevicePath(std::wstring_view path);

} // namespace zembrot::win32
