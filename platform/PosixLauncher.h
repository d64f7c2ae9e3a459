#pragma once

#include "platform/Launcher.h"

#include <string>
#include <utility>

namespace zembrot {

// Runs a batch file with /bin/sh: a temporary copy without the CR of each CR LF
// (the batch file stays as written), in the batch file's folder, keeping the
// program's standard input. In a terminal window when x-terminal-emulator is on
// the PATH and a display is set, otherwise detached in a session of its own.
// Not awaited; the copy is removed when the batch ends.
class PosixLauncher final : public Launcher {
public:
    struct Options {
        bool useTerminal = true;             // false: never look for a terminal
        std::string interpreter = "/bin/sh"; // the shell that runs the copy
    };

    PosixLauncher() = default;
    explicit PosixLauncher(Options options)
        : m_options(std::move(options)) {}

    void launch(const std::string& batchFile) override;

private:
    Options m_options;
};

} // namespace zembrot
