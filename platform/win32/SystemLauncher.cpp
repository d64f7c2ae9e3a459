// SPDX-License-Identifier: MIT
#include "platform/SystemLauncher.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Interpreter.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Utf16.h"

#include <optional>

namespace zembrot {

namespace {

// cmd.exe cannot start in a folder of MAX_PATH - 1 units or more: it dies
// before the batch's first line.
constexpr std::size_t kMaxWorkingFolder = MAX_PATH - 2;

// The batch as cmd.exe is given it: the interpreter, its command line and the
// folder it runs in.
struct CmdCommand {
    std::wstring interpreter;
    std::wstring commandLine;
    std::wstring folder;
};

CmdCommand CommandFor(const std::string& batchFile, const std::string& shell,
                      const Error& failure) {
    const std::optional<std::wstring> given = win32::Widen(batchFile);
    if (!given)
        throw failure;
    std::wstring checked;
    if (win32::FileCallPath(batchFile, checked) != 0)
        throw failure;
    // cmd.exe would only say so in a window that may close at once.
    const FileDescriptor batch(win32::DescriptorOf(CreateFileW(
        checked.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!batch.valid() || GetFileType(win32::HandleOf(batch.get())) != FILE_TYPE_DISK)
        throw failure;

    CmdCommand command;
    const std::wstring full = win32::FullPath(*given);
    const std::size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        throw failure;
    // "C:\x.bat" lies in "C:\", not in "C:" (the drive's current folder).
    command.folder = full.substr(0, slash == 2 ? 3 : slash);
    if (command.folder.size() > kMaxWorkingFolder)
        throw failure;
    if (shell.empty()) {
        command.interpreter = win32::SystemInterpreter();
    } else if (const std::optional<std::wstring> wide = win32::Widen(shell)) {
        command.interpreter = *wide;
    }
    if (command.interpreter.empty())
        throw failure;
    command.commandLine = win32::BatchCommandLine(command.interpreter, full);
    return command;
}

// While a batch runs in the foreground, Ctrl+C and Ctrl+Break are the
// batch's to handle, as on POSIX: the program waits and reports how it ended.
class IgnoredInterrupts final {
public:
    IgnoredInterrupts() { SetConsoleCtrlHandler(nullptr, TRUE); }
    ~IgnoredInterrupts() { SetConsoleCtrlHandler(nullptr, FALSE); }
    IgnoredInterrupts(const IgnoredInterrupts&) = delete;
    IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;
};

// The standard handle, made inheritable so that the batch shares it; none
// when the program has none.
HANDLE Shared(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return nullptr;
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

} // namespace

void SystemLauncher::launch(const std::string& batchFile) {
    const Error failure(UnableToRunText(batchFile));
    CmdCommand command = CommandFor(batchFile, m_options.shell, failure);
    // A console window of its own, as a batch started from the desktop gets;
    // without one the batch runs unseen. Not awaited.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const DWORD flags = m_options.useTerminal ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW;
    if (!CreateProcessW(command.interpreter.c_str(), command.commandLine.data(), nullptr, nullptr,
                        FALSE, flags, nullptr, command.folder.c_str(), &startup, &process))
        throw failure;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool SystemLauncher::opensTerminal() const {
    return m_options.useTerminal;
}

int SystemLauncher::runInForeground(const std::string& batchFile) {
    const Error failure(UnableToRunText(batchFile));
    CmdCommand command = CommandFor(batchFile, m_options.shell, failure);
    // The batch shares the program's console and standard handles, as a
    // batch started from a prompt does.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Shared(STD_INPUT_HANDLE);
    startup.hStdOutput = Shared(STD_OUTPUT_HANDLE);
    startup.hStdError = Shared(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const IgnoredInterrupts ignored;
    if (!CreateProcessW(command.interpreter.c_str(), command.commandLine.data(), nullptr, nullptr,
                        TRUE, 0, nullptr, command.folder.c_str(), &startup, &process))
        throw failure;
    CloseHandle(process.hThread);
    DWORD exitCode = 0;
    const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    if (!ended)
        throw failure;
    // All 32 bits: a program's exit code on Windows is one.
    return static_cast<int>(exitCode);
}

} // namespace zembrot
