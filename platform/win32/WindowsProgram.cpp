// SPDX-License-Identifier: MIT
#include "platform/WindowsProgram.h"

#include "platform/win32/Utf16.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace zembrot {

// One argument that cannot be converted refuses the whole list, so a returned list matches argv
// index by index.
std::optional<std::vector<std::string>> Utf8Arguments(int argc, const wchar_t* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        std::optional<std::string> argument = win32::Narrow(argv[i]);
        if (!argument)
            return std::nullopt;
        arguments.push_back(std::move(*argument));
    }
    return arguments;
}

void BinaryStandardOutput() {
    // Text buffered so far goes out while the old mode still holds; after the switch "\n" is
    // written as it is.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace zembrot
