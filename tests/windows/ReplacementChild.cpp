// SPDX-License-Identifier: MIT
// A replacement that is killed half way: replaces the file at PATH, and once
// its first bytes are written says "writing" on standard output, then waits
// to be ended from outside.
//   zembrot_replacement_child PATH
#include "platform/FileReplacement.h"
#include "platform/WindowsProgram.h"

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t* argv[]) {
    const auto arguments = zembrot::Utf8Arguments(argc, argv);
    if (!arguments || arguments->size() < 2)
        return 2;
    zembrot::FileReplacement file;
    if (file.open((*arguments)[1], {}) != 0 || file.write("the first new bytes\r\n") != 0)
        return 1;
    std::puts("writing");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 3;
}
