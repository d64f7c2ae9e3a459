// SPDX-License-Identifier: MIT
#include "ui/ErrorGuard.h"

#include "core/DesignedTexts.h"
#include "ui/Utf8.h"

#include <QMessageBox>

void ShowTopLevelError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, Utf8ToQString(zembrot::kTitleText),
                    text + QLatin1Char('.'), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("TopLevelError"));
    // exec() runs an event loop of its own; the box is a stack child of parent, which must outlive
    // the call.
    box.exec();
}
