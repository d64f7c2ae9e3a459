// SPDX-License-Identifier: MIT
#include "ui/Glyphs.h"

#include <QPixmap>
#include <QString>

namespace {

// Each image is added by hand with its @2x twin: QIcon::addFile looks for an
// @2x file only when the screen in use is scaled, so an icon made before a
// high-DPI screen is attached would otherwise stay blurred on it.
void addScaledPair(QIcon& icon, const QString& base, QIcon::Mode mode) {
    icon.addPixmap(QPixmap(base + QStringLiteral(".png")), mode);
    icon.addPixmap(QPixmap(base + QStringLiteral("@2x.png")), mode);
}

} // namespace

QIcon Glyph(QStringView name) {
    const QString base = QStringLiteral(":/glyphs/%1").arg(name);
    QIcon icon;
    addScaledPair(icon, base, QIcon::Normal);
    addScaledPair(icon, base + QStringLiteral("-disabled"), QIcon::Disabled);
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap(QStringLiteral(":/icons/zembrot-%1.png").arg(size)));
    return icon;
}
