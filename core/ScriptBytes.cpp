// SPDX-License-Identifier: MIT
#include "core/ScriptBytes.h"

#include "core/Windows1252.h"

namespace zembrot {

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR in UTF-8.
bool IsUnicodeLineBreak(std::string_view text) {
    return text.size() >= 3 && text[0] == '\xE2' && text[1] == '\x80' &&
           (text[2] == '\xA8' || text[2] == '\xA9');
}

} // namespace

ScriptBytes ScriptFromFileBytes(std::string_view fileBytes) {
    // Cut before the encoding is judged, so bytes after the zero cannot make a UTF-8 script count
    // as Windows-1252.
    if (const std::size_t zero = fileBytes.find('\0'); zero != std::string_view::npos)
        fileBytes = fileBytes.substr(0, zero);
    ScriptBytes script;
    script.byteOrderMark = fileBytes.starts_with(kByteOrderMark);
    if (script.byteOrderMark)
        fileBytes.remove_prefix(kByteOrderMark.size());
    script.encoding = IsUtf8(fileBytes) ? ScriptEncoding::Utf8 : ScriptEncoding::Windows1252;
    const bool utf8 = script.encoding == ScriptEncoding::Utf8;
    std::string& out = script.bytes;
    // A lone CR or LF grows by one byte, so the extra sixteenth suffices while lines average
    // sixteen bytes or more; beyond that the string reallocates.
    out.reserve(fileBytes.size() + fileBytes.size() / 16);
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        const char c = fileBytes[i];
        if (c == '\r' || c == '\n') {
            // Taking the pair as one break makes "a\r\n\nb" two breaks, not three.
            if (c == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (utf8 && IsUnicodeLineBreak(fileBytes.substr(i))) {
            // The loop's own step passes the third byte. In Windows-1252 these three bytes are
            // ordinary characters, hence the utf8 test.
            i += 2;
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return script;
}

std::string ScriptAsUtf8(const ScriptBytes& script) {
    // A dropped byte-order mark is not put back in either case.
    if (script.encoding == ScriptEncoding::Windows1252)
        return Windows1252ToUtf8(script.bytes);
    return script.bytes;
}

} // namespace zembrot
