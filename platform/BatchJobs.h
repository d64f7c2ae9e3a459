// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ProcessStatus.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zembrot {

// One file's job, once it has ended.
struct JobResult {
    std::size_t file = 0; // its place in the run's list, from 0
    ProcessStatus status;
    // What it wrote to its standard output and error, in order; at most
    // BatchJobsOptions::maxOutput bytes, the last ones.
    std::string output;
    std::uint64_t droppedOutput = 0; // bytes written before those kept
    std::chrono::nanoseconds elapsed{};
};

// The run's counts; exact at every moment.
struct JobCounts {
    std::size_t total = 0;
    std::size_t succeeded = 0; // ended with exit status 0
    std::size_t failed = 0;    // ended otherwise, or could not be started
    std::size_t running = 0;
    std::size_t waiting = 0; // not started yet (after Stop they never start)
};

// What one poll() found.
struct JobsActivity {
    std::vector<JobResult> ended; // the jobs that ended since the last poll, in that order
    JobCounts counts;
    bool finished = false; // no job runs and none will start; set by every poll from then on
};

struct BatchJobsOptions {
    std::size_t parallel = 1; // jobs at once, at least 1
    std::string interpreter = "/bin/sh";
    std::size_t maxOutput = std::size_t{1} << 20;
};

// Runs each file's block of a batch file as a job of its own: its bytes,
// exactly as they stand in the batch file, are read by a shell of their own
// (`interpreter /dev/fd/3`, from an unnamed file: a block may be larger than
// a command line can be), in the batch file's folder, with standard input
// /dev/null and its output kept apart from the other jobs'. Each job leads a
// session of its own, without a terminal. The jobs start in the list's order,
// `parallel` at a time; blocks share no shell state.
//
// Nothing blocks: the owner watches eventFd() for reading and calls poll()
// when it is readable and on a timer of about 100 ms, until a poll says the
// run is finished.
class BatchJobs {
public:
    virtual ~BatchJobs() = default;

    // Readable when a job has printed or ended; -1 where there is no such
    // descriptor (then the timer alone drives the run).
    virtual int eventFd() const = 0;
    // Collects output and ended jobs, starts the next ones, sends Stop's
    // SIGKILL when its time is up. Takes a few milliseconds at most.
    virtual JobsActivity poll() = 0;
    // Starts no more jobs and ends the running ones as BatchProcess::stop()
    // ends a batch: SIGTERM to each job's group, SIGKILL kStopGrace later.
    virtual void stop() = 0;
    virtual bool stopped() const = 0;
    virtual JobCounts counts() const = 0;
    // The time since the start; once finished, the run's whole time.
    virtual std::chrono::nanoseconds elapsed() const = 0;
};

// Starts the first jobs of a batch file whose files' blocks end at
// blockEnds (sorted offsets, one per file; the last is the file's size).
// Throws Error "Unable to run <batchFile>" when the batch is not a regular
// file of that size, its folder cannot be opened, or the first job cannot be
// started. Destroying a run that has not finished kills its jobs at once.
std::unique_ptr<BatchJobs> StartBatchJobs(const std::string& batchFile,
                                          std::vector<std::uint64_t> blockEnds,
                                          const BatchJobsOptions& options = {});

} // namespace zembrot
