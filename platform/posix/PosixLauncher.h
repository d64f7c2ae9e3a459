#pragma once

#include "platform/Launcher.h"

#include <string>
#include <utility>

namespace zembrot {

// Runs the batch file itself with /bin/sh, in the batch file's folder, keeping
// the program's standard input. In a terminal window when x-terminal-emulator
// is on the PATH and a display is set: when the batch ends, the window shows
// its exit status and waits for Enter. Otherwise detached, in a session of its
// own. Not awaited.
//
// runInForeground runs it with the interpreter alone, never in a terminal
// window, with the program's standard input, output and error, and waits:
// it returns the batch's exit status, or 128 + the signal that ended it, as
// a shell reports it.
class PosixLauncher final : public Launcher {
public:
    struct Options {
        bool useTerminal = true;             // false: never look for a terminal
        std::string interpreter = "/bin/sh"; // the shell that runs the batch
    };

    PosixLauncher() = default;
    explicit PosixLauncher(Options options)
        : m_options(std::move(options)) {}

    void launch(const std::string& batchFile) override;
    // Throws Error "Unable to run <path>" when the batch cannot be started.
    int runInForeground(const std::string& batchFile);

private:
    Options m_options;
};

} // namespace zembrot
