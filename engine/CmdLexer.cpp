// SPDX-License-Identifier: MIT
// The quoting of cmd.exe as it reads a batch file, line by line: double
// quotes (which end with their line), "^", rem and ":" lines, set's name and
// value, an echo's text, ( ... ) blocks, for loops and their bodies, and whether a
// "setlocal EnableDelayedExpansion" line made "!" expand.
#include "engine/DialectLexer.h"
#include "engine/ShellWords.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zembrot::detail {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(),
                                                     [](char a, char b) { return Lower(a) == b; });
}

// The bytes that end a word as cmd splits a command line.
bool EndsWord(char c) {
    return c == ' ' || c == '\t' || c == '&' || c == '|' || c == '(' || c == ')' || c == '<' ||
           c == '>' || c == ',' || c == ';' || c == '=';
}

class CmdLexer final : public DialectLexer {
public:
    void feedScript(std::string_view bytes) override {
        for (const char c : bytes) {
            const bool inWord = inCommandWord();
            step(c);
            if (c == '\n')
                ++m_line;
            followWord(inWord);
        }
    }

    void feedValue() override {
        const bool inWord = inCommandWord();
        m_caret = false;
        // The script's text on both sides of a value never makes one word.
        m_lineWordSpoilt = true;
        startWord(false);
        m_lineStart = false;
        for (Loop& loop : m_loops)
            loop.awaitingBlock = false;
        followWord(inWord);
    }

    SlotContext slot() const override;
    std::optional<OpenConstruct> openAtEnd() const override;

private:
    enum class SetState { None, Name, Value };
    enum class ForState { None, Header, Set, AfterSet };
    struct Loop {
        char variable;
        std::size_t depth;  // the blocks open around its body
        bool block;         // the body is a ( ... ) block, not the rest of the line
        bool awaitingBlock; // right after "do": a "(" makes the body a block
    };

    void step(char c);
    // The words of the commands as a byte or value changed them; a set's
    // value and comments hold none.
    bool inCommandWord() const { return m_inWord && !m_comment && m_set != SetState::Value; }
    void followWord(bool wasInWord) {
        const bool inWord = inCommandWord();
        if (inWord && !wasInWord)
            wordStarts();
        else if (!inWord && wasInWord)
            wordEnds();
        moveOn();
    }
    void lineWordChar(char c);
    void startWord(bool plain);
    void wordChar(char c);
    void endWord();
    void endLine();
    void openBlock();
    void closeBlock();

    std::size_t m_line = 1;
    bool m_quoted = false;
    std::size_t m_quoteLine = 1;
    bool m_caret = false;
    bool m_comment = false;
    bool m_commandStart = true;
    bool m_lineStart = true;
    bool m_inWord = false;
    bool m_plain = false;
    std::string m_word; // the current word as written, up to a length that matters
    SetState m_set = SetState::None;
    // The rest of an echo command: echo prints what follows as it stands,
    // double quotes too, so a value there is escaped by carets.
    bool m_echo = false;
    ForState m_for = ForState::None;
    char m_forVariable = 0;
    std::vector<Loop> m_loops;
    std::vector<std::size_t> m_blocks; // the lines where the open blocks started
    bool m_delayed = false;
    std::string m_lineCommand; // "setlocal" or "endlocal" when the line runs one
    // The word of the line so far, lower case, as long as it could still be
    // one of setlocal's arguments, and whether the line has had each of them.
    std::string m_lineWord;
    bool m_lineWordSpoilt = false;
    bool m_lineEnables = false;
    bool m_lineDisables = false;
};

