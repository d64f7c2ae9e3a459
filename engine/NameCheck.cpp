// SPDX-License-Identifier: MIT
#include "engine/NameCheck.h"

#include "engine/ShellContextText.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zembrot {
namespace {

// Below this many names one thread counts faster than several start.
constexpr std::size_t kNamesPerThread = 50000;
// Names read from a source at a time.
constexpr std::size_t kNamesPerRead = 4096;

std::size_t LineEndsIn(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The first value of a name's expansion that has a problem, with the line of
// the batch it stands on (the expansion starting on firstLine).
std::optional<ValueProblem> FirstProblemOf(const TemplateVariant& variant, const FileFields& fields,
                                           std::size_t firstLine) {
    // The walk goes on after a hit, but only the first one is kept. Literal pieces are passed
    // over, as they are the script's own text.
    std::optional<ValueProblem> problem;
    std::size_t line = firstLine;
    variant.forEachPiece(fields, [&](const ExpansionPiece& piece) {
        if (!problem && !IsLiteral(piece.source)) {
            if (const std::optional<EscapeProblem> found =
                    variant.problemAt(piece.slot, piece.value))
                problem = ValueProblem{line, piece.source, *found, variant.contextAt(piece.slot),
                                       std::string(piece.value)};
        }
        line += LineEndsIn(piece.bytes);
    });
    return problem;
}

} // namespace

NameCounter::NameCounter(const ScriptTemplate& script, std::size_t count)
    : m_script(script)
    , m_numbering(count) {}

// The look is taken once and serves both the size and the problem check of the other add.
void NameCounter::add(std::size_t index, std::string_view name, NameTotals& totals) {
    const FileFields fields = m_script.fieldsOf(name, index, m_numbering);
    const TemplateVariant& variant = m_script.variantFor(fields);
    const TemplateVariant::Look look = variant.look(fields);
    add(index, fields, variant, look, variant.size(fields, look), totals);
}

// Names of one range must come in run order without gaps, because the lines counted so far give
// the line where this name's expansion starts.
void NameCounter::add(std::size_t index, const FileFields& fields, const TemplateVariant& variant,
                      const TemplateVariant::Look& look, std::size_t size, NameTotals& totals) {
    const std::size_t linesBefore = totals.lines;
    ++totals.files;
    // The index is that of the run, not of the range, so only the range holding name 0 sets this.
    if (index == 0)
        totals.openAtEnd = variant.openAtEnd();
    totals.bytes += size;
    totals.lines += variant.lineCount();
    // Most names hold nothing the shell acts on where they go.
    if (variant.mayHaveProblem(look)) {
        // With a first problem at hand, a yes or no is enough and the pieces need no walk. Until
        // then, a name whose look raised a false alarm is not counted, and the next one is tried.
        if (totals.firstProblem) {
            totals.namesWithProblems += variant.hasProblem(fields) ? 1u : 0u;
        } else if (std::optional<ValueProblem> problem =
                       FirstProblemOf(variant, fields, linesBefore + 1)) {
            ++totals.namesWithProblems;
            totals.firstProblem = std::move(problem);
        }
    }
    // lineCount() is told no values, so line ends inside them are added here: a name with one
    // newline that stands in two "$1" slots adds 2.
    if (fields.value(Field::FullName).find('\n') != std::string_view::npos) {
        for (std::size_t k = 1; k <= kFieldCount; ++k)
            totals.lines += variant.slotCount(k) * LineEndsIn(fields.value(k));
    }
}

// Ranges must be joined in run order, or the first problem and its line would be wrong.
void JoinTotals(NameTotals& all, NameTotals&& range) {
    if (range.firstProblem && !all.firstProblem) {
        all.firstProblem = std::move(range.firstProblem);
        all.firstProblem->line += all.lines;
    }
    if (range.openAtEnd && !all.openAtEnd)
        all.openAtEnd = std::move(range.openAtEnd);
    all.files += range.files;
    all.lines += range.lines;
    all.bytes += range.bytes;
    all.namesWithProblems += range.namesWithProblems;
}

// Each thread has its own counter, reader and totals, so nothing is locked; the counter still gets
// the whole run's count for its numbering.
NameTotals CountNames(const ScriptTemplate& script, std::size_t count, const NameSource& names) {
    const std::size_t threads = WorkerThreads(count, kNamesPerThread);
    std::vector<NameTotals> ranges(threads);
    InParallel(threads, [&](std::size_t range) {
        NameCounter counter(script, count);
        const std::unique_ptr<NameReader> reader = names.reader();
        // Each range ends where the next begins: 10 names on 3 threads give 0-3, 3-6 and 6-10, the
        // end left out.
        const std::size_t end = count * (range + 1) / threads;
        for (std::size_t first = count * range / threads; first < end; first += kNamesPerRead) {
            std::size_t index = first;
            for (const std::string_view name :
                 reader->names(first, std::min(kNamesPerRead, end - first)))
                counter.add(index++, name, ranges[range]);
        }
    });
    NameTotals all;
    for (NameTotals& range : ranges)
        JoinTotals(all, std::move(range));
    return all;
}

std::string ProblemText(const ValueProblem& problem) {
    return zembrot::ProblemText(TokenOf(problem.source), problem.value, problem.problem,
                                problem.where);
}

std::string ProblemSummary(const NameTotals& totals) {
    if (!totals.firstProblem)
        return {};
    const std::size_t names = totals.namesWithProblems;
    return std::to_string(names) +
           (names == 1 ? " name would not reach its command as one word: line "
                       : " names would not reach their command as one word: line ") +
           std::to_string(totals.firstProblem->line) + ", " + ProblemText(*totals.firstProblem);
}

std::string OpenSummary(const NameTotals& totals) {
    return totals.openAtEnd ? OpenConstructText(*totals.openAtEnd) : std::string();
}

} // namespace zembrot
