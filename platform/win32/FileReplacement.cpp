// SPDX-License-Identifier: MIT
#include "platform/FileReplacement.h"

#include "platform/FileIo.h"
#include "platform/win32/Handles.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Utf16.h"

#include <cstring>
#include <string>
#include <vector>

namespace zembrot {

namespace {

using win32::DescriptorOf;
using win32::HandleOf;
using win32::LastError;

// A name's last part is at most 255 units; the temporary's suffix needs room.
constexpr std::size_t kMaxTemporaryBase = 200;

// The name a write through the path ends in: a symbolic link is followed to
// its target, as on POSIX (a move would replace the link itself).
int ResolveLink(std::wstring& path) {
    const FileDescriptor file(DescriptorOf(CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (!file.valid())
        return LastError();
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(HandleOf(file.get()), final.data(),
                                                     static_cast<DWORD>(final.size()), 0);
        if (size == 0)
            return LastError();
        if (size < final.size()) {
            final.resize(size);
            path = std::move(final);
            return 0;
        }
        final.resize(size);
    }
}

// Whether the file is deleted when its last handle closes.
bool SetDeletedOnClose(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Gives the open file the target's name, replacing the file there.
bool RenameOver(HANDLE file, const std::wstring& target) {
    const std::size_t bytes = target.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(rename->FileName, target.data(), bytes);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size()));
}

// Why the rename over the target failed: a program that holds the target
// open (a batch that cmd.exe is still running) gives a sharing violation, or
// "access denied" under Wine; an open that shares nothing tells which.
int RenameError(const std::wstring& target) {
    const int error = LastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
        return error;
    const HANDLE probe = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return error;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error;
}

std::wstring Wide(const std::string& utf8) {
    return win32::Widen(utf8).value_or(std::wstring());
}

} // namespace

int ReserveBlocks(int fd, std::uint64_t offset, std::uint64_t length, bool keepSize) {
    const HANDLE file = HandleOf(fd);
    const auto end = static_cast<LONGLONG>(offset + length);
    if (keepSize) {
        // Room on the disk for the whole, while the file's size stays.
        FILE_ALLOCATION_INFO allocation{};
        allocation.AllocationSize.QuadPart = end;
        if (!SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation))
            return GetLastError() == ERROR_INVALID_PARAMETER ? ERROR_NOT_SUPPORTED : LastError();
        return 0;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return LastError();
    if (size.QuadPart >= end)
        return 0;
    FILE_END_OF_FILE_INFO endOfFile{};
    endOfFile.EndOfFile.QuadPart = end;
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &endOfFile, sizeof endOfFile)
               ? 0
               : LastError();
}

// Windows has no file without a name; a new file is instead marked to be
// deleted when its handle closes, which a killed program's handles do too.
int OpenUnnamedFile(int, unsigned) {
    return -ERROR_NOT_SUPPORTED;
}

FileReplacement::~FileReplacement() {
    abandon();
}

void FileReplacement::abandon() {
    // A new file goes with its handle; one that could not be marked so is
    // removed by its name.
    if (m_way == Way::NewFile && m_file.valid())
        SetDeletedOnClose(HandleOf(m_file.get()), true);
    m_file.close();
    if (!m_temporary.empty())
        DeleteFileW(Wide(m_temporary).c_str());
    m_temporary.clear();
    m_written = m_reserved = 0;
}

int FileReplacement::openInPlace(bool device) {
    FileDescriptor file(DescriptorOf(CreateFileW(Wide(m_target).c_str(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.valid())
        return LastError();
    // Nothing is cut off here: a full disk must leave the old file whole.
    const DWORD type = GetFileType(HandleOf(file.get()));
    if (device ? type != FILE_TYPE_CHAR : type != FILE_TYPE_DISK)
        return ERROR_ACCESS_DENIED;
    m_file = std::move(file);
    m_way = device ? Way::Device : Way::InPlace;
    return 0;
}

int FileReplacement::openNewFile(unsigned) {
    const std::wstring target = Wide(m_target);
    const std::size_t slash = target.find_last_of(L'\\');
    const std::wstring beside =
        target.substr(0, slash + 1) + target.substr(slash + 1, kMaxTemporaryBase);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = beside + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++counter) + L".tmp";
        // CREATE_NEW never takes over a file that is there; nobody else
        // opens it meanwhile.
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return LastError();
        }
        m_file = FileDescriptor(DescriptorOf(file));
        if (!SetDeletedOnClose(file, true))
            m_temporary = win32::Narrow(name).value_or(std::string());
        return 0;
    }
    return ERROR_FILE_EXISTS;
}

