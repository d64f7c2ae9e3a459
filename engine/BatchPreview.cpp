#include "engine/BatchPreview.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace zembrot {
namespace {

// Below this many names one thread counts faster than several start.
constexpr std::size_t kNamesPerThread = 50000;

constexpr std::array<QuoteContext, 4> kContexts = {
    QuoteContext::Unquoted, QuoteContext::SingleQuoted, QuoteContext::DoubleQuoted,
    QuoteContext::Comment};

unsigned ContextBit(QuoteContext context) {
    return 1u << static_cast<unsigned>(context);
}
// Beside the contexts: the byte is a line break.
constexpr unsigned kLineBreakBit = 1u << 7;

// For every byte, the contexts in which the shell would act on it.
class TroubleTable final {
public:
    explicit TroubleTable(PathStyle style) {
        for (const QuoteContext context : kContexts) {
            for (const char c : TroubleCharacters(style, context))
                m_bits[static_cast<unsigned char>(c)] |=
                    static_cast<std::uint8_t>(ContextBit(context));
        }
        m_bits['\n'] |= kLineBreakBit;
    }
    // The contexts in which some byte of text would be acted on, and
    // kLineBreakBit when it holds a line break.
    unsigned troubleIn(std::string_view text) const {
        unsigned bits = 0;
        for (const char c : text)
            bits |= m_bits[static_cast<unsigned char>(c)];
        return bits;
    }

private:
    std::array<std::uint8_t, 256> m_bits{};
};

std::size_t LineEndsIn(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Follows the shell's quoting over a name's expansion: calls
// visit(piece, shell, line) for every piece, with the quoting as it stands
// before the piece and the line the piece starts on, counted from firstLine.
template <class Visit>
void WalkQuoted(const TemplateVariant& variant, const FileFields& fields, PathStyle style,
                std::size_t firstLine, Visit&& visit) {
    ShellQuoting shell(style);
    std::size_t line = firstLine;
    variant.forEachPiece(fields, [&](const ExpansionPiece& piece) {
        visit(piece, std::as_const(shell), line);
        if (IsLiteral(piece.source))
            shell.feed(piece.bytes);
        line += LineEndsIn(piece.bytes);
    });
}

// Where the name values of one template variant stand, found once per
// variant: for each token, the quoting contexts it is inserted in. The
// version text counts as the script's own: it names no file.
struct VariantQuoting {
    std::array<unsigned, kFieldCount + 1> contextsOfField{}; // by field; 0 unused
    unsigned contextsOfNames = 0;                            // all of them
};

VariantQuoting QuotingOf(const TemplateVariant& variant, const FileFields& fields,
                         PathStyle style) {
    VariantQuoting quoting;
    WalkQuoted(variant, fields, style, 1,
               [&](const ExpansionPiece& piece, const ShellQuoting& shell, std::size_t) {
                   if (IsLiteral(piece.source))
                       return;
                   quoting.contextsOfField[FieldOf(piece.source)] |= ContextBit(shell.context());
                   quoting.contextsOfNames |= ContextBit(shell.context());
               });
    return quoting;
}

// What one thread finds over a range of names.
struct RangeTotals {
    std::size_t lines = 0;
    std::size_t bytes = 0;
    std::size_t namesWithProblems = 0;
    std::optional<ValueProblem> firstProblem; // its line counted from the range's start
};

// Counts a range of names from the template's sizes and one look at each
// name's bytes; only the first name with a problem is expanded, to say where.
class RangeCounter final {
public:
    RangeCounter(const ScriptTemplate& script, const TroubleTable& trouble)
        : m_script(script)
        , m_trouble(trouble) {}

    RangeTotals count(const NameAt& nameAt, std::size_t begin, std::size_t end) {
        RangeTotals totals;
        for (std::size_t i = begin; i < end; ++i)
            add(nameAt(i), totals);
        return totals;
    }

private:
    void add(std::string_view name, RangeTotals& totals) {
        const FileFields fields = m_script.fieldsOf(name);
        const TemplateVariant& variant = m_script.variantFor(fields);
        const VariantQuoting& quoting = quotingOf(variant, fields);
        const std::size_t linesBefore = totals.lines;
        totals.bytes += variant.size(fields);
        totals.lines += variant.lineCount();
        // Most names hold nothing a shell acts on anywhere, and no line break.
        const unsigned troubled = m_trouble.troubleIn(name);
        if ((troubled & quoting.contextsOfNames) != 0 && hasProblem(fields, troubled, quoting)) {
            ++totals.namesWithProblems;
            if (!totals.firstProblem)
                totals.firstProblem = firstProblemOf(variant, fields, linesBefore);
        }
        if ((troubled & kLineBreakBit) != 0) {
            for (std::size_t k = 1; k <= kFieldCount; ++k)
                totals.lines += variant.slotCount(k) * LineEndsIn(fields.value(k));
        }
    }

    // Some value is inserted where the shell would act on one of its bytes.
    bool hasProblem(const FileFields& fields, unsigned troubledName,
                    const VariantQuoting& quoting) const {
        // The full name's bytes are the name's own, looked at already; it is
        // the first field.
        if ((troubledName & quoting.contextsOfField[FieldOf(PieceSource::FullName)]) != 0)
            return true;
        for (std::size_t k = FieldOf(PieceSource::FullName) + 1; k <= kFieldCount; ++k) {
            if (quoting.contextsOfField[k] != 0 &&
                (m_trouble.troubleIn(fields.value(k)) & quoting.contextsOfField[k]) != 0)
                return true;
        }
        return false;
    }

    // The name's first value with a problem, its line counted from the range's start.
    std::optional<ValueProblem> firstProblemOf(const TemplateVariant& variant,
                                               const FileFields& fields,
                                               std::size_t linesBefore) const {
        std::optional<ValueProblem> problem;
        WalkQuoted(
            variant, fields, m_script.style(), linesBefore + 1,
            [&](const ExpansionPiece& piece, const ShellQuoting& shell, std::size_t line) {
                if (problem || IsLiteral(piece.source))
                    return;
                if (const std::optional<QuotingProblem> found = shell.check(piece.bytes))
                    problem = ValueProblem{line, piece.source, *found, std::string(piece.bytes)};
            });
        return problem;
    }

    const VariantQuoting& quotingOf(const TemplateVariant& variant, const FileFields& fields) {
        // One or two variants serve most runs: the last one is kept at hand.
        if (&variant == m_lastVariant)
            return *m_lastQuoting;
        auto found = m_quoting.find(&variant);
        if (found == m_quoting.end())
            found = m_quoting.emplace(&variant, QuotingOf(variant, fields, m_script.style())).first;
        m_lastVariant = &variant;
        m_lastQuoting = &found->second;
        return found->second;
    }

    const ScriptTemplate& m_script;
    const TroubleTable& m_trouble;
    std::unordered_map<const TemplateVariant*, VariantQuoting> m_quoting;
    const TemplateVariant* m_lastVariant = nullptr;
    const VariantQuoting* m_lastQuoting = nullptr;
};

// Counts every name, on several threads when there are many, and joins the
// ranges in order so that lines stay counted from the batch's start.
void CountAll(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
              BatchPreview& preview) {
    const TroubleTable trouble(script.style());
    const std::size_t threads = WorkerThreads(count, kNamesPerThread);
    std::vector<RangeTotals> ranges(threads);
    InParallel(threads, [&](std::size_t range) {
        RangeCounter counter(script, trouble);
        ranges[range] =
            counter.count(nameAt, count * range / threads, count * (range + 1) / threads);
    });
    preview.files = count;
    for (RangeTotals& range : ranges) {
        if (range.firstProblem && !preview.firstProblem) {
            preview.firstProblem = std::move(range.firstProblem);
            preview.firstProblem->line += preview.lines;
        }
        preview.lines += range.lines;
        preview.bytes += range.bytes;
        preview.namesWithProblems += range.namesWithProblems;
    }
}

// The first files' lines, exactly as the run writes them, with where the
// values went and which of them have a problem.
void ExpandShown(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                 const PreviewLimits& limits, BatchPreview& preview) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < count && i < limits.maxFiles && lines < limits.maxLines &&
                            preview.text.size() < limits.maxBytes;
         ++i) {
        const FileFields fields = script.fieldsOf(nameAt(i));
        const TemplateVariant& variant = script.variantFor(fields);
        WalkQuoted(variant, fields, script.style(), lines + 1,
                   [&](const ExpansionPiece& piece, const ShellQuoting& shell, std::size_t line) {
                       if (piece.source != PieceSource::Script)
                           preview.values.push_back(
                               {preview.text.size(), piece.bytes.size(), piece.source});
                       if (!IsLiteral(piece.source)) {
                           if (const std::optional<QuotingProblem> problem =
                                   shell.check(piece.bytes))
                               preview.problems.push_back(
                                   {line, piece.source, *problem, std::string(piece.bytes)});
                       }
                       preview.text.append(piece.bytes);
                       lines += LineEndsIn(piece.bytes);
                   });
        ++preview.shownFiles;
    }
}

