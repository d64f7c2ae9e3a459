#pragma once

#include "engine/FileFields.h"
#include "engine/WorkBuffer.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace zembrot {

// What "$0" stands for.
inline constexpr std::string_view kVersionText = "Zembrot Version 1.00 BETA";

// Forward search for token behind the selection (start + length) of a text of
// length n; the offset of the first match, or nothing. Letter case is ignored.
std::optional<std::size_t> SearchTextBuffer(const char* text, long n, long selStart, long selLength,
                                            std::string_view token);

// Finds the token behind the buffer's selection and selects it; false, with the
// selection unchanged, when there is none.
bool SearchEditText(WorkBuffer& buffer, std::string_view token);

// Fills the buffer with the script expanded for one file: the passes "$1",
// "$2", "$3", "$4", "$5", "$0" in that order, each from the start of the text.
void ExpandScriptForFile(WorkBuffer& buffer, std::string_view script, const FileFields& fields);

} // namespace zembrot
