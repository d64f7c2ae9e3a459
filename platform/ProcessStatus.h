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
    int shellStatus() const {
        switch (kind) {
        case Kind::Exited:
            return code;
        case Kind::Killed:
            return 128 + code;
        case Kind::NotStarted:
        case Kind::Unknown:
            break;
        }
        return 127;
    }
};

// How a process that was killed ended: "killed by SIGTERM" on POSIX; on
// Windows, which has no signals and where only Stop kills a job, "stopped".
std::string KilledText(int signal);

// "exit status 1", "killed by SIGTERM", "not started", "status unknown".
inline std::string StatusText(const ProcessStatus& status) {
    switch (status.kind) {
    case ProcessStatus::Kind::Exited:
        return "exit status " + std::to_string(status.code);
    case ProcessStatus::Kind::Killed:
        return KilledText(status.code);
    case ProcessStatus::Kind::NotStarted:
        return "not started";
    case ProcessStatus::Kind::Unknown:
        break;
    }
    return "status unknown";
}

} // namespace zembrot
