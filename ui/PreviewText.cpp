#include "ui/PreviewText.h"

#include "ui/Utf8.h"

#include <QFile>

namespace {

QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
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
        const QString shown = QFile::decodeName(bytesOf(text.substr(value.begin, value.length)));
        content.values.append(
            {static_cast<int>(content.text.size()), static_cast<int>(shown.size())});
        content.text += shown;
        done = value.begin + value.length;
    }
    content.text += DecodeScript(bytesOf(text.substr(done)), encoding);

    const std::string more = zembrot::MoreFilesText(preview);
    if (!more.empty())
        content.text += Utf8ToQString(more);

    for (const zembrot::ValueProblem& problem : preview.problems) {
        const int line = static_cast<int>(problem.line - 1);
        QString& reasons = content.problems[line];
        if (!reasons.isEmpty())
            reasons += QLatin1Char('\n');
        reasons += QString::fromUtf8(zembrot::ProblemText(problem));
    }
    return content;
}
