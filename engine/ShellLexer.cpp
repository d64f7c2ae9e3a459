// SPDX-License-Identifier: MIT
#include "engine/ShellLexer.h"

#include "engine/DialectLexer.h"

namespace zembrot {

// The style picks the dialect once, for the object's whole life; the other methods forward to it
// without looking at the style again.
ShellLexer::ShellLexer(PathStyle style)
    : m_lexer(style == PathStyle::Dos ? detail::MakeCmdLexer() : detail::MakeShLexer()) {}

// Defined here because the header only declares DialectLexer, and unique_ptr needs the complete
// type to delete it.
ShellLexer::~ShellLexer() = default;

void ShellLexer::feedScript(std::string_view bytes) {
    m_lexer->feedScript(bytes);
}

void ShellLexer::feedValue() {
    m_lexer->feedValue();
}

SlotContext ShellLexer::slot() const {
    return m_lexer->slot();
}

std::optional<OpenConstruct> ShellLexer::openAtEnd() const {
    return m_lexer->openAtEnd();
}

std::vector<ScriptWord> ShellLexer::words() const {
    return m_lexer->words();
}

std::optional<std::size_t> ShellLexer::word() const {
    return m_lexer->word();
}

} // namespace zembrot
