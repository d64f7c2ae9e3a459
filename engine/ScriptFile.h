// SPDX-License-Identifier: MIT
#pragma once

#include "core/ScriptBytes.h"

#include <string>

namespace zembrot {

// Reads a script file as "Open Batch Script" loads it (ScriptFromFileBytes).
// Anything but a regular file is refused without waiting on it. Throws Error
// "Text greater than 32K" for a file of more than kMaxScriptFileSize bytes,
// and "Cannot open file <name>" when it cannot be read.
ScriptBytes ReadScriptFile(const std::string& fileName);

} // namespace zembrot
