// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

// What a read-only view of a terminal shows, made from the bytes a batch
// writes to it: colour and other control sequences removed, a line rewritten
// after "\r" (a progress line) or a backspace overwritten in place, CR LF one
// line end. Bytes stay bytes: the view decodes them, and a character or a
// control sequence split between two reads comes out whole. Only the last
// maxLines ended lines are kept; a line longer than maxLineBytes goes on in
// the next one, as a terminal wraps it.
//
// The view takes what is new by number: lines are numbered from 0 in the
// order they ended, and the kept ones are droppedLines() .. endedLines() - 1.
class TerminalText final {
public:
    static constexpr std::size_t kDefaultMaxLines = 10000;
    static constexpr std::size_t kDefaultMaxLineBytes = 4096;

    explicit TerminalText(std::size_t maxLines = kDefaultMaxLines,
                          std::size_t maxLineBytes = kDefaultMaxLineBytes);

    // Takes the next bytes read from the terminal.
    void feed(std::string_view bytes);

    std::uint64_t endedLines() const { return m_ended; }
    // Lines that ended and are no longer kept.
    std::uint64_t droppedLines() const { return m_ended - m_ring.size(); }
    // A kept line, without its line end: number from droppedLines() to endedLines() - 1.
    std::string_view line(std::uint64_t number) const;
    // The line being written now, as it stands; it may still be rewritten.
    std::string_view currentLine() const { return m_line; }

private:
    enum class State : unsigned char {
        Text,
        Escape,             // after ESC
        EscapeIntermediate, // ESC and bytes 0x20 … 0x2f
        Csi,                // ESC [ and its parameters
        String,             // ESC ] (and ESC P, X, ^, _) up to BEL or ESC backslash
    };

    // Returns whether the byte was used (a sequence cut short leaves it to Text).
    bool sequenceByte(unsigned char byte);
    void control(unsigned char byte);
    void controlSequence(unsigned char final);
    void putText(std::string_view text);
    void append(std::string_view text);
    void overwrite(std::string_view text);
    void endLine();
    std::size_t cursorColumn() const;
    void moveToColumn(std::size_t column);

    std::size_t m_maxLines;
    std::size_t m_maxLineBytes;
    std::vector<std::string> m_ring; // line n in slot n % m_maxLines
    std::uint64_t m_ended = 0;
    std::string m_line;
    std::size_t m_cursor = 0; // a byte offset into m_line, where a character starts
    std::size_t m_owed = 0;   // continuation bytes a character written over still has to come
    State m_state = State::Text;
    unsigned m_parameter = 0; // the first one of a control sequence
    bool m_firstParameter = true;
    bool m_plainSequence = true; // no private marker or intermediate byte
};

} // namespace zembrot
