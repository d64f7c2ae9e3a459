// SPDX-License-Identifier: MIT
#include "platform/FileIo.h"

#include "platform/FileDescriptor.h"
#include "platform/win32/Handles.h"
#include "platform/win32/LongPath.h"

#include <algorithm>

namespace zembrot {

namespace {

// ReadFile and WriteFile count in 32 bits.
constexpr std::size_t kMaxCall = std::size_t{1} << 30;

} // namespace

// May write less than asked, at most 1 GiB a call; WriteAll loops over the rest. On -1 the reason
// stays in the thread's last error.
std::ptrdiff_t WriteSome(int fd, const void* data, std::size_t size) {
    DWORD written = 0;
    if (!WriteFile(win32::HandleOf(fd), data, static_cast<DWORD>(std::min(size, kMaxCall)),
                   &written, nullptr))
        return -1;
    return static_cast<std::ptrdiff_t>(written);
}

int WriteAll(int fd, std::string_view bytes, WriteFunction writeFunction) {
    while (!bytes.empty()) {
        // Clears an older error, so a write function that fails without setting one is reported as
        // ERROR_WRITE_FAULT and not under a stale code.
        SetLastError(0);
        const std::ptrdiff_t written = writeFunction(fd, bytes.data(), bytes.size());
        if (written < 0)
            return win32::LastError(ERROR_WRITE_FAULT);
        // A write that takes nothing would repeat endlessly, so it counts as a full disk.
        if (written == 0)
            return ERROR_DISK_FULL;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Appends to bytes, and what is already there counts towards maxSize. After an error bytes keeps
// the blocks read before it.
int ReadToEnd(int fd, std::string& bytes, std::size_t maxSize) {
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(win32::HandleOf(fd), buffer, sizeof buffer, &count, nullptr)) {
            // A pipe whose writer is gone has ended.
            if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF)
                return 0;
            return win32::LastError();
        }
        if (count == 0)
            return 0;
        // With maxSize 100 and 90 bytes held, a block of 20 exceeds the 10 left and is refused
        // whole. The inner min keeps the subtraction from wrapping when bytes is already over the
        // limit.
        if (count > maxSize - std::min(bytes.size(), maxSize))
            return ERROR_FILE_TOO_LARGE;
        bytes.append(buffer, count);
    }
}

int ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxSize) {
    bytes.clear();
    std::wstring wide;
    if (const int error = win32::FileCallPath(path, wide))
        return error;
    // A folder is opened only to be refused; nothing is locked against others.
    FileDescriptor file(win32::DescriptorOf(CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (!file.valid())
        return win32::LastError();
    const HANDLE handle = win32::HandleOf(file.get());
    // A device (CON, a serial port) or a pipe is not waited on.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return ERROR_INVALID_FUNCTION;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return win32::LastError();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return ERROR_ACCESS_DENIED;
    const auto size =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Checked before the reserve, so an oversized file costs no memory, and the size is known to
    // fit std::size_t when it is cast.
    if (size > maxSize)
        return ERROR_FILE_TOO_LARGE;
    bytes.reserve(static_cast<std::size_t>(size));
    // The file may have grown since it was looked at.
    const int error = ReadToEnd(file.get(), bytes, maxSize);
    // ReadToEnd may have stopped halfway; callers get the whole file or an empty string.
    if (error != 0)
        bytes.clear();
    return error;
}

} // namespace zembrot
