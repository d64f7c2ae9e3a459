// SPDX-License-Identifier: MIT
#include "platform/win32/Interpreter.h"

#include <windows.h>

namespace zembrot::win32 {

// Finds cmd.exe in the folder Windows names as its system folder and builds the quoted command
// line that runs a batch file with it.
std::wstring SystemInterpreter() {
    const UINT size = GetSystemDirectoryW(nullptr, 0);
    std::wstring folder(size, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), size);
    // A length of size or more means the name did not fit.
    if (length == 0 || length >= size)
        return {};
    folder.resize(length);
    return folder + L"\\cmd.exe";
}

std::wstring BatchCommandLine(std::wstring_view interpreter, std::wstring_view batchFile) {
    std::wstring line = L"\"";
    line += interpreter;
    line += L"\" /d /v:off /s /c \"\"";
    line += batchFile;
    line += L"\"\"";
    return line;
}

} // namespace zembrot::win32
