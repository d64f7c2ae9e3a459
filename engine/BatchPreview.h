#pragma once

#include "engine/NameAt.h"
#include "engine/ScriptTemplate.h"
#include "engine/ShellQuoting.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zembrot {

// Bytes [begin, begin + length) of the preview's text are the value of a token.
struct PreviewValue {
    std::size_t begin;
    std::size_t length;
    PieceSource source;
};

// A token's value that would not reach its command as one unchanged word.
struct ValueProblem {
    std::size_t line;       // of the whole batch, counted from 1
    PieceSource source;     // the token
    QuotingProblem quoting; // where it stands, and the character the shell acts on
    std::string value;
};

// What a run over the listed names would write, seen before it runs: the first
// files' lines exactly as the run writes them, and figures for the whole batch
// that come from the template's sizes, without expanding every name.
struct BatchPreview {
    std::string text;
    std::vector<PreviewValue> values;   // where the names went in text, in order
    std::vector<ValueProblem> problems; // those in text, in order
    std::size_t shownFiles = 0;

    std::size_t files = 0; // every listed name
    std::size_t lines = 0; // line ends of the whole batch, those inside names too
    std::size_t bytes = 0;
    std::size_t namesWithProblems = 0;
    std::optional<ValueProblem> firstProblem;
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

// How a problem reads: "\"$1\" unquoted, \"beach day 09.png\" holds a blank".
std::string ProblemText(const ValueProblem& problem);

// "2 names would not reach their command as one word: line 3, " and the first
// problem; empty when there is none.
std::string WarningText(const BatchPreview& preview);

} // namespace zembrot
