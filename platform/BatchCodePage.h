// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// The bytes a batch file holds for a text of the program, as the system's
// shell reads them. On POSIX the bytes as they are: names are the file
// system's bytes, and the shell reads bytes. On Windows cmd.exe decodes each
// line of a batch in the console's OEM code page (GetOEMCP; 437 in the United
// States, 850 in much of Europe, 65001 where Windows' system-wide UTF-8 is on),
// whatever chcp said, so the UTF-8 text is written in that page: nothing when
// it is not UTF-8 or holds a character that has no exact form there, since a
// look-alike ("e" for "é") would name another file.
std::optional<std::string> InBatchCodePage(std::string_view text);

// The number of that code page, for messages; 0 on POSIX, which has none.
unsigned BatchCodePage();

} // namespace zembrot
