// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ClashCheck.h"
#include "engine/NameAt.h"
#include "engine/NameCheck.h"
#include "engine/ScriptTemplate.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zembrot {

// Bytes [begin, begin + length) of the preview's text are the value of a
// token, as the batch holds it (escaped where it needs it).
struct PreviewValue {
    std::size_t begin;
    std::size_t length;
    PieceSource source;
};

// What a run over the listed names would write, seen before it runs: the first
// files' lines exactly as the run writes them, and the totals of the whole batch.
struct BatchPreview : NameTotals {
    std::string text;
    std::vector<PreviewValue> values;   // where the names went in text, in order
    std::vector<ValueProblem> problems; // those in text, in order
    std::vector<ShownWord> namingWords; // of the shown files, in order
    std::size_t shownFiles = 0;
};

// How much the preview expands: files until the text holds maxLines lines or
// maxBytes bytes (a script of long lines), at most maxFiles.
struct PreviewLimits {
    std::size_t maxFiles = 500;
    std::size_t maxLines = 200;
    std::size_t maxBytes = std::size_t{1} << 20;
};

// The preview of the batch for names 0 .. count - 1. nameAt may be called from
// several threads at once, as in a run. "$0" names no file and is not checked.
BatchPreview PreviewBatch(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                          const PreviewLimits& limits = {});

// "… and N more files (M lines, K bytes in all)"; empty when every file is shown.
std::string MoreFilesText(const BatchPreview& preview);

} // namespace zembrot
