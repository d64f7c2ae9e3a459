// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ShellContext.h"

#include <string>
#include <string_view>

namespace zembrot {

// Where a value stands, as the check's lines say it: "unquoted", "in double
// quotes inside backquotes", "in a here-document" ...
std::string ContextText(const SlotContext& where);

// Why a value of a token would not reach its command as one word, in the
// preview's words: "\"$1\" unquoted, \"beach day 09.png\" holds a blank".
std::string ProblemText(std::string_view token, std::string_view value,
                        const EscapeProblem& problem, const SlotContext& where);

// What is still open at the end of a script: "a double quote opened on line
// 3 is never closed".
std::string OpenConstructText(const OpenConstruct& open);

// A byte as a word: "a blank", "a line break", "a single quote" ...
std::string CharacterName(char character);

// A value in double quotes, with its control characters written as escapes
// ("\n", "\t", "\x01") so that it stays on one line.
std::string QuotedValue(std::string_view value);

} // namespace zembrot