// A value as a problem quotes it: control characters written as escapes, so
// that the line stays one line.
std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (const char c : value) {
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + '"';
}

} // namespace

BatchPreview PreviewBatch(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                          const PreviewLimits& limits) {
    BatchPreview preview;
    ExpandShown(script, count, nameAt, limits, preview);
    CountAll(script, count, nameAt, preview);
    return preview;
}

std::string MoreFilesText(const BatchPreview& preview) {
    if (preview.shownFiles >= preview.files)
        return {};
    const std::size_t more = preview.files - preview.shownFiles;
    return "\u2026 and " + std::to_string(more) + (more == 1 ? " more file (" : " more files (") +
           std::to_string(preview.lines) + (preview.lines == 1 ? " line, " : " lines, ") +
           std::to_string(preview.bytes) + (preview.bytes == 1 ? " byte" : " bytes") + " in all)";
}

std::string ProblemText(const ValueProblem& problem) {
    return '"' + std::string(TokenOf(problem.source)) + "\" " +
           std::string(QuoteContextText(problem.quoting.context)) + ", " + Quoted(problem.value) +
           " holds " + CharacterText(problem.quoting.character);
}

std::string WarningText(const BatchPreview& preview) {
    if (!preview.firstProblem)
        return {};
    const std::size_t names = preview.namesWithProblems;
    return std::to_string(names) +
           (names == 1 ? " name would not reach its command as one word: line "
                       : " names would not reach their command as one word: line ") +
           std::to_string(preview.firstProblem->line) + ", " + ProblemText(*preview.firstProblem);
}

} // namespace zembrot
