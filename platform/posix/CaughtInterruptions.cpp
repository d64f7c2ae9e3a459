// SPDX-License-Identifier: MIT
#include "platform/CaughtInterruptions.h"

#include <array>
#include <csignal>
#include <poll.h>

namespace zembrot {

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// Shared by the whole process, as is g_before, so one object lives at a time: a nested one would
// overwrite the saved actions with Note.
volatile std::sig_atomic_t g_caught = 0;
std::array<struct sigaction, kSignals.size()> g_before{};

void Note(int signal) {
    // A later signal replaces an earlier one: SIGINT followed by SIGTERM ends as SIGTERM.
    g_caught = signal;
}

} // namespace

CaughtInterruptions::CaughtInterruptions() {
    // Cleared before the handlers go in, so a signal that arrives during the loop is kept.
    g_caught = 0;
    struct sigaction note {};
    note.sa_handler = Note;
    sigemptyset(&note.sa_mask);
    // No SA_RESTART: the signal cuts a wait short.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &note, &g_before[i]);
}

CaughtInterruptions::~CaughtInterruptions() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_before[i], nullptr);
}

bool CaughtInterruptions::caught() const {
    return g_caught != 0;
}

void CaughtInterruptions::wait(int fd, std::chrono::milliseconds timeout) const {
    if (caught())
        return;
    // With a negative fd, poll() watches nothing and merely sleeps until the timeout or a signal.
    pollfd watched{fd, POLLIN, 0};
    ::poll(&watched, fd >= 0 ? 1 : 0, static_cast<int>(timeout.count()));
}

void CaughtInterruptions::endAsAsked() {
    const int signal = g_caught;
    if (signal == 0)
        return;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    // A blocked signal would stay pending and raise() would return, leaving the process running.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

} // namespace zembrot
