// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace zembrot {

// The text of an error creating, writing or closing the batch file at path:
// the system's error number mapped onto the program's input/output error
// texts. The path is only used to tell a missing folder from a missing file.
std::string IoErrorText(int errnum, const std::string& path);

} // namespace zembrot
