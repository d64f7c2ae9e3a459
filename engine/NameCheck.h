// SPDX-License-Identifier: MIT
#pragma once

#include "engine/NameSource.h"
#include "engine/ScriptTemplate.h"
#include "engine/ShellContext.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// A token's value that would not reach its command as one unchanged word.
struct ValueProblem {
    std::size_t line;   // of the whole batch, counted from 1
    PieceSource source; // the token
    EscapeProblem problem;
    SlotContext where;
    std::string value; // as the name gives it
};

// What the check finds over names, counted from the template's sizes and
// one look at each name, without expanding it.
struct NameTotals {
    std::size_t files = 0; // every listed name
    std::size_t lines = 0; // line ends of the whole batch, those inside names too
    std::size_t bytes = 0;
    std::size_t namesWithProblems = 0;
    std::optional<ValueProblem> firstProblem;
    // What the script leaves open at its end, for the first name.
    std::optional<OpenConstruct> openAtEnd;
};

// Counts names one after another into the totals of their range; only the
// first name with a problem is expanded, to say where. The first problem's
// line is counted from the start of the range.
class NameCounter final {
public:
    // Over a run of count names.
    NameCounter(const ScriptTemplate& script, std::size_t count);

    // Name `index` of the run.
    void add(std::size_t index, std::string_view name, NameTotals& totals);
    // The same with what a writer has made for it already: its fields,
    // variant, look and size.
    static void add(std::size_t index, const FileFields& fields, const TemplateVariant& variant,
                    const TemplateVariant::Look& look, std::size_t size, NameTotals& totals);

private:
    const ScriptTemplate& m_script;
    FileNumbering m_numbering;
};

// Puts the totals of the range after all's own, its lines counted on from them.
void JoinTotals(NameTotals& all, NameTotals&& range);

// The totals of the names a run reads (count of them, as counted), on several
// threads when there are many.
NameTotals CountNames(const ScriptTemplate& script, std::size_t count, const NameSource& names);

// How a problem reads: "\"$1\" unquoted, \"beach day 09.png\" holds a blank".
std::string ProblemText(const ValueProblem& problem);

// "2 names would not reach their command as one word: line 3, " and the first
// problem; empty when there is none.
std::string ProblemSummary(const NameTotals& totals);
// "a double quote opened on line 3 is never closed"; empty when the script
// closes all it opens.
std::string OpenSummary(const NameTotals& totals);

} // namespace zembrot
