// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrot {

// The encoding a script file was read in; a new script is UTF-8.
enum class ScriptEncoding { Utf8, Windows1252 };

// The largest script file that loads, in bytes as stored.
inline constexpr std::size_t kMaxScriptFileSize = 32758;

// A script as a run reads it: its bytes in the encoding its file was read in,
// lines separated by CR LF.
struct ScriptBytes {
    std::string bytes;
    ScriptEncoding encoding = ScriptEncoding::Utf8;
    // The file began with a UTF-8 byte-order mark: it is no part of the
    // script (a shell would take it for part of the first command), so it is
    // not among the bytes; a save writes it back.
    bool byteOrderMark = false;
};

// A script file's bytes as the editor takes them and hands them to a run: a
// zero byte ends the text; a UTF-8 byte-order mark at the start is dropped;
// UTF-8, or Windows-1252 when the bytes before the
// zero are not UTF-8; CR LF, a lone LF and a lone CR each end a line, and so
// do the Unicode line and paragraph separators of a UTF-8 file, as in the
// editor; every line break becomes CR LF.
ScriptBytes ScriptFromFileBytes(std::string_view fileBytes);

// The script's text as UTF-8, whichever encoding it was read in.
std::string ScriptAsUtf8(const ScriptBytes& script);

} // namespace zembrot
