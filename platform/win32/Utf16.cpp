// SPDX-License-Identifier: MIT
#include "platform/win32/Utf16.h"

#include <windows.h>

#include <climits>

namespace zembrot::win32 {

namespace {

// Win32 counts in int; longer texts are refused rather than cut.
bool FitsInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

// Converts in two calls: the first, given no buffer, returns the length needed, and the second
// fills a string of that length. The flags decide whether bytes that are invalid in the code page
// fail the first call.
std::optional<std::wstring> ToUtf16(std::string_view bytes, unsigned codePage, DWORD flags) {
    // The Win32 call fails on a length of 0, which would make an empty text look invalid.
    if (bytes.empty())
        return std::wstring();
    if (!FitsInt(bytes.size()))
        return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    // The length was passed explicitly, so size counts no terminator: the two UTF-8 bytes of "é"
    // give one unit.
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), size);
    return wide;
}

} // namespace

std::optional<std::wstring> Widen(std::string_view utf8) {
    return ToUtf16(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
}

std::optional<std::string> Narrow(std::wstring_view utf16) {
    if (utf16.empty())
        return std::string();
    if (!FitsInt(utf16.size()))
        return std::nullopt;
    const int length = static_cast<int>(utf16.size());
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), length,
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::nullopt;
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), length, narrow.data(), size,
                        nullptr, nullptr);
    return narrow;
}

std::optional<std::string> ToCodePage(std::wstring_view utf16, unsigned codePage) {
    // For UTF-8, Windows refuses both WC_NO_BEST_FIT_CHARS and the pointer to lossy used below.
    if (codePage == CP_UTF8)
        return Narrow(utf16);
    if (utf16.empty())
        return std::string();
    if (!FitsInt(utf16.size()))
        return std::nullopt;
    const int length = static_cast<int>(utf16.size());
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, utf16.data(), length,
                                         nullptr, 0, nullptr, &lossy);
    // lossy is set when a character had to be replaced by the default character, and size is
    // positive even then.
    if (size <= 0 || lossy)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, utf16.data(), length, bytes.data(), size,
                        nullptr, &lossy);
    // The flag misses a character mapped onto a byte that reads back as another one, so the bytes
    // must give the same units again.
    const std::optional<std::wstring> back = FromCodePage(bytes, codePage);
    if (lossy || !back || *back != utf16)
        return std::nullopt;
    return bytes;
}

std::optional<std::wstring> FromCodePage(std::string_view bytes, unsigned codePage) {
    // The strict flag is refused by some code pages (the ones of several bytes
    // a character before Windows Vista, and the symbol pages): there the round
    // trip above decides.
    if (std::optional<std::wstring> wide = ToUtf16(bytes, codePage, MB_ERR_INVALID_CHARS))
        return wide;
    // Other errors, such as bytes invalid in the code page, are final; only a refused flag leads
    // to a second try without it.
    if (GetLastError() != ERROR_INVALID_FLAGS)
        return std::nullopt;
    return ToUtf16(bytes, codePage, 0);
}

} // namespace zembrot::win32
