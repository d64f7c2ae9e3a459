#pragma once

struct CommandLine;

// Writes the batch the command line asks for without a window: exactly what
// Run Process writes in the Save mode for the same files and script. With
// --execute the batch then runs in the foreground. Errors go to standard
// error after "zembrot: ". No settings are read or written. Returns the
// program's exit status: 0, 1 after an error, or the batch's own.
int RunWithoutWindow(const CommandLine& line);
