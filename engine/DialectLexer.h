// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ShellContext.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zembrot::detail {

// The lexer of one shell's quoting; ShellLexer picks the one of its path style.
class DialectLexer {
public:
    DialectLexer() = default;
    DialectLexer(const DialectLexer&) = delete;
    DialectLexer& operator=(const DialectLexer&) = delete;
    virtual ~DialectLexer() = default;

    virtual void feedScript(std::string_view bytes) = 0;
    virtual void feedValue() = 0;
    virtual SlotContext slot() const = 0;
    virtual std::optional<OpenConstruct> openAtEnd() const = 0;

    // The words of the commands fed so far.
    std::vector<ScriptWord> words() const {
        std::vector<ScriptWord> words = m_words;
        if (m_wordOpen)
            words.back().end = m_position;
        return words;
    }
    // The index of the word the point stands in, if it stands in one.
    std::optional<std::size_t> word() const {
        return m_wordOpen ? std::optional<std::size_t>(m_words.size() - 1) : std::nullopt;
    }

protected:
    // The lexer's own bookkeeping of the words: a word starts or ends at the
    // byte now read; each byte and value fed moves the position on by one.
    void wordStarts() {
        wordEnds();
        m_words.push_back({m_position, m_position});
        m_wordOpen = true;
    }
    void wordEnds() {
        if (m_wordOpen)
            m_words.back().end = m_position;
        m_wordOpen = false;
    }
    void moveOn() { ++m_position; }

private:
    std::vector<ScriptWord> m_words;
    bool m_wordOpen = false;
    std::size_t m_position = 0;
};

std::unique_ptr<DialectLexer> MakeShLexer();
std::unique_ptr<DialectLexer> MakeCmdLexer();

} // namespace zembrot::detail
