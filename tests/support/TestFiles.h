// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

// A file's bytes; a marker that no test expects when it cannot be read.
inline QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
inline QByteArray readAll(const std::string& fileName) {
    return readAll(QFile::decodeName(QByteArray::fromStdString(fileName)));
}

// Creates or truncates the file with exactly these bytes.
inline bool writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
inline bool writeFile(const std::string& fileName, const QByteArray& bytes) {
    return writeFile(QFile::decodeName(QByteArray::fromStdString(fileName)), bytes);
}

// The entries of a folder by name, hidden ones and pipes included.
inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}
