// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace zembrot {

// How a process of the batch ended.
struct ProcessStatus {
    enum class Kind {
        Exited,     // code is its exit status
        Killed,     // code is the signal that ended it
        NotStarted, // code is the system's error number of the failed start
        Unknown,    // it was waited for elsewhere: nothing is known
    };
    Kind kind = Kind::Unknown;
    int code = 0;

    bool succeeded() const { return kind == Kind::Exited && code == 0; }
    // The status as a shell reports it: the exit status, 128 + the signal,
    // 127 for a process that could not be started or whose end is unknown.
    int shellStatus() const;
};

// "exit status 1", "killed by SIGTERM", "not started", "status unknown".
std::string StatusText(const ProcessStatus& status);

} // namespace zembrot
