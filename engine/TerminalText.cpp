// SPDX-License-Identifier: MIT
#include "engine/TerminalText.h"

#include <algorithm>
#include <array>

namespace zembrot {

namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned kMaxParameter = 9999;

// The bytes plain text stops at: C0 controls and DEL.
constexpr std::array<bool, 256> kStopsText = [] {
    std::array<bool, 256> table{};
    for (unsigned byte = 0; byte < 0x20; ++byte)
        table[byte] = true;
    table[0x7f] = true;
    return table;
}();

bool IsContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// The bytes of the UTF-8 character a byte starts; 1 for ASCII and for a
// byte that starts none.
std::size_t SequenceLength(unsigned char byte) {
    if (byte >= 0xc2 && byte <= 0xdf)
        return 2;
    if (byte >= 0xe0 && byte <= 0xef)
        return 3;
    if (byte >= 0xf0 && byte <= 0xf4)
        return 4;
    return 1;
}

// The length of the character at text[at]: its first byte and the
// continuation bytes after it, at most four in all.
std::size_t CharacterAt(std::string_view text, std::size_t at) {
    std::size_t length = 1;
    while (length < 4 && at + length < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[at + length])))
        ++length;
    return length;
}

std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !IsContinuation(static_cast<unsigned char>(c));
    }));
}

} // namespace

TerminalText::TerminalText(std::size_t maxLines, std::size_t maxLineBytes)
    : m_maxLines(maxLines)
    , m_maxLineBytes(std::max<std::size_t>(maxLineBytes, 4)) {}

std::string_view TerminalText::line(std::uint64_t number) const {
    if (number < droppedLines() || number >= m_ended)
        return {};
    return m_ring[static_cast<std::size_t>(number % m_maxLines)];
}

void TerminalText::feed(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (m_state != State::Text) {
            if (sequenceByte(static_cast<unsigned char>(bytes[at])))
                ++at;
            continue;
        }
        std::size_t end = at;
        while (end < bytes.size() && !kStopsText[static_cast<unsigned char>(bytes[end])])
            ++end;
        if (end > at) {
            putText(bytes.substr(at, end - at));
            at = end;
        }
        if (at < bytes.size())
            control(static_cast<unsigned char>(bytes[at++]));
    }
}

void TerminalText::control(unsigned char byte) {
    m_owed = 0;
    switch (byte) {
    case '\n':
    case '\v':
    case '\f':
        endLine();
        break;
    case '\r':
        m_cursor = 0;
        break;
    case '\b':
        if (m_cursor > 0) {
            --m_cursor;
            for (int back = 0; back < 3 && m_cursor > 0 &&
                               IsContinuation(static_cast<unsigned char>(m_line[m_cursor]));
                 ++back)
                --m_cursor;
        }
        break;
    case '\t':
        putText("\t");
        break;
    case kEscape:
        m_state = State::Escape;
        break;
    default:
        break; // a bell, a shift of character set, NUL, DEL: nothing to show
    }
}

bool TerminalText::sequenceByte(unsigned char byte) {
    // A control inside a sequence ends it and does what it does: an escape
    // starts a new one, a line end ends a string too, so that a stray ESC ]
    // can hide no more than one line.
    if (byte < 0x20 && !(m_state == State::String && byte == 0x07)) {
        m_state = State::Text;
        control(byte);
        return true;
    }
    switch (m_state) {
    case State::Escape:
        if (byte == '[') {
            m_state = State::Csi;
            m_parameter = 0;
            m_firstParameter = true;
            m_plainSequence = true;
        } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
            m_state = State::String;
        } else if (byte >= 0x20 && byte <= 0x2f) {
            m_state = State::EscapeIntermediate;
        } else {
            m_state = State::Text; // a final byte, or one no sequence has
            return byte <= 0x7e;
        }
        return true;
    case State::EscapeIntermediate:
        if (byte > 0x2f) {
            m_state = State::Text;
            return byte <= 0x7e;
        }
        return true;
    case State::Csi:
        if (byte >= '0' && byte <= '9') {
            if (m_firstParameter)
                m_parameter = std::min(m_parameter * 10 + (byte - unsigned{'0'}), kMaxParameter);
        } else if (byte == ';' || byte == ':') {
            m_firstParameter = false;
        } else if (byte >= 0x3c && byte <= 0x3f) {
            m_plainSequence = false; // a private one
        } else if (byte >= 0x20 && byte <= 0x2f) {
            m_plainSequence = false;
        } else if (byte >= 0x40 && byte <= 0x7e) {
            m_state = State::Text;
            if (m_plainSequence)
                controlSequence(byte);
        } else {
            m_state = State::Text; // not a sequence after all: the byte is text
            return false;
        }
        return true;
    case State::String:
        // Its other end, ESC backslash, is an escape of its own (above).
        if (byte == 0x07)
            m_state = State::Text;
        return true;
    case State::Text:
        break;
    }
    return false;
}