void CmdLexer::step(char c) {
    if (c == '\r')
        return;
    if (c == '\n') {
        // A "^" at the end of a line joins the next one to it.
        if (m_caret && !m_quoted) {
            m_caret = false;
            return;
        }
        endLine();
        return;
    }
    lineWordChar(c);
    if (m_comment)
        return;
    if (m_quoted) {
        if (c == '"')
            m_quoted = false;
        return;
    }
    if (m_caret) {
        m_caret = false;
        wordChar(c);
        m_plain = false;
        return;
    }
    if (c != ' ' && c != '\t' && c != '@')
        m_lineStart = m_lineStart && c == ':';
    // Right after "do", only a "(" makes the body a block.
    if (c != ' ' && c != '\t' && c != '(') {
        for (Loop& loop : m_loops)
            loop.awaitingBlock = false;
    }
    switch (c) {
    case '"':
        startWord(false);
        m_quoted = true;
        m_quoteLine = m_line;
        if (m_set == SetState::Name)
            m_set = SetState::None; // set "NAME=value": the quotes hold both
        return;
    case '^':
        startWord(false);
        m_caret = true;
        return;
    case '&':
    case '|':
        endWord();
        m_set = SetState::None;
        m_echo = false;
        m_commandStart = true;
        return;
    case ')':
        endWord();
        if (m_for == ForState::Set) {
            m_for = ForState::AfterSet;
            return;
        }
        closeBlock();
        return;
    default:
        break;
    }
    if (m_set == SetState::Value)
        return; // everything else is part of the value
    switch (c) {
    case ' ':
    case '\t':
    case ',':
    case ';':
    case '<':
    case '>':
        endWord();
        return;
    case '=':
        if (m_set == SetState::Name) {
            m_inWord = false;
            m_set = SetState::Value;
            return;
        }
        endWord();
        return;
    case '(':
        endWord();
        if (m_for == ForState::Header) {
            m_for = ForState::Set;
            return;
        }
        openBlock();
        return;
    case ':':
        // A line that starts with ":" is a label, and "::" a comment.
        if (m_lineStart && !m_inWord) {
            m_comment = true;
            return;
        }
        break;
    case '@':
        if (m_commandStart && !m_inWord)
            return; // "@" only keeps the command from being echoed
        break;
    default:
        break;
    }
    wordChar(c);
}

// Every byte of a line, quoted or not, as setlocal reads its arguments.
void CmdLexer::lineWordChar(char c) {
    static constexpr std::string_view kEnables = "enabledelayedexpansion";
    static constexpr std::string_view kDisables = "disabledelayedexpansion";
    if (!EndsWord(c)) {
        if (m_lineWord.size() < kDisables.size())
            m_lineWord += Lower(c);
        else
            m_lineWordSpoilt = true;
        return;
    }
    if (!m_lineWordSpoilt) {
        m_lineEnables = m_lineEnables || m_lineWord == kEnables;
        m_lineDisables = m_lineDisables || m_lineWord == kDisables;
    }
    m_lineWord.clear();
    m_lineWordSpoilt = false;
}

void CmdLexer::startWord(bool plain) {
    if (!m_inWord) {
        m_inWord = true;
        m_plain = plain;
        m_word.clear();
    } else if (!plain) {
        m_plain = false;
    }
}

void CmdLexer::wordChar(char c) {
    startWord(true);
    if (m_word.size() < 32)
        m_word += c;
}

void CmdLexer::endWord() {
    if (!m_inWord)
        return;
    m_inWord = false;
    if (m_set == SetState::Name)
        return;
    if (m_for == ForState::Header) {
        // The loop's variable: "%%i" in a batch file.
        if (m_plain && m_word.size() == 3 && m_word[0] == '%' && m_word[1] == '%')
            m_forVariable = m_word[2];
        return;
    }
    if (m_for == ForState::AfterSet) {
        if (m_plain && EqualsIgnoringCase(m_word, "do")) {
            m_for = ForState::None;
            m_loops.push_back({m_forVariable, m_blocks.size(), false, true});
            m_commandStart = true;
        }
        return;
    }
    if (!m_commandStart)
        return;
    m_commandStart = false;
    if (!m_plain)
        return;
    if (EqualsIgnoringCase(m_word, "setlocal") || EqualsIgnoringCase(m_word, "endlocal")) {
        m_lineCommand.clear();
        for (const char c : m_word)
            m_lineCommand += Lower(c);
    }
    if (EqualsIgnoringCase(m_word, "rem"))
        m_comment = true;
    else if (EqualsIgnoringCase(m_word, "set"))
        m_set = SetState::Name;
    else if (EqualsIgnoringCase(m_word, "echo"))
        m_echo = true;
    else if (EqualsIgnoringCase(m_word, "for"))
        m_for = ForState::Header;
    else if (EqualsIgnoringCase(m_word, "else"))
        m_commandStart = true;
}

