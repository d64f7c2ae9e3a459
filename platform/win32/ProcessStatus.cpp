// SPDX-License-Identifier: MIT
#include "platform/ProcessStatus.h"

namespace zembrot {

// Windows has no signals: a job that Stop ended is "stopped", and an exit
// code is one number of 32 bits, as cmd.exe's %ERRORLEVEL% shows it.
int ProcessStatus::shellStatus() const {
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

std::string StatusText(const ProcessStatus& status) {
    switch (status.kind) {
    case ProcessStatus::Kind::Exited:
        return "exit status " + std::to_string(status.code);
    case ProcessStatus::Kind::Killed:
        return "stopped";
    case ProcessStatus::Kind::NotStarted:
        return "not started";
    case ProcessStatus::Kind::Unknown:
        break;
    }
    return "status unknown";
}

} // namespace zembrot