void TerminalText::controlSequence(unsigned char final) {
    const std::size_t count = std::max(m_parameter, 1u);
    switch (final) {
    case 'K': // erase in the line: after the cursor, before it, or all of it
        if (m_parameter == 0) {
            m_line.resize(m_cursor);
        } else {
            // The character under the cursor goes too.
            const std::size_t column = cursorColumn();
            if (m_parameter == 1 && m_cursor < m_line.size())
                m_line.replace(0, m_cursor + CharacterAt(m_line, m_cursor), column + 1, ' ');
            else
                m_line.assign(column, ' ');
            m_cursor = column;
        }
        break;
    case 'G': // to a column, counted from 1
    case '`':
        moveToColumn(count - 1);
        break;
    case 'C': // forward
        moveToColumn(cursorColumn() + count);
        break;
    case 'D': // back
        moveToColumn(cursorColumn() - std::min(cursorColumn(), count));
        break;
    default:
        break; // colours, other cursor moves, modes: nothing to show
    }
}

void TerminalText::putText(std::string_view text) {
    if (m_cursor == m_line.size())
        append(text);
    else
        overwrite(text);
}

void TerminalText::append(std::string_view text) {
    m_owed = 0;
    while (!text.empty()) {
        const std::size_t room = m_maxLineBytes - std::min(m_maxLineBytes, m_line.size());
        if (text.size() <= room) {
            m_line.append(text);
            break;
        }
        // A character is never cut: its continuation bytes stay on its line.
        std::size_t take = room;
        while (take < text.size() && take < room + 3 &&
               IsContinuation(static_cast<unsigned char>(text[take])))
            ++take;
        m_line.append(text.substr(0, take));
        text.remove_prefix(take);
        if (!text.empty())
            endLine();
    }
    m_cursor = m_line.size();
}

void TerminalText::overwrite(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (m_cursor == m_line.size()) {
            append(text.substr(at));
            return;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        // The rest of a character whose first byte came with the last read.
        if (m_owed > 0 && IsContinuation(byte)) {
            m_line.insert(m_cursor++, 1, static_cast<char>(byte));
            --m_owed;
            ++at;
            continue;
        }
        // One character written over one character.
        const std::size_t length = SequenceLength(byte);
        std::size_t have = 1;
        while (have < length && at + have < text.size() &&
               IsContinuation(static_cast<unsigned char>(text[at + have])))
            ++have;
        m_owed = at + have == text.size() ? length - have : 0;
        m_line.replace(m_cursor, CharacterAt(m_line, m_cursor), text.data() + at, have);
        m_cursor += have;
        at += have;
    }
}

void TerminalText::endLine() {
    if (m_maxLines == 0) {
        m_line.clear();
    } else if (m_ring.size() < m_maxLines) {
        m_ring.push_back(std::move(m_line));
        m_line = std::string();
    } else {
        // The oldest line's memory serves the next one.
        std::string& oldest = m_ring[static_cast<std::size_t>(m_ended % m_maxLines)];
        oldest.swap(m_line);
        m_line.clear();
    }
    ++m_ended;
    m_cursor = 0;
    m_owed = 0;
}

std::size_t TerminalText::cursorColumn() const {
    return Characters(std::string_view(m_line).substr(0, m_cursor));
}

void TerminalText::moveToColumn(std::size_t column) {
    m_cursor = 0;
    for (std::size_t passed = 0; passed < column; ++passed) {
        if (m_cursor == m_line.size()) {
            // Past the line's end a terminal shows blanks.
            m_line.append(std::min(column - passed, m_maxLineBytes), ' ');
            m_cursor = m_line.size();
            return;
        }
        m_cursor += CharacterAt(m_line, m_cursor);
    }
}

} // namespace zembrot
