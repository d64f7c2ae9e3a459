// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace plain {

// How a program run by RunProgram ended.
struct Finished {
    unsigned long exitCode = 0;
    std::string out;
    std::string err;
};

// Runs the program with the arguments (UTF-8), its standard input read from
// the bytes, in the folder, through CreateProcessW as a Windows program is
// started, and waits for it. The command line is quoted as the C runtime
// splits it, so that every argument arrives as it is.
Finished RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::string& input, const std::filesystem::path& folder);

// One argument quoted for the command line as the C runtime splits it.
std::wstring QuotedArgument(const std::wstring& argument);

} // namespace plain
