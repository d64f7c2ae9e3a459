// SPDX-License-Identifier: MIT
#pragma once

#include "engine/NameSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The status of a run of jobs in which every job succeeded, and of one in
// which some failed or never ran, as xargs gives them.
inline constexpr int kAllJobsSucceeded = 0;
inline constexpr int kSomeJobsFailed = 123;

// Runs each file's block of the batch as a job of its own, `parallel` at
// once, and waits for them: each job's output goes to standard output once
// it has ended, whole, and the files that failed, in the list's order and
// each with its status, to standard error after a count ("zembrot: 3 of 20
// files failed"). Ctrl+C (or SIGTERM, SIGHUP) stops the jobs, which have
// sessions of their own, and then ends the program by that signal. Returns
// kAllJobsSucceeded or kSomeJobsFailed; throws Error when the jobs cannot be
// started. names are the run's, counted.
int RunJobsInForeground(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
                        std::size_t parallel, const zembrot::NameSource& names);
