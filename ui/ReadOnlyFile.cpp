// SPDX-License-Identifier: MIT
#include "ui/ReadOnlyFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Answers false when stat() fails or finds a folder, then tests the mode bits before access(),
// which alone would let root write a 0444 file.
bool IsReadOnlyFile(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::access(path.constData(), W_OK) != 0;
}
