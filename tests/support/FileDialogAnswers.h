// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// Types a full name into Qt's own file dialog and confirms it, as a user does
// (QFileDialog::accept, as the Open or Save button does). Anything that is not
// such a dialog is rejected, so that a test never hangs on it.
inline void typeAndAccept(QWidget* widget, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!edit) {
        if (auto* other = qobject_cast<QDialog*>(widget))
            other->reject();
        return;
    }
    edit->setText(name);
    static_cast<QDialog*>(dialog)->accept();
}
