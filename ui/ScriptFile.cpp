// SPDX-License-Identifier: MIT
#include "ui/ScriptFile.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "engine/ScriptFile.h"
#include "ui/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a file.
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

std::string nativeName(const QString& fileName) {
    return QDir::toNativeSeparators(fileName).toStdString();
}

// UTF-8 decoding that keeps every character, a U+FEFF at the start too (Qt
// drops one there by default): the loader has already set a file's
// byte-order mark apart, so any left is the text's own.
QString decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace

LoadedScript LoadScriptFile(const QString& fileName) {
    return LoadScriptFile(QFile::encodeName(fileName).toStdString());
}

LoadedScript LoadScriptFile(const std::string& fileName) {
    const zembrot::ScriptBytes bytes = zembrot::ReadScriptFile(fileName);
    LoadedScript script;
    script.encoding = bytes.encoding;
    script.byteOrderMark = bytes.byteOrderMark;
    script.text = DecodeScript(QByteArray::fromStdString(bytes.bytes), bytes.encoding);
    script.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return script;
}

QString WithCrLfLineBreaks(QString text) {
    const QString crLf = QStringLiteral("\r\n");
    text.replace(QLatin1Char('\n'), crLf);
    text.replace(QChar::ParagraphSeparator, crLf);
    text.replace(QChar::LineSeparator, crLf);
    return text;
}

ScriptEncoding ScriptEncodingFor(const QString& text, ScriptEncoding encoding) {
    if (encoding == ScriptEncoding::Windows1252 && !EncodeWindows1252(text))
        return ScriptEncoding::Utf8;
    return encoding;
}

QByteArray EncodeScript(const QString& text, ScriptEncoding encoding) {
    if (encoding == ScriptEncoding::Windows1252) {
        if (auto bytes = EncodeWindows1252(text))
            return *std::move(bytes);
    }
    return text.toUtf8();
}

QString DecodeScript(const QByteArray& bytes, ScriptEncoding encoding) {
    if (encoding == ScriptEncoding::Windows1252)
        return DecodeWindows1252(bytes);
    return decodeUtf8(bytes);
}

ScriptEncoding SaveScriptFile(const QString& fileName, const QString& scriptText,
                              ScriptEncoding encoding, bool byteOrderMark) {
    const ScriptEncoding written = ScriptEncodingFor(scriptText, encoding);
    QByteArray bytes = EncodeScript(scriptText, written);
    if (byteOrderMark && written == ScriptEncoding::Utf8)
        bytes.prepend(kByteOrderMark);

    // The new text goes to a temporary file beside the old one, which is
    // replaced only once everything is written. A folder that refuses the
    // temporary file but lets the file itself be written gets it in place.
    // A short write (a full disk, a size limit) is checked before commit(),
    // which would otherwise put the cut file in place of the old one.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                    file.flush() && file.error() == QFileDevice::NoError;
    if (!ok || !file.commit()) {
        file.cancelWriting();
        throw zembrot::Error(zembrot::CannotCreateFileText(nativeName(fileName)));
    }
    return written;
}
