// SPDX-License-Identifier: MIT
#pragma once

#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

// The command (program and arguments) as it runs as user nobody when the
// tests run as root, who ignores the permission bits some cases rest on;
// unchanged for any other user. Empty when root has no setpriv to drop its
// privileges with.
inline QStringList Unprivileged(const QStringList& command) {
    if (::geteuid() != 0)
        return command;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return {};
    return QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"} + command;
}
