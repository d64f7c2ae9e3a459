// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Launcher.h"

#include <string>
#include <utility>

namespace zembrot {

// Runs the batch file itself with the system's shell, in the batch file's
// folder. Not awaited.
// - POSIX: /bin/sh, keeping the program's standard input; in a terminal window
//   when x-terminal-emulator is on the PATH and a display is set (when the
//   batch ends, the window shows its exit status and waits for Enter),
//   otherwise detached, in a session of its own.
// - Windows: cmd.exe from the system folder, as cmd.exe /d /v:off /s /c
//   ""batch"", in a console window of its own (useTerminal), or unseen.
//
// runInForeground runs it with the shell alone, never in a terminal window,
// with the program's standard input, output and error, and waits: it returns
// the batch's exit status (on POSIX 128 + the signal that ended it, as a shell
// reports it; on Windows all 32 bits of the exit code).
class SystemLauncher final : public Launcher {
public:
    struct Options {
        bool useTerminal = true; // false: never look for a terminal
        std::string shell;       // the shell (cmd.exe) that runs the batch; empty for the system's
    };

    SystemLauncher() = default;
    explicit SystemLauncher(Options options)
        : m_options(std::move(options)) {}

    void launch(const std::string& batchFile) override;
    // Whether a terminal window would be found now (and a display to open it on).
    bool opensTerminal() const override;
    // Throws Error "Unable to run <path>" when the batch cannot be started.
    int runInForeground(const std::string& batchFile);

private:
    Options m_options;
};

} // namespace zembrot
