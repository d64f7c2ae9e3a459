// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace zembrot::win32 {

// cmd.exe from the system folder: never from %ComSpec% or the PATH, which
// the environment or the batch's folder could supply. Empty when the system
// folder cannot be found.
std::wstring SystemInterpreter();

// The command line that runs a batch file with the interpreter: /d skips the
// AutoRun commands of the registry; /v:off starts without delayed expansion,
// whatever the registry says, as the escaping of names assumes (a batch turns
// it on with its own setlocal line); with /s cmd.exe strips only the outer
// pair of quotes, so a path holding blanks, "&", "(" or "%" stays one quoted
// word: "INTERPRETER" /d /v:off /s /c ""BATCH"".
std::wstring BatchCommandLine(std::wstring_view interpreter, std::wstring_view batchFile);

} // namespace zembrot::win32
