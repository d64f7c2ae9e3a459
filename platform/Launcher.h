// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace zembrot {

// Starts a batch file and does not wait for it.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Throws Error "Unable to run <path>" when the batch cannot be started.
    virtual void launch(const std::string& batchFile) = 0;
    // Whether launch() shows the batch in a terminal window of its own, where
    // the user sees its output and its end.
    virtual bool opensTerminal() const = 0;
};

} // namespace zembrot
