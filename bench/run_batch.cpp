// SPDX-License-Identifier: MIT
// Runs a batch as the run pane does, without a window, to time it or to see
// what the run reports:
//   run_batch [--quiet] BATCH
//       the batch under a terminal of its own; prints what the pane's view
//       shows, then the end line (--quiet: nothing; the exit status tells)
//   run_batch [--quiet] [--jobs N] NAMES SCRIPT BATCH
//       writes BATCH for the names (one a line) and the script first, then
//       runs it under its terminal with "read up to file k of N" on standard
//       error, or with --jobs each file's block as a job, N at a time, and
//       prints the counts and every failed file with its status and output
// It waits as the pane does: on the run's descriptor, or for its 100 ms
// timer. Ctrl+C is Stop. Exits with the batch's status as a shell reports it.
#include "core/Error.h"
#include "engine/BatchWriter.h"
#include "engine/FileBlocks.h"
#include "engine/NamesInMemory.h"
#include "engine/TerminalText.h"
#include "platform/BatchJobs.h"
#include "platform/BatchProcess.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

void WaitOn(int fd) {
    pollfd watched{fd, POLLIN, 0};
    ::poll(&watched, fd >= 0 ? 1 : 0, 100);
}

double Seconds(std::chrono::nanoseconds elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

// What the pane's view shows: each line once it has ended.
class ShownLines final {
public:
    explicit ShownLines(bool quiet)
        : m_quiet(quiet) {}
    void feed(std::string_view output) {
        m_text.feed(output);
        if (m_quiet)
            return;
        for (m_shown = std::max(m_shown, m_text.droppedLines()); m_shown < m_text.endedLines();
             ++m_shown) {
            const std::string_view line = m_text.line(m_shown);
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
        }
    }
    void finish() {
        if (!m_quiet && !m_text.currentLine().empty())
            std::cout << m_text.currentLine() << '\n';
        std::cout.flush();
        std::fflush(stdout);
        if (!m_quiet && m_text.droppedLines() > 0)
            std::cerr << m_text.droppedLines() << " lines dropped from the pane\n";
    }

private:
    zembrot::TerminalText m_text;
    std::uint64_t m_shown = 0;
    bool m_quiet;
};

int RunUnderTerminal(const std::string& batch, const std::vector<std::uint64_t>& ends, bool quiet) {
    const std::unique_ptr<zembrot::BatchProcess> process = zembrot::StartBatchProcess(batch);
    ShownLines shown(quiet);
    bool watching = true;
    Clock::time_point nextProgress = Clock::now();
    for (;;) {
        WaitOn(watching ? process->outputFd() : -1);
        if (g_interrupted)
            process->stop();
        const zembrot::BatchActivity activity = process->poll();
        shown.feed(activity.output);
        watching = !activity.terminalClosed;
        if (!quiet && !ends.empty() && Clock::now() >= nextProgress) {
            nextProgress = Clock::now() + std::chrono::milliseconds(500);
            if (const std::optional<std::uint64_t> position = process->readPosition())
                std::cerr << "read up to file " << zembrot::FilesReadUpTo(ends, *position) << " of "
                          << ends.size();
            else
                std::cerr << "(busy)";
            std::cerr << ", " << Seconds(process->elapsed()) << " s\n";
        }
        if (const std::optional<zembrot::BatchEnd>& end = activity.end) {
            shown.finish();
            if (quiet)
                return end->status.shellStatus();
            if (end->stopped)
                std::cerr << "Batch stopped after " << Seconds(end->elapsed) << " s\n";
            else
                std::cerr << "Batch finished with " << zembrot::StatusText(end->status) << " after "
                          << Seconds(end->elapsed) << " s\n";
            return end->status.shellStatus();
        }
    }
}

int RunAsJobs(const std::string& batch, std::vector<std::uint64_t> ends, std::size_t parallel,
              const std::vector<std::string>& names, bool quiet) {
    const std::unique_ptr<zembrot::BatchJobs> jobs =
        zembrot::StartBatchJobs(batch, std::move(ends), {.parallel = parallel});
    std::vector<zembrot::JobResult> failed;
    zembrot::JobCounts counts;
    for (;;) {
        WaitOn(jobs->eventFd());
        if (g_interrupted)
            jobs->stop();
        zembrot::JobsActivity activity = jobs->poll();
        for (zembrot::JobResult& result : activity.ended) {
            if (!result.status.succeeded())
                failed.push_back(std::move(result));
        }
        counts = activity.counts;
        if (activity.finished)
            break;
    }
    std::cerr << counts.succeeded << " of " << counts.total << " files done, " << counts.failed
              << " failed";
    if (counts.waiting > 0)
        std::cerr << ", " << counts.waiting << " not run";
    std::cerr << " after " << Seconds(jobs->elapsed()) << " s\n";
    for (const zembrot::JobResult& result : failed) {
        std::cerr << names[result.file] << ": " << zembrot::StatusText(result.status) << '\n';
        if (!quiet && !result.output.empty())
            std::cerr << "    " << result.output;
    }
    return failed.empty() && counts.waiting == 0 ? 0 : 123;
}

int Usage() {
    std::cerr << "usage: run_batch [--quiet] BATCH\n"
                 "       run_batch [--quiet] [--jobs N] NAMES SCRIPT BATCH\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    bool quiet = false;
    std::size_t jobs = 0;
    while (!args.empty() && args.front().starts_with("--")) {
        if (args.front() == "--quiet") {
            quiet = true;
            args.erase(args.begin());
        } else if (args.front() == "--jobs" && args.size() > 1) {
            jobs = std::strtoull(std::string(args[1]).c_str(), nullptr, 10);
            args.erase(args.begin(), args.begin() + 2);
        } else {
            return Usage();
        }
    }
    if (args.size() != 1 && args.size() != 3)
        return Usage();
    if (args.size() == 1 && jobs > 0)
        return Usage();
    std::signal(SIGINT, OnInterrupt);
    std::cerr << std::fixed << std::setprecision(1);

    try {
        const std::string batch(args.back());
        if (args.size() == 1)
            return RunUnderTerminal(batch, {}, quiet);
        std::string list;
        std::string script;
        const auto max = std::numeric_limits<std::size_t>::max();
        if (zembrot::ReadRegularFile(std::string(args[0]), list, max) != 0 ||
            zembrot::ReadRegularFile(std::string(args[1]), script, max) != 0) {
            std::cerr << "run_batch: cannot read the names or the script\n";
            return 1;
        }
        std::vector<std::string> names;
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t end = std::min(list.find('\n', at), list.size());
            if (end > at)
                names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        const zembrot::NamesInMemory source(names);
        zembrot::WriteBatchFile(batch, script, names.size(), source, zembrot::PathStyle::Posix);
        const zembrot::ScriptTemplate compiled(script, zembrot::PathStyle::Posix);
        std::vector<std::uint64_t> ends = zembrot::FileBlockEnds(compiled, names.size(), source);
        if (jobs > 0)
            return RunAsJobs(batch, std::move(ends), jobs, names, quiet);
        return RunUnderTerminal(batch, ends, quiet);
    } catch (const zembrot::Error& error) {
        std::cerr << "run_batch: " << error.what() << '\n';
        return 125;
    }
}