void CmdLexer::endLine() {
    endWord();
    // "!" expands from the line after "setlocal EnableDelayedExpansion".
    lineWordChar(' ');
    if (m_lineCommand == "setlocal") {
        if (m_lineEnables)
            m_delayed = true;
        else if (m_lineDisables)
            m_delayed = false;
    } else if (m_lineCommand == "endlocal") {
        m_delayed = false;
    }
    m_quoted = m_comment = m_caret = m_echo = false;
    m_set = SetState::None;
    m_for = ForState::None;
    // The loops whose body was the rest of the line; one whose line opened a
    // block that is still open (a for inside its body) lasts until that block closes.
    while (!m_loops.empty() && !m_loops.back().block)
        m_loops.pop_back();
    m_commandStart = m_lineStart = true;
    m_lineCommand.clear();
    m_lineEnables = m_lineDisables = false;
}

void CmdLexer::openBlock() {
    m_blocks.push_back(m_line);
    m_commandStart = true;
    for (Loop& loop : m_loops) {
        if (loop.awaitingBlock) {
            loop.awaitingBlock = false;
            loop.block = true;
            loop.depth = m_blocks.size();
        }
    }
}

void CmdLexer::closeBlock() {
    if (m_blocks.empty())
        return;
    const std::size_t depth = m_blocks.size();
    while (!m_loops.empty() && m_loops.back().block && m_loops.back().depth == depth)
        m_loops.pop_back();
    m_blocks.pop_back();
    m_set = SetState::None;
    m_echo = false;
    m_commandStart = true;
}

SlotContext CmdLexer::slot() const {
    SlotContext slot;
    if (m_comment)
        slot.landing = ContextKind::CmdComment;
    else if (m_for == ForState::Header)
        slot.landing = ContextKind::CmdForHeader; // its options' quotes too
    else if (m_quoted)
        slot.landing = ContextKind::CmdQuoted;
    else if (m_set == SetState::Value)
        slot.landing = ContextKind::CmdSetValue;
    else if (m_set == SetState::Name)
        slot.landing = ContextKind::CmdSetName;
    else if (m_echo)
        slot.landing = ContextKind::CmdEchoText;
    else
        slot.landing = ContextKind::CmdUnquoted;
    // Where a value could make a word the lexer acts on with the script's
    // bytes around it: a command's first word or the word after a for's set
    // while it could still become one of them, and every argument of setlocal.
    const bool keywordPlace =
        (m_commandStart && m_for == ForState::None) || m_for == ForState::AfterSet;
    const bool keyword =
        keywordPlace && (!m_inWord || (m_plain && IsPartOfCmdKeyword(m_word, true)));
    slot.firstWord = slot.landing == ContextKind::CmdUnquoted && !m_caret &&
                     (keyword || m_lineCommand == "setlocal");
    slot.afterEscape = m_caret;
    slot.delayedExpansion = m_delayed;
    for (const Loop& loop : m_loops)
        slot.loopVariables += loop.variable;
    slot.stack.assign(m_blocks.size(), ContextKind::CmdBlock);
    if (!m_loops.empty())
        slot.stack.push_back(ContextKind::CmdForBody);
    slot.stack.push_back(slot.landing);
    return slot;
}

std::optional<OpenConstruct> CmdLexer::openAtEnd() const {
    if (m_quoted)
        return OpenConstruct{ContextKind::CmdQuoted, m_quoteLine, {}};
    if (!m_blocks.empty())
        return OpenConstruct{ContextKind::CmdBlock, m_blocks.back(), {}};
    return std::nullopt;
}

} // namespace

std::unique_ptr<DialectLexer> MakeCmdLexer() {
    return std::make_unique<CmdLexer>();
}

} // namespace zembrot::detail
