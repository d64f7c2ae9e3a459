// SPDX-License-Identifier: MIT
#include "tests/windows/ChildProgram.h"

#include "tests/plain/TestFolder.h"

#include <windows.h>

#include <stdexcept>

namespace plain {

namespace {

// A file that the child writes its output to, inherited by it.
HANDLE InheritedFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    // The TRUE makes the handle inheritable; without it the child could not use the handle as a
    // standard stream.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + Utf8(path));
    return file;
}

} // namespace

std::wstring QuotedArgument(const std::wstring& argument) {
    // An empty argument is quoted too, as "", or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes are literal unless they stand before a quote: there each
    // one is doubled, and the quote gets one of its own.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // The run held back is written once the character after it is known: a\b keeps its one
        // backslash, while a\"b gets 2 * 1 + 1 = 3 before the quote.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

Finished RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::string& input, const std::filesystem::path& folder) {
    // Files rather than pipes carry the streams, so a child with much output cannot block on a
    // full pipe while this function only waits.
    const TestFolder streams;
    WriteBytes(streams.path() / "in", input);
    // The program comes first because the C runtime takes the first item as argv[0].
    std::wstring commandLine = QuotedArgument(program.wstring());
    for (const std::string& argument : arguments)
        commandLine += L" " + QuotedArgument(PathOf(argument).wstring());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritedFile(streams.path() / "in", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = InheritedFile(streams.path() / "out", GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = InheritedFile(streams.path() / "err", GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, folder.c_str(), &startup, &process);
    // The child holds its own copies by now, and closing these before the check covers a failed
    // start too.
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started)
        throw std::runtime_error("cannot start " + Utf8(program));
    WaitForSingleObject(process.hProcess, INFINITE);
    Finished finished;
    // The exit code has to be read while the process handle is still open.
    GetExitCodeProcess(process.hProcess, &finished.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    finished.out = ReadBytes(streams.path() / "out");
    finished.err = ReadBytes(streams.path() / "err");
    return finished;
}

} // namespace plain
