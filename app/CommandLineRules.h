// SPDX-License-Identifier: MIT
#pragma once

#include "app/CommandLine.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The options as a parser read them, before they are checked and the names
// made absolute: what the window program's Qt parser and zembrot-batch's own
// parser both hand on.
struct GivenOptions {
    std::optional<std::string> script;
    std::optional<std::string> output;
    std::optional<std::string> namesFrom;
    std::optional<std::string> jobs;
    bool nulSeparated = false;
    bool execute = false;
    bool rawNames = false;
    bool moreTokens = false;
    std::vector<std::string> operands;
    // The program's own options as they were named, in order: the option's
    // place in the parser's table and the name given ("0", "null"), so that
    // an option given twice is told by either of its names.
    std::vector<std::pair<std::size_t, std::string>> named;
};

// What both parsers do once they have read the options: the rules between
// options, the number of --jobs, the current folder that relative names need,
// and the names made absolute. The action is WriteBatch with --output, else
// OpenWindow.
CommandLine CheckOptions(const GivenOptions& given,
                         const std::optional<std::string>& currentFolder);

// A command line refused with the text; one that asked to run the batch says
// so, since its status must not pass for the batch's.
CommandLine RefusedCommandLine(std::string text, bool execute);
// A command line answered with the text on standard output (--help, --version).
CommandLine PrintedText(std::string text);
