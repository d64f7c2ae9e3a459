// SPDX-License-Identifier: MIT
#include "platform/win32/LongPath.h"

#include "platform/win32/Utf16.h"

#include <windows.h>

namespace zembrot::win32 {

namespace {

// Turns UTF-8 paths into the wide, extended form that file calls accept beyond MAX_PATH.
// FileCallPath is the way in: it widens the name, refuses forbidden characters, then has
// ExtendedPath make it absolute through FullPath and put the prefix in front. Device paths pass
// through without that prefix. PathError works afterwards, on the error of a failed call.
constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsShare(std::wstring_view path) {
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] != L'?' &&
           path[2] != L'.';
}

// The characters no Windows name may hold; ":" is checked on its own.
bool IsForbidden(wchar_t c) {
    return c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

// Whether the path holds a forbidden character outside its root: a drive
// letter's ":" and the "?" or "." of the prefixes are the root's.
bool HasForbiddenCharacter(std::wstring_view path) {
    // Both prefixes are four characters long, so one length serves for either.
    if (path.starts_with(kExtendedPrefix) || path.starts_with(kDevicePrefix))
        path.remove_prefix(kExtendedPrefix.size());
    if (path.size() >= 2 && path[1] == L':')
        path.remove_prefix(2);
    // "C:\a:b" arrives here as "\a:b", and its second colon is refused.
    for (const wchar_t c : path) {
        if (c == L':' || IsForbidden(c))
            return true;
    }
    return false;
}

} // namespace

std::wstring FullPath(std::wstring_view path) {
    const std::wstring given(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0)
            return given;
        // On success the size leaves out the final null, so it is below the buffer's; otherwise
        // the loop runs again with the room asked for.
        if (size < full.size()) {
            full.resize(size);
            return full;
        }
        full.resize(size); // the size asked for, its final L'\0' included
    }
}

bool IsDevicePath(std::wstring_view path) {
    return path.starts_with(kDevicePrefix);
}

std::wstring ExtendedPath(std::wstring_view path) {
    if (path.starts_with(kExtendedPrefix) || IsDevicePath(path))
        return std::wstring(path);
    // Made absolute first, because Windows does not resolve "/", "." or ".." behind the extended
    // prefix.
    const std::wstring full = FullPath(path);
    if (IsDevicePath(full))
        return full;
    // "\\server\share\a" loses its two leading backslashes and becomes "\\?\UNC\server\share\a".
    if (IsShare(full))
        return std::wstring(kExtendedPrefix) + L"UNC\\" + full.substr(2);
    return std::wstring(kExtendedPrefix) + full;
}

int PathError(std::wstring_view path, int error) {
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        return error;
    if (path.starts_with(kExtendedPrefix))
        path.remove_prefix(kExtendedPrefix.size());
    // Only drive paths go on; a share, left as "UNC\...", keeps its error.
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\')
        return error;
    const std::wstring root(path.substr(0, 3));
    return GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR ? ERROR_INVALID_DRIVE : error;
}

int FileCallPath(std::string_view utf8, std::wstring& wide) {
    std::optional<std::wstring> converted = Widen(utf8);
    // On failure wide is left as it was.
    if (!converted || converted->empty() || HasForbiddenCharacter(*converted))
        return ERROR_INVALID_NAME;
    wide = ExtendedPath(*converted);
    return 0;
}

} // namespace zembrot::win32
