#include "ui/ErrorGuard.h"

#include "app/AppTitle.h"

#include <QMessageBox>

void ShowTopLevelError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle), text + QLatin1Char('.'),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("TopLevelError"));
    box.exec();
}
