// SPDX-License-Identifier: MIT
#include "ui/Windows1252.h"

#include "core/Windows1252.h"

// Every character of the code page lies in the Basic Multilingual Plane: one
// QChar each.
QString DecodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(
            static_cast<char16_t>(zembrot::Windows1252Character(static_cast<unsigned char>(b))));
    return text;
}

std::optional<QByteArray> EncodeWindows1252(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const std::optional<unsigned char> b = zembrot::Windows1252Byte(c.unicode());
        if (!b)
            return std::nullopt;
        *out++ = static_cast<char>(*b);
    }
    return bytes;
}
