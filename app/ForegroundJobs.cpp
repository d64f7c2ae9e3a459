// SPDX-License-Identifier: MIT
#include "app/ForegroundJobs.h"

#include "app/CommandLine.h"
#include "platform/BatchJobs.h"
#include "platform/CaughtInterruptions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {

// How often the run is looked at when nothing wakes it (Stop's SIGKILL is
// sent from a poll).
constexpr std::chrono::milliseconds kPollTimer{100};

void Write(std::FILE* to, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), to);
}

// The name of the run's file, as the list gives it.
std::string NameOf(zembrot::NameReader& names, std::size_t file) {
    // A copy, which no longer depends on what the reader holds.
    return std::string(names.names(file, 1).front());
}

// What a job printed, as it comes, whole: the jobs' outputs never mix.
void PrintOutput(const zembrot::JobResult& result, zembrot::NameReader& names) {
    // Told on standard error, so that standard output carries nothing but the job's own bytes.
    if (result.droppedOutput > 0)
        PrintCommandLineError(NameOf(names, result.file) + ": the first " +
                              std::to_string(result.droppedOutput) +
                              " bytes of its output were not kept");
    Write(stdout, result.output);
    // Flushed for each job, so its output is out before the next one's messages and before a
    // signal can end the program.
    std::fflush(stdout);
}

void PrintFailures(std::vector<zembrot::JobResult> failed, const zembrot::JobCounts& counts,
                   zembrot::NameReader& names) {
    // Jobs that never ran count too: a stopped run without failures still gets its summary.
    if (failed.empty() && counts.waiting == 0)
        return;
    // With 20 files, 3 failed and 5 waiting, this reads "3 of 20 files failed, 5 not run".
    std::string summary =
        std::to_string(counts.failed) + " of " + std::to_string(counts.total) + " files failed";
    if (counts.waiting > 0)
        summary += ", " + std::to_string(counts.waiting) + " not run";
    PrintCommandLineError(summary);
    // Jobs end in any order, so the failures are put back into the list's order by their file
    // index.
    std::sort(
        failed.begin(), failed.end(),
        [](const zembrot::JobResult& a, const zembrot::JobResult& b) { return a.file < b.file; });
    for (const zembrot::JobResult& result : failed)
        PrintCommandLineError(NameOf(names, result.file) + ": " +
                              zembrot::StatusText(result.status));
}

} // namespace

int RunJobsInForeground(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
                        std::size_t parallel, const zembrot::NameSource& names) {
    // Set up before the first job starts, so that an interruption during the start is already
    // caught.
    zembrot::CaughtInterruptions interruptions;
    const std::unique_ptr<zembrot::NameReader> reader = names.reader();
    const std::unique_ptr<zembrot::BatchJobs> jobs =
        zembrot::StartBatchJobs(batchFile, std::move(blockEnds), {.parallel = parallel});
    std::vector<zembrot::JobResult> failed;
    zembrot::JobCounts counts;
    for (;;) {
        // Returns at an event of the jobs or after 100 ms at the latest. Once an interruption is
        // caught, each further pass calls stop again before it polls, and the loop still goes on
        // until the jobs report that they have finished, so the output of those that ended is
        // printed.
        interruptions.wait(jobs->eventFd(), kPollTimer);
        if (interruptions.caught())
            jobs->stop();
        zembrot::JobsActivity activity = jobs->poll();
        for (zembrot::JobResult& result : activity.ended) {
            PrintOutput(result, *reader);
            if (!result.status.succeeded()) {
                // Already printed; dropping it keeps many failed jobs from holding their outputs
                // until the end.
                result.output.clear();
                failed.push_back(std::move(result));
            }
        }
        counts = activity.counts;
        if (activity.finished)
            break;
    }
    PrintFailures(std::move(failed), counts, *reader);
    std::fflush(stderr);
    // After an interruption this ends the program by the signal, so the summary has to be printed
    // and flushed before it.
    interruptions.endAsAsked();
    return counts.failed == 0 && counts.waiting == 0 ? kAllJobsSucceeded : kSomeJobsFailed;
}
