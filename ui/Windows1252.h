#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Windows-1252, which Qt's own converters do not offer. Every byte decodes to a
// character: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, so any file
// read this way is written back byte for byte.
QString DecodeWindows1252(QByteArrayView bytes);

// The bytes of the text, or nothing when a character has no byte in the code page.
std::optional<QByteArray> EncodeWindows1252(QStringView text);
