// SPDX-License-Identifier: MIT
// Stands in for a command of a batch under test: appends to the file named by
// ARGLOG_FILE one record of what it received, then exits with ARGLOG_STATUS
// (default 0). A record is UTF-8 lines:
//   prog NAME        the program's own name, as cmd found it (copies under
//                    other names stand in for other commands)
//   line TEXT        the raw command line, GetCommandLineW()
//   arg TEXT         each argument after the name, as the C runtime split it
//   in BYTES         standard input, only when it is a pipe or a file
//   .
// "\" is written "\\", a control byte \xNN and a UTF-16 unit with no pair
// \uNNNN, so that a record is one line per item and every unit shows; standard
// input's bytes of 0x80 and over are written as \xNN as well, since their code
// page is not known. The whole record goes out in one append, so records of
// loggers running at the same time do not mix.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void AppendHex(std::string& out, char prefix, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '\\';
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(value >> static_cast<unsigned>(shift)) & 0xFu];
}

// UTF-16 as UTF-8, with the escapes above. Windows names may hold a lone
// surrogate, which no conversion function keeps, so this one is our own.
std::string Escaped(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            AppendHex(out, 'u', code, 4);
            continue;
        }
        if (code == '\\') {
            out += "\\\\";
        } else if (code < 0x20 || code == 0x7F) {
            AppendHex(out, 'x', code, 2);
        } else if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::string EscapedBytes(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            out += "\\\\";
        else if (byte < 0x20 || byte >= 0x7F)
            AppendHex(out, 'x', byte, 2);
        else
            out += c;
    }
    return out;
}

std::wstring Environment(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD size =
            GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (size == 0)
            return {};
        if (size < value.size()) {
            value.resize(size);
            return value;
        }
        value.resize(size);
    }
}

// A console would wait for the keyboard: only a pipe or a file is read.
bool ReadStandardInput(std::string& bytes) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(input);
    if (type != FILE_TYPE_PIPE && type != FILE_TYPE_DISK)
        return false;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return true;
}

std::wstring_view BaseName(std::wstring_view path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::string record = "prog " + Escaped(BaseName(argv[0])) + "\n";
    record += "line " + Escaped(GetCommandLineW()) + "\n";
    for (int i = 1; i < argc; ++i)
        record += "arg " + Escaped(argv[i]) + "\n";
    std::string input;
    if (ReadStandardInput(input))
        record += "in " + EscapedBytes(input) + "\n";
    record += ".\n";

    const std::wstring logName = Environment(L"ARGLOG_FILE");
    if (logName.empty()) {
        std::fputs(record.c_str(), stdout);
    } else {
        const HANDLE log =
            CreateFileW(logName.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log == INVALID_HANDLE_VALUE)
            return 126;
        DWORD written = 0;
        const bool whole =
            WriteFile(log, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
            written == record.size();
        CloseHandle(log);
        if (!whole)
            return 126;
    }
    const std::wstring status = Environment(L"ARGLOG_STATUS");
    return status.empty() ? 0 : static_cast<int>(std::wcstol(status.c_str(), nullptr, 10));
}
