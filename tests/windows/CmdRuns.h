// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace plain {

// What one batch did under cmd.exe: each command the loggers stood in for
// (its name, then its arguments as the C runtime split them, then "in" and
// its standard input when it read any), what cmd.exe wrote to standard output
// and to standard error (as UTF-8), and how it ended: its exit code, or "hung" or
// "crashed" (a status of 0xC0000000 and above).
struct CmdOutcome {
    std::vector<std::vector<std::string>> commands;
    std::string out;
    std::string errors;
    std::string status;
    bool operator==(const CmdOutcome&) const = default;
};

// Runs batches by the system's cmd.exe as the program's launcher starts one
// (CreateProcessW, "cmd.exe /d /v:off /s /c ""BATCH"""; a shell's `wine cmd`
// would rewrite their quotes), several at once, each in a working folder of
// its runner's own that holds a few files for wildcards to find, with
// standard input empty. The commands are copies of the argument logger, each
// under one of the names given, in a folder that is alone on the PATH beside
// the system folder, so that a command that a name injects is found too and
// its arguments show, or cmd.exe says it is missing.
class CmdRuns final {
public:
    // The logger's program, the names it stands in for ("r", "s") and a
    // folder of the test's own to work in.
    CmdRuns(const std::filesystem::path& logger, const std::vector<std::string>& commands,
            const std::filesystem::path& folder);

    // The outcomes, in the batches' order. A batch that runs longer than
    // secondsEach is ended and has the status "hung".
    std::vector<CmdOutcome> run(const std::vector<std::string>& batches, unsigned runners,
                                unsigned secondsEach = 20) const;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_bin;
};

} // namespace plain
