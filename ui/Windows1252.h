// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Windows-1252 (core/Windows1252.h) for Qt's strings, whose own converters do
// not offer it.
QString DecodeWindows1252(QByteArrayView bytes);

// The bytes of the text, or nothing when a character has no byte in the code page.
std::optional<QByteArray> EncodeWindows1252(QStringView text);
