// SPDX-License-Identifier: MIT
#include "engine/BatchPreview.h"

#include "engine/NamesInMemory.h"

#include <algorithm>
#include <utility>

namespace zembrot {
namespace {

// Counts LF only, so a CR LF pair is one line end and a last line without one is not counted.
std::size_t LineEndsIn(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The preview's names as a list, for a run's reading of them.
struct NameAtList {
    // A reference, so the list must not outlive the caller's nameAt.
    const NameAt& nameAt;
    std::size_t count;
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return nameAt(i); }
};

// The first files' lines, exactly as the run writes them, with where the
// values went, which of them have a problem, and where the words that may
// name a file stand.
void ExpandShown(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                 const PreviewLimits& limits, BatchPreview& preview) {
    // Built from the full count, not the number of files shown, so the preview numbers files as
    // the whole run does.
    FileNumbering numbering(count);
    std::vector<std::size_t> slotLines;
    std::size_t lines = 0;
    // The limits are tested between files, so a file once begun is shown whole and the text may
    // exceed them. With maxLines 200 and 30 lines a file, the seventh file starts at 180 and the
    // preview ends at 210.
    for (std::size_t i = 0; i < count && i < limits.maxFiles && lines < limits.maxLines &&
                            preview.text.size() < limits.maxBytes;
         ++i) {
        const FileFields fields = script.fieldsOf(nameAt(i), i, numbering);
        const TemplateVariant& variant = script.variantFor(fields);
        // Asked once per file, which spares the check of each value when none can have a problem.
        const bool mayHaveProblem = variant.mayHaveProblem(fields);
        slotLines.clear();
        variant.forEachPiece(fields, [&](const ExpansionPiece& piece) {
            // The offset is the text's size before the piece is appended, so this must come before
            // the append below.
            if (piece.source != PieceSource::Script)
                preview.values.push_back({preview.text.size(), piece.bytes.size(), piece.source});
            if (!IsLiteral(piece.source)) {
                // One entry for each non-literal piece, in order, which lets firstSlot index it
                // later. Lines count from 1, and the number is that of the line where the piece
                // starts, since its own line ends are added afterwards.
                slotLines.push_back(lines + 1);
                const std::optional<EscapeProblem> problem =
                    mayHaveProblem ? variant.problemAt(piece.slot, piece.value) : std::nullopt;
                if (problem)
                    preview.problems.push_back({lines + 1, piece.source, *problem,
                                                variant.contextAt(piece.slot),
                                                std::string(piece.value)});
            }
            preview.text.append(piece.bytes);
            lines += LineEndsIn(piece.bytes);
        });
        // Has to follow the expansion, because slotLines is complete only then.
        for (const NamingWord& word : variant.namingWords())
            preview.namingWords.push_back({i, word.key, slotLines[word.firstSlot]});
        ++preview.shownFiles;
    }
}

} // namespace

BatchPreview PreviewBatch(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                          const PreviewLimits& limits) {
    BatchPreview preview;
    ExpandShown(script, count, nameAt, limits, preview);
    const NameAtList list{nameAt, count};
    // Assigns just the NameTotals base, leaving the text and lists filled above untouched. The
    // totals cover all count names, not only those shown.
    static_cast<NameTotals&>(preview) = CountNames(script, count, NamesInMemory(list));
    return preview;
}

std::string MoreFilesText(const BatchPreview& preview) {
    if (preview.shownFiles >= preview.files)
        return {};
    // Only this number is about the files left out; the lines and bytes are those of the whole
    // batch. With 503 files of 3 lines and 500 shown, the text says 3 more files and 1509 lines.
    const std::size_t more = preview.files - preview.shownFiles;
    return "\u2026 and " + std::to_string(more) + (more == 1 ? " more file (" : " more files (") +
           std::to_string(preview.lines) + (preview.lines == 1 ? " line, " : " lines, ") +
           std::to_string(preview.bytes) + (preview.bytes == 1 ? " byte" : " bytes") + " in all)";
}

} // namespace zembrot
