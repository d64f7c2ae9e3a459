// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ProcessStatus.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// How long Stop waits after SIGTERM before it sends SIGKILL.
inline constexpr std::chrono::seconds kStopGrace{3};

// How a batch run ended.
struct BatchEnd {
    ProcessStatus status;               // of the shell that ran the batch
    bool stopped = false;               // Stop was asked before it ended
    std::chrono::nanoseconds elapsed{}; // from the start to the end
};

// What one poll() found.
struct BatchActivity {
    std::string output; // the terminal's bytes since the last poll, as they came
    // No process holds the terminal now: stop watching outputFd(), which
    // would stay readable, and watch it again when a poll says otherwise (a
    // command may open the terminal again; the timer's polls still read it).
    bool terminalClosed = false;
    std::optional<BatchEnd> end; // set by exactly one poll(), the last that does anything
};

struct BatchProcessOptions {
    std::string interpreter = "/bin/sh"; // the shell that runs the batch
    unsigned short columns = 80;         // the terminal's size, as commands see it
    unsigned short rows = 24;
};

// A batch file run by the shell under a terminal of its own (a pseudo-
// terminal, TERM=dumb, Ctrl+S and Ctrl+Z without effect), in the batch file's
// folder, as the leader of a session and process group of its own. Nothing
// blocks: the owner watches outputFd() for reading (a QSocketNotifier), calls
// poll() when it is readable and also on a timer of about 100 ms (that timer
// sends Stop's SIGKILL and sees a batch end whose terminal is still held by a
// command it left running), and stops once a poll() gives the end.
class BatchProcess {
public:
    virtual ~BatchProcess() = default;

    // The descriptor to watch for reading; -1 once the run has ended.
    virtual int outputFd() const = 0;
    // Reads what the batch printed (a bounded amount per call), sends keys
    // still waiting, sends SIGKILL when Stop's time is up, and reports the end.
    virtual BatchActivity poll() = 0;

    // Types keys into the terminal: the bytes a terminal sends (Enter is
    // "\r", Backspace "\x7f", Ctrl+C "\x03", Ctrl+D "\x04" for the end of
    // input). Keys the batch does not take yet wait, up to 64 KiB.
    virtual void sendKeys(std::string_view keys) = 0;
    // Tells the batch's commands the terminal's new size (SIGWINCH).
    virtual void resize(unsigned short columns, unsigned short rows) = 0;

    // Ends the batch: SIGTERM (and SIGCONT) to its whole process group, and
    // SIGKILL kStopGrace later to whatever of the group is left. Asking again
    // changes nothing; asking after the end does nothing.
    virtual void stop() = 0;

    // How many bytes of the batch file the shell has read so far, never less
    // than a reading before: the shell reads ahead of the command it runs
    // (dash by 8 KiB). Nothing where it cannot be known (not Linux, the
    // shell replaced by another program, the run ended).
    virtual std::optional<std::uint64_t> readPosition() = 0;

    // The time since the start; at the end, the run's whole time.
    virtual std::chrono::nanoseconds elapsed() const = 0;
};

// Starts `interpreter batchFile`, the shell reading the batch file itself,
// named from its folder. Throws Error "Unable to run <batchFile>" when the
// batch, its folder or the shell cannot be opened or started.
// Destroying a process that has not ended kills its group at once (call
// stop() and wait for the end to give it its grace).
std::unique_ptr<BatchProcess> StartBatchProcess(const std::string& batchFile,
                                                const BatchProcessOptions& options = {});

} // namespace zembrot
