// SPDX-License-Identifier: MIT
#include "ui/ViewSize.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

QSize ChildrenExtent(const QWidget& parent) {
    int right = 0;
    int bottom = 0;
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || child->isWindow())
            continue;
        QSize size = child->size();
        if (qobject_cast<const QLabel*>(child))
            size = child->sizeHint().expandedTo(child->minimumSize());
        right = std::max(right, child->x() + size.width());
        bottom = std::max(bottom, child->y() + size.height());
    }
    // The far side needs no gap of its own, only the frame, if any.
    const auto* frame = qobject_cast<const QFrame*>(&parent);
    const int border = frame ? frame->frameWidth() : 0;
    return QSize(right + border, bottom + border);
}

QSize ViewMinimumSize(const QWidget& toolbar, const QWidget& client) {
    // A toolbar laid out wants room for each of its controls whole.
    const int toolbarWidth =
        toolbar.layout() ? toolbar.sizeHint().width() : ChildrenExtent(toolbar).width();
    const QSize clientSize = client.layout() ? client.minimumSizeHint() : ChildrenExtent(client);
    return QSize(std::max(toolbarWidth, clientSize.width()),
                 std::max(toolbar.minimumHeight(), toolbar.minimumSizeHint().height()) +
                     clientSize.height());
}
