// SPDX-License-Identifier: MIT
#include "platform/ProcessStatus.h"

#include <array>
#include <csignal>
#include <string_view>
#include <utility>

namespace zembrot {

namespace {

// The signals a batch's commands are usually ended by, by their names here;
// their numbers differ between systems.
constexpr std::array<std::pair<int, std::string_view>, 20> kSignalNames{{
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},     {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},       {SIGFPE, "SIGFPE"},
    {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"},     {SIGUSR2, "SIGUSR2"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},     {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"},   {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
}};

std::string SignalName(int signal) {
    for (const auto& [number, name] : kSignalNames) {
        if (number == signal)
            return std::string(name);
    }
    return "signal " + std::to_string(signal);
}

} // namespace

std::string KilledText(int signal) {
    return "killed by " + SignalName(signal);
}

} // namespace zembrot
