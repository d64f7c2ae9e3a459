#pragma once

#include "engine/ShellContext.h"

#include <memory>
#include <optional>
#include <string_view>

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
};

std::unique_ptr<DialectLexer> MakeShLexer();
std::unique_ptr<DialectLexer> MakeCmdLexer();

} // namespace zembrot::detail
