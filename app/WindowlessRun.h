// SPDX-License-Identifier: MIT
#pragma once

struct CommandLine;

// Writes the batch the command line asks for without a window: exactly what
// Run Process writes in the Save mode for the same files and script. With
// --execute the batch then runs in the foreground, and with --jobs each
// file's block as a job. Errors go to standard error after "zembrot: ". No
// settings are read or written. Returns the program's exit status: 0, 1 after
// an error (125 with --execute), the batch's own, or with --jobs 0 or 123.
int RunWithoutWindow(const CommandLine& line);
