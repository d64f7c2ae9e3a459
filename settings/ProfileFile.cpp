// SPDX-License-Identifier: MIT
#include "settings/ProfileFile.h"

#include "core/Ascii.h"
#include "core/PathStyle.h"

#include <cstddef>

namespace zembrot {
namespace {

// The line end of a new file: LF, as POSIX text files end their lines, or
// CR LF on Windows.
constexpr std::string_view kNativeLineEnd = kNativePathStyle == PathStyle::Dos ? "\r\n" : "\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Unquote(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its
// line end ("\r\n", "\n", "\r", or nothing for a last line without one).
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
};

enum class LineKind { Blank, Comment, Section, Setting, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;      // the section name or the key
    std::size_t valueBegin = 0; // offset in the file of a setting's raw value
    std::string_view rawValue;  // a setting's value, trimmed of blanks only
};

// A UTF-8 byte-order mark, which some editors put at the start of a file. It
// is no part of the first line, and it stays in the file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t FirstLineBegin(std::string_view bytes) {
    return bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// Walks the file line by line; each step costs the length of its line, so a
// whole walk is linear in the file's size. CR LF, LF and a CR alone each end a
// line, as the system's profile functions take them.
class LineReader final {
public:
    explicit LineReader(std::string_view bytes)
        : m_bytes(bytes)
        , m_pos(FirstLineBegin(bytes)) {}

