#include "ui/ScriptFile.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "platform/FileIo.h"
#include "ui/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a file.
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

std::string nativeName(const QString& fileName) {
    return QDir::toNativeSeparators(fileName).toStdString();
}

// UTF-8 decoding that keeps a leading byte order mark as a character, so a file
// that starts with one is written back with it.
QString decodeUtf8(const QByteArray& bytes, bool* valid) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (valid)
        *valid = !decoder.hasError() && text.toUtf8() == bytes;
    return text;
}

// CR LF, a lone CR and a lone LF each become one "\n".
QString joinLinesWithLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LoadedScript LoadScriptFile(const QString& fileName) {
    return LoadScriptFile(QFile::encodeName(fileName).toStdString());
}

LoadedScript LoadScriptFile(const std::string& fileName) {
    // Only a regular file is read: a pipe would wait for a writer, a device
    // might never end.
    std::string raw;
    switch (zembrot::ReadRegularFile(fileName, raw, kMaxScriptFileSize)) {
    case 0:
        break;
    case EFBIG:
        throw zembrot::Error(std::string(zembrot::kScriptTooLargeText));
    default:
        throw zembrot::Error(zembrot::CannotOpenFileText(fileName));
    }
    QByteArray bytes = QByteArray::fromStdString(raw);

    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);

    LoadedScript script;
    script.byteOrderMark = bytes.startsWith(kByteOrderMark);
    if (script.byteOrderMark)
        bytes.remove(0, kByteOrderMark.size());
    bool utf8 = false;
    QString text = decodeUtf8(bytes, &utf8);
    if (utf8) {
        script.encoding = ScriptEncoding::Utf8;
    } else {
        script.encoding = ScriptEncoding::Windows1252;
        text = DecodeWindows1252(bytes);
    }
    script.text = joinLinesWithLf(std::move(text));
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
    return decodeUtf8(bytes, nullptr);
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
