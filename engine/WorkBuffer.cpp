/*
 * Keeps a text and one selected byte range within it; lines are not stored but found by scanning
 * for CR LF from the start on each call.
 */
#include "engine/WorkBuffer.h"

#include <algorithm>

namespace zembrot {

namespace {
constexpr std::string_view kLineBreak = "\r\n";
}

void WorkBuffer::setText(std::string_view text) {
    m_text.assign(text);
    m_selStart = 0;
    m_selLength = 0;
}

void WorkBuffer::setSelectionStart(std::size_t start) {
    m_selStart = std::min(start, m_text.size());
    m_selLength = 0;
}

void WorkBuffer::setSelectionLength(std::size_t length) {
    // The start never exceeds the text's size, so this subtraction cannot wrap.
    m_selLength = std::min(length, m_text.size() - m_selStart);
}

void WorkBuffer::replaceSelection(std::string_view replacement) {
    m_text.replace(m_selStart, m_selLength, replacement);
    m_selStart += replacement.size();
    m_selLength = 0;
}

std::size_t WorkBuffer::lineCount() const {
    std::size_t count = 0;
    std::size_t from = 0;
    for (std::size_t at; (at = m_text.find(kLineBreak, from)) != std::string::npos;
         from = at + kLineBreak.size())
        ++count;
    // "a" CR LF "b" leaves from at 3 of 4 bytes and gives 2; without the "b" it gives 1.
    return from < m_text.size() ? count + 1 : count;
}

std::string_view WorkBuffer::line(std::size_t j) const {
    const std::string_view text = m_text;
    std::size_t from = 0;
    for (; j > 0; --j) {
        const std::size_t at = text.find(kLineBreak, from);
        if (at == std::string_view::npos)
            return {};
        from = at + kLineBreak.size();
    }
    // On a last line without CR LF, find returns npos and substr clips the count to the text's
    // end.
    return text.substr(from, text.find(kLineBreak, from) - from);
}

} // namespace zembrot