    bool next(Line& line) {
        if (m_pos >= m_bytes.size())
            return false;
        line.begin = m_pos;
        const std::size_t lineEnd = m_bytes.find_first_of("\r\n", m_pos);
        if (lineEnd == std::string_view::npos) {
            line.contentEnd = line.end = m_bytes.size();
        } else {
            line.contentEnd = lineEnd;
            const bool crLf = m_bytes[lineEnd] == '\r' && lineEnd + 1 < m_bytes.size() &&
                              m_bytes[lineEnd + 1] == '\n';
            line.end = lineEnd + (crLf ? 2 : 1);
        }
        m_pos = line.end;
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

ParsedLine Parse(std::string_view bytes, const Line& line) {
    ParsedLine parsed;
    const std::string_view content = bytes.substr(line.begin, line.contentEnd - line.begin);
    const std::string_view text = Trim(content);
    if (text.empty()) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    if (text.front() == ';' || text.front() == '#') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos) {
            parsed.kind = LineKind::Section;
            parsed.name = Trim(text.substr(1, close - 1));
        }
        return parsed;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return parsed;
    const std::string_view key = Trim(content.substr(0, equals));
    if (key.empty())
        return parsed;
    parsed.kind = LineKind::Setting;
    parsed.name = key;
    std::size_t valueBegin = equals + 1;
    while (valueBegin < content.size() && IsBlank(content[valueBegin]))
        ++valueBegin;
    parsed.valueBegin = line.begin + valueBegin;
    parsed.rawValue = Trim(content.substr(valueBegin));
    return parsed;
}

// Where a key stands in the file, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;               // the key's line, when found
    std::size_t valueBegin = 0; // the start of its value, when found
    std::string_view rawValue;
    Line lastContent; // the section's last line that is not blank or a comment
};

KeyPlace Find(std::string_view bytes, std::string_view section, std::string_view key) {
    KeyPlace place;
    LineReader reader(bytes);
    Line line;
    bool inSection = false;
    while (reader.next(line)) {
        const ParsedLine parsed = Parse(bytes, line);
        if (parsed.kind == LineKind::Section) {
            // Only the first section of a name counts.
            if (inSection)
                break;
            if (!place.sectionFound && EqualIgnoringAsciiCase(parsed.name, section)) {
                place.sectionFound = true;
                inSection = true;
                place.lastContent = line;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (parsed.kind == LineKind::Setting && EqualIgnoringAsciiCase(parsed.name, key)) {
            place.keyFound = true;
            place.keyLine = line;
            place.valueBegin = parsed.valueBegin;
            place.rawValue = parsed.rawValue;
            return place;
        }
        if (parsed.kind != LineKind::Blank && parsed.kind != LineKind::Comment)
            place.lastContent = line;
    }
    return place;
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty())
        return false;
    if (IsBlank(value.front()) || IsBlank(value.back()))
        return true;
    return Unquote(value).size() != value.size();
}

// The line end of a blank line added at the end of the file. Right after a CR
// that ends the last line, an LF alone would join that CR into one line end,
// and the blank line would be lost.
std::string_view BlankLineEnd(std::string_view before, std::string_view eol) {
    return (before.ends_with('\r') && eol.starts_with('\n')) ? std::string_view("\r\n") : eol;
}

} // namespace

std::optional<std::string> ProfileFile::value(std::string_view section,
                                              std::string_view key) const {
    const KeyPlace place = Find(m_bytes, section, key);
    if (!place.keyFound)
        return std::nullopt;
    return std::string(Unquote(place.rawValue));
}

std::string ProfileFile::getString(std::string_view section, std::string_view key,
                                   const std::string& defaultValue) const {
    return value(section, key).value_or(defaultValue);
}

std::string_view ProfileFile::lineEnd() const {
    LineReader reader(m_bytes);
    Line first;
    if (!reader.next(first) || first.end == first.contentEnd)
        return kNativeLineEnd;
    return std::string_view(m_bytes).substr(first.contentEnd, first.end - first.contentEnd);
}

namespace {

// A value as its line holds it. A value that the reader would change
// (surrounding blanks or quotes) is put in quotes; a line break in a value
// would end its line and could plant other keys, so such a value is empty.
std::string StoredValue(std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return {};
    if (!NeedsQuotes(value))
        return std::string(value);
    std::string stored;
    stored.reserve(value.size() + 2);
    stored += '"';
    stored += value;
    stored += '"';
    return stored;
}

std::string SettingLine(std::string_view key, std::string_view stored, std::string_view eol) {
    std::string line;
    line.append(key).append("=").append(stored).append(eol);
    return line;
}

// The line break and blank line that go before a new section at the end of
// the file: the last line gets its line end, and one blank line stands before
// the section unless the file ends in one already.
std::string BeforeNewSection(std::string_view bytes, std::string_view eol) {
    LineReader reader(bytes);
    Line line;
    Line last;
    bool any = false;
    while (reader.next(line)) {
        last = line;
        any = true;
    }
    std::string added;
    if (!any)
        return added;
    if (last.end == last.contentEnd)
        added += eol;
    if (!Trim(bytes.substr(last.begin, last.contentEnd - last.begin)).empty())
        added += BlankLineEnd(added.empty() ? bytes : std::string_view(added), eol);
    return added;
}

} // namespace

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string stored = StoredValue(value);
    const std::string_view eol = lineEnd();
    const KeyPlace place = Find(m_bytes, section, key);
    if (place.keyFound) {
        // Keep the key as spelt and the spacing up to the value, and the line end.
        m_bytes.replace(place.valueBegin, place.keyLine.contentEnd - place.valueBegin, stored);
        return;
    }
    if (place.sectionFound) {
        // After the section's last setting; the file's last line may have had no line end.
        const Line& after = place.lastContent;
        std::string added;
        if (after.end == after.contentEnd)
            added += eol;
        added += SettingLine(key, stored, eol);
        // Before an LF, a CR that ends the new line would join it into one
        // line end and take a blank line that follows away.
        if (added.ends_with('\r') && after.end < m_bytes.size() && m_bytes[after.end] == '\n')
            added += '\n';
        m_bytes.insert(after.end, added);
        return;
    }
    std::string added = BeforeNewSection(m_bytes, eol);
    added.append("[").append(section).append("]").append(eol);
    added += SettingLine(key, stored, eol);
    m_bytes += added;
}

} // namespace zembrot
