// SPDX-License-Identifier: MIT
#include "platform/FileContents.h"

#include "platform/FileIo.h"
#include "platform/win32/Handles.h"
#include "platform/win32/LongPath.h"

#include <cstring>
#include <limits>

namespace zembrot {

// Gives reads at any offset over a disk file, and over a pipe or console by taking its whole
// contents into memory first. openFile and openStandardInput both end in open, which chooses
// between the two: for a disk file m_file is valid and m_start and m_size describe it, otherwise
// m_read holds the bytes. read looks at m_file alone to tell which applies, so open empties both
// before it sets either.
int FileContents::open(int fd) {
    m_file.close();
    m_read.clear();
    const HANDLE handle = win32::HandleOf(fd);
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        LARGE_INTEGER start{};
        LARGE_INTEGER size{};
        if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &start, FILE_CURRENT) ||
            !GetFileSizeEx(handle, &size))
            return win32::LastError();
        // A handle of its own: the caller's may be closed meanwhile.
        HANDLE own = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            return win32::LastError();
        m_file = FileDescriptor(win32::DescriptorOf(own));
        m_start = static_cast<std::uint64_t>(start.QuadPart);
        // Contents begin at the handle's current position: 100 bytes with the position at 40 leave
        // 60, and a position of 120 gives 0 instead of wrapping round.
        m_size = size.QuadPart > start.QuadPart
                     ? static_cast<std::uint64_t>(size.QuadPart - start.QuadPart)
                     : 0;
        return 0;
    }
    const int error = ReadToEnd(fd, m_read, std::numeric_limits<std::size_t>::max());
    m_size = m_read.size();
    return error;
}

int FileContents::openFile(const std::string& path) {
    std::wstring wide;
    if (const int error = win32::FileCallPath(path, wide))
        return error;
    // Others may go on reading, writing or renaming the file meanwhile.
    const FileDescriptor file(win32::DescriptorOf(CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
    // The descriptor closes on return; by then open holds a duplicate or has read everything.
    return file.valid() ? open(file.get()) : win32::LastError();
}

int FileContents::openStandardInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || input == nullptr)
        return ERROR_INVALID_HANDLE;
    return open(win32::DescriptorOf(input));
}

int FileContents::read(std::uint64_t offset, std::span<char> into) const {
    if (!m_file.valid()) {
        // No bounds are checked here: offset plus the size of into must stay within m_read.
        std::memcpy(into.data(), m_read.data() + offset, into.size());
        return 0;
    }
    // Each read names its own offset: several threads read at once.
    std::size_t done = 0;
    while (done < into.size()) {
        const std::uint64_t at = m_start + offset + done;
        // The offset is split in halves: 4294967301 gives Offset 5 and OffsetHigh 1.
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto want = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 30));
        DWORD count = 0;
        if (!ReadFile(win32::HandleOf(m_file.get()), into.data() + done, want, &count, &where)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                return kShorter;
            return win32::LastError();
        }
        // Without this return a file that has shrunk would keep the loop going forever.
        if (count == 0)
            return kShorter;
        done += count;
    }
    return 0;
}

} // namespace zembrot
