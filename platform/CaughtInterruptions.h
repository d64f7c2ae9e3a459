// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace zembrot {

// While it lives, the signals that ask a program in the foreground to end
// (SIGINT from Ctrl+C, SIGTERM, SIGHUP) are caught and noted instead, so that
// the program can first end what it started: jobs in sessions of their own
// get no Ctrl+C from the terminal. endAsAsked() then ends the program by the
// signal that came, as whoever sent it expects (a shell loop stops on it).
// One at a time in a program.
class CaughtInterruptions final {
public:
    CaughtInterruptions();
    // Gives the signals back the handling they had.
    ~CaughtInterruptions();
    CaughtInterruptions(const CaughtInterruptions&) = delete;
    CaughtInterruptions& operator=(const CaughtInterruptions&) = delete;

    // Whether one of the signals came.
    bool caught() const;
    // Waits until fd is readable, one of the signals comes or the time is up.
    void wait(int fd, std::chrono::milliseconds timeout) const;
    // Ends the program by the signal that came, if one did; otherwise returns.
    void endAsAsked();
};

} // namespace zembrot
