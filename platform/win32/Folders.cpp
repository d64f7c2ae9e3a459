// SPDX-License-Identifier: MIT
#include "platform/Folders.h"

#include "core/FileFields.h"
#include "platform/win32/Handles.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Utf16.h"

#include <shlobj.h>
#include <windows.h>

#include <cwchar>

namespace zembrot {

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";

// A folder the shell knows, ending in "\"; nothing when it has none.
std::optional<std::string> KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder)))
        return std::nullopt;
    std::optional<std::string> narrow = win32::Narrow(folder);
    CoTaskMemFree(folder);
    if (narrow && !narrow->empty() && narrow->back() != '\\')
        *narrow += '\\';
    return narrow;
}

bool IsFolderW(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD AttributesOf(const std::string& path) {
    std::wstring wide;
    if (win32::FileCallPath(path, wide) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(wide.c_str());
}

// Where the folders of an extended path begin: behind "\\?\C:\" or
// "\\?\UNC\server\share\", which cannot be made.
std::size_t RootLength(std::wstring_view path) {
    const std::wstring_view unc = L"\\\\?\\UNC\\";
    if (path.starts_with(unc)) {
        const std::size_t server = path.find(L'\\', unc.size());
        const std::size_t share = server == std::wstring_view::npos ? std::wstring_view::npos
                                                                    : path.find(L'\\', server + 1);
        return share == std::wstring_view::npos ? path.size() : share + 1;
    }
    if (path.starts_with(kExtendedPrefix))
        return std::min(path.size(), kExtendedPrefix.size() + 3);
    return 0;
}

} // namespace

int ReadLink(const std::string&, std::string&) {
    return ERROR_NOT_SUPPORTED;
}

std::optional<std::string> ExecutableFolder() {
    // GetModuleFileNameW cuts the name to the buffer without failing: it grows
    // until the name fits, since a path may be longer than MAX_PATH.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0)
            return std::nullopt;
        if (size < path.size()) {
            path.resize(size);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::optional<std::string> executable = win32::Narrow(path);
    if (!executable || !IsAbsolute(*executable))
        return std::nullopt;
    return std::string(DirectoryPart(*executable));
}

std::optional<std::string> CurrentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
        return std::nullopt;
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size)
        return std::nullopt;
    folder.resize(length);
    return win32::Narrow(folder);
}

std::optional<std::string> AccountHomeFolder() {
    return KnownFolder(FOLDERID_Profile);
}

std::optional<std::string> ApplicationDataFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const std::optional<std::wstring> wideName = win32::Widen(name);
    if (!wideName)
        return std::nullopt;
    const DWORD size = GetEnvironmentVariableW(wideName->c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName->c_str(), value.data(), size);
    if (length >= size)
        return std::nullopt; // changed meanwhile
    value.resize(length);
    return win32::Narrow(value);
}

bool IsWritableFolder(const std::string& folder) {
    // The read-only attribute of a folder means nothing to Windows, and its
    // permissions are access lists: a file that deletes itself is tried.
    std::wstring probe;
    if (win32::FileCallPath(folder, probe) != 0)
        return false;
    if (!probe.empty() && probe.back() != L'\\')
        probe += L'\\';
    probe += L"zembrot-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int MakeFolders(const std::string& folder, unsigned) {
    std::wstring path;
    if (const int error = win32::FileCallPath(folder, path))
        return error;
    const std::size_t root = RootLength(path);
    while (path.size() > root && path.back() == L'\\')
        path.pop_back();
    // Each folder below the root in turn, then the whole path. A folder that
    // is there may still refuse to be made again (a drive's root, a folder of
    // another user): only what is not there counts.
    for (std::size_t end = path.find(L'\\', root); path.size() > root;
         end = path.find(L'\\', end + 1)) {
        const std::wstring part = path.substr(0, end);
        if (!CreateDirectoryW(part.c_str(), nullptr)) {
            const int error = win32::LastError();
            if (error != ERROR_ALREADY_EXISTS && !IsFolderW(part))
                return error;
        }
        if (end == std::wstring::npos)
            break;
    }
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return win32::LastError();
    return IsFolderW(path) ? 0 : ERROR_DIRECTORY;
}

} // namespace zembrot
