// SPDX-License-Identifier: MIT
// zembrot-batch: the run without a window, with no Qt at all.
#include "app/BatchCommandLine.h"
#include "app/CommandLine.h"
#include "app/WindowlessRun.h"
#include "platform/Folders.h"

#include <cstdio>
#include <vector>

#if defined(_WIN32)
#include "platform/WindowsProgram.h"
#endif

namespace {

int BatchMain(int argc, const char* const* argv) {
    const CommandLine line = ParseBatchCommandLine(argc, argv, zembrot::CurrentFolder());
    switch (line.action) {
    case CommandLine::Action::PrintText:
        std::fwrite(line.text.data(), 1, line.text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Refuse:
    case CommandLine::Action::OpenWindow:
        PrintCommandLineError(line.text);
        return OwnFailureStatus(line);
    case CommandLine::Action::WriteBatch:
        break;
    }
    return RunWithoutWindow(line);
}

} // namespace

#if defined(_WIN32)
// The arguments as UTF-16: a plain main would get them in the ANSI code page.
int wmain(int argc, wchar_t* argv[]) {
    zembrot::BinaryStandardOutput();
    const auto arguments = zembrot::Utf8Arguments(argc, argv);
    if (!arguments) {
        PrintCommandLineError("An argument holds a character that is no Unicode");
        return 1;
    }
    std::vector<const char*> pointers;
    for (const std::string& argument : *arguments)
        pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    return BatchMain(argc, pointers.data());
}
#else
int main(int argc, char* argv[]) {
    return BatchMain(argc, argv);
}
#endif
