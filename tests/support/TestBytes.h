// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>

// Bytes between the engine's strings and Qt's, unchanged (NULs included).
inline std::string Std(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
inline QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A string literal with every byte, NULs included.
template <std::size_t N> QByteArray Raw(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}
