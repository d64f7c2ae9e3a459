// SPDX-License-Identifier: MIT
#pragma once

#include "core/Error.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the command line asks for. Names and paths are the bytes of argv, so
// a name that is not UTF-8 stays as it is; relative ones are made absolute
// against the current folder at start.
struct CommandLine {
    enum class Action {
        OpenWindow, // the window, with the files listed and the script loaded
        WriteBatch, // --output: the batch, without a window
        PrintText,  // --help, --version: text goes to standard output
        Refuse,     // a mistake: text goes to standard error
    };
    Action action = Action::OpenWindow;
    std::string text;

    std::vector<std::string> files; // the FILE operands, in order
    std::optional<std::string> scriptFile;
    std::optional<std::string> outputFile; // "-" for standard output
    std::optional<std::string> namesFrom;  // "-" for standard input
    char nameSeparator = '\n';
    bool execute = false;
    // --jobs: each file's block run as a job of its own, this many at once; 0
    // runs the batch as one.
    int jobs = 0;
    bool rawNames = false;   // --raw-names: names go into the batch as they are
    bool moreTokens = false; // --more-tokens: $6, $7 and $8 are tokens too
    std::string currentFolder;

    // Qt's own options (-platform, -style ...) for the window's QApplication,
    // one argument each, without the program's name.
    std::vector<std::string> toolkitArguments;
};

// Reads the arguments argv[1] .. argv[argc - 1]. currentFolder is needed only
// when a name or path is relative.
CommandLine ParseCommandLine(int argc, const char* const* argv,
                             const std::optional<std::string>& currentFolder);

// The exit status of a failure of the program's own. With --execute it is
// 125, as env and timeout give, so that it is not taken for the batch's.
int OwnFailureStatus(const CommandLine& line);

// "zembrot: " and the text on standard error, as a line.
void PrintCommandLineError(std::string_view text);
// "zembrot: warning: " and the text on standard error, as a line.
void PrintCommandLineWarning(std::string_view text);
// The same for an error, and the file it is about after its text.
void PrintCommandLineError(const zembrot::Error& error);
