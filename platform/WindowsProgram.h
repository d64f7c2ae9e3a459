// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zembrot {

// What a program's main block needs on Windows alone.

// A Windows program's arguments as UTF-8, from wmain's UTF-16 ones (a plain
// main would get them in the ANSI code page, which loses every character it
// lacks). Nothing when one holds a UTF-16 unit without its pair, which no
// UTF-8 can carry. Windows only.
std::optional<std::vector<std::string>> Utf8Arguments(int argc, const wchar_t* const* argv);

// Puts standard output in binary mode: the C runtime's text mode would write
// each LF of a batch's output as CR LF, and so its CR LF as CR CR LF.
void BinaryStandardOutput();

} // namespace zembrot
