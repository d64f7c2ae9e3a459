#pragma once

#include "platform/Launcher.h"

#include <string>
#include <utility>

namespace zembrot {

// Runs the batch file itself with the system's shell (/bin/sh on POSIX), in
// the batch file's folder, keeping the program's standard input. On POSIX, in a
// terminal window when x-terminal-emulator is on the PATH and a display is set:
// when the batch ends, the window shows its exit status and waits for Enter.
// Otherwise detached, in a session of its own. Not awaited.
//
// runInForeground runs it with the shell alone, never in a terminal window,
// with the program's standard input, output and error, and waits: it returns
// the batch's exit status, or 128 + the signal that ended it, as a shell
// reports it.
class SystemLauncher final : public Launcher {
public:
    struct Options {
        bool useTerminal = true; // false: never look for a terminal
        std::string shell;       // the shell that runs the batch; empty for the system's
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
