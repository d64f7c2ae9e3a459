// SPDX-License-Identifier: MIT
#pragma once

namespace zembrot {

// Where the window runs a batch that its mode runs: in the window's own
// "Batch Run" pane, or in a terminal window of the desktop's.
enum class RunIn { Window, Terminal };

// The most jobs a run of "Each File as a Job" starts at once: beyond a few
// per CPU more shells only contend, and each holds its output and a process.
inline constexpr int kMaxJobsAtOnce = 1024;

} // namespace zembrot
