// SPDX-License-Identifier: MIT
#pragma once

#include "app/CommandLine.h"

#include <optional>
#include <string>

// The name zembrot-batch gives itself in its usage line and its version.
inline constexpr char kBatchProgramName[] = "zembrot-batch";

// Reads zembrot-batch's arguments argv[1] .. argv[argc - 1]: the options of
// the run without a window, read by a parser of our own as the window
// program's Qt parser reads them (app/OptionScanner.h), so that both give one
// command line the same answer. --output is needed; Qt's own options are
// unknown here. currentFolder is needed only when a name or path is relative.
CommandLine ParseBatchCommandLine(int argc, const char* const* argv,
                                  const std::optional<std::string>& currentFolder);
