// SPDX-License-Identifier: MIT
#include "ui/PreviewText.h"

#include "ui/Utf8.h"

#include <QFile>

#include <algorithm>

namespace {

QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A text view starts a new line at these as well as at LF; the batch's lines
// end only at LF, so in a value they are shown as U+FFFD to keep each line
// of the batch one line of the view, and the marks on their lines.
bool IsOtherLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

PreviewContent PreviewContentOf(const zembrot::BatchPreview& preview, ScriptEncoding encoding) {
    PreviewContent content;
    const std::string_view text = preview.text;
    // Each piece is decoded alone: pieces meet only at ASCII characters, so no
    // character is ever split between two.
    std::size_t done = 0;
    for (const zembrot::PreviewValue& value : preview.values) {
        content.text += DecodeScript(bytesOf(text.substr(done, value.begin - done)), encoding);
        QString shown = QFile::decodeName(bytesOf(text.substr(value.begin, value.length)));
        std::replace_if(shown.begin(), shown.end(), IsOtherLineBreak, QChar::ReplacementCharacter);
        content.values.append(
            {static_cast<int>(content.text.size()), static_cast<int>(shown.size())});
        content.text += shown;
        done = value.begin + value.length;
    }
    content.text += DecodeScript(bytesOf(text.substr(done)), encoding);

    const std::string more = zembrot::MoreFilesText(preview);
    if (!more.empty())
        content.text += Utf8ToQString(more);

    const auto addReason = [&content](std::size_t line, const std::string& reason) {
        QString& reasons = content.problems[static_cast<int>(line - 1)];
        if (!reasons.isEmpty())
            reasons += QLatin1Char('\n');
        reasons += QString::fromUtf8(reason);
    };
    for (const zembrot::ValueProblem& problem : preview.problems)
        addReason(problem.line, zembrot::ProblemText(problem));
    // What the script leaves open is marked where the first file opens it.
    if (preview.openAtEnd && preview.shownFiles > 0)
        addReason(preview.openAtEnd->line, zembrot::OpenSummary(preview));
    return content;
}