int FileReplacement::open(const std::string& path, const Options& options) {
    abandon();
    m_options = options;
    m_way = Way::NewFile;
    std::wstring target;
    if (const int error = win32::FileCallPath(path, target))
        return error;
    // A device (NUL, CON, COM1, also as NUL.txt in any folder) takes the bytes
    // as they come, as /dev/null does on POSIX.
    if (win32::IsDevicePath(target)) {
        if (!options.deviceInPlace)
            return ERROR_ACCESS_DENIED;
        m_target = win32::Narrow(target).value_or(std::string());
        return openInPlace(true);
    }

    DWORD attributes = GetFileAttributesW(target.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return win32::PathError(target, LastError());
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (const int error = ResolveLink(target))
            return error;
        attributes = GetFileAttributesW(target.c_str());
        exists = attributes != INVALID_FILE_ATTRIBUTES;
    }
    // A folder is no file to replace, and a file made read-only stays as it
    // is, although the folder would let a rename replace it.
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return ERROR_ACCESS_DENIED;
    const std::optional<std::string> narrow = win32::Narrow(target);
    if (!narrow)
        return ERROR_INVALID_NAME;
    m_target = *narrow;
    m_base = m_target.substr(m_target.find_last_of('\\') + 1);

    if (const int error = openNewFile(options.newFileMode)) {
        // Only a folder that refuses new names falls back; a full disk does not.
        if (exists && error == ERROR_ACCESS_DENIED)
            return openInPlace(false);
        return win32::PathError(target, error);
    }
    // NTFS allocates as it writes: blocks reserved ahead would only cost.
    m_reserveStep = 0;
    return 0;
}

int FileReplacement::openStandardOutput(const Options& options) {
    abandon();
    m_options = options;
    m_target.clear();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    // A handle of its own: closing it at the end leaves the process's own.
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return LastError();
    m_file = FileDescriptor(DescriptorOf(own));
    m_way = Way::Device;
    m_reserveStep = 0;
    return 0;
}

int FileReplacement::reserve(std::uint64_t size) {
    if (m_way != Way::InPlace)
        return 0;
    const int error = m_options.calls.reserve(m_file.get(), 0, size, true);
    if (error != ERROR_NOT_SUPPORTED)
        return error;
    // No reservation here: what the new contents add to the file must fit in
    // the room left.
    LARGE_INTEGER held{};
    ULARGE_INTEGER free{};
    const std::wstring target = Wide(m_target);
    const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    if (!GetFileSizeEx(HandleOf(m_file.get()), &held) ||
        !GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr))
        return LastError();
    const auto had = static_cast<std::uint64_t>(held.QuadPart);
    return size > had && size - had > free.QuadPart ? ERROR_DISK_FULL : 0;
}

int FileReplacement::write(std::string_view bytes) {
    if (const int error = WriteAll(m_file.get(), bytes, m_options.calls.write))
        return error;
    m_written += bytes.size();
    return 0;
}

int FileReplacement::commit() {
    int error = 0;
    const HANDLE file = HandleOf(m_file.get());
    // An old file's longer contents go.
    if (m_way == Way::InPlace) {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(m_written);
        if (!SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end))
            error = LastError();
    }
    if (!error && m_options.syncToDisk && m_way != Way::Device && !FlushFileBuffers(file))
        error = LastError();
    if (!error && m_way == Way::NewFile) {
        // The new file is kept from here on and takes the target's name; a
        // file that could not be marked is moved by its name once closed.
        const std::wstring target = Wide(m_target);
        if (m_temporary.empty()) {
            if (!SetDeletedOnClose(file, false)) {
                error = LastError();
            } else if (!RenameOver(file, target)) {
                error = RenameError(target);
                SetDeletedOnClose(file, true); // it goes with its handle after all
            }
        }
    }
    if (const int closeError = m_file.close(); !error)
        error = closeError;
    if (!error && m_way == Way::NewFile && !m_temporary.empty()) {
        const std::wstring target = Wide(m_target);
        const DWORD flags =
            MOVEFILE_REPLACE_EXISTING | (m_options.syncToDisk ? MOVEFILE_WRITE_THROUGH : 0);
        if (!MoveFileExW(Wide(m_temporary).c_str(), target.c_str(), flags))
            error = RenameError(target);
    }
    if (error) {
        abandon();
        return error;
    }
    m_temporary.clear();
    return 0;
}

} // namespace zembrot
