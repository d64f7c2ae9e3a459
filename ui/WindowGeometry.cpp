#include "ui/WindowGeometry.h"

#include <QWidget>

WindowGeometry::WindowGeometry(QWidget& window, QSize outerSize)
    : m_window(window)
    , m_outer(outerSize) {
    applySize();
}

int WindowGeometry::top() const {
    return m_window.pos().y();
}

int WindowGeometry::left() const {
    return m_window.pos().x();
}

int WindowGeometry::width() const {
    if (m_framed || resizedByOthers())
        return m_window.frameGeometry().width();
    return m_outer.width();
}

int WindowGeometry::height() const {
    if (m_framed || resizedByOthers())
        return m_window.frameGeometry().height();
    return m_outer.height();
}

void WindowGeometry::setTop(int top) {
    if (top == this->top() && !m_window.testAttribute(Qt::WA_Moved))
        return;
    m_window.move(left(), top);
}

void WindowGeometry::setLeft(int left) {
    if (left == this->left() && !m_window.testAttribute(Qt::WA_Moved))
        return;
    m_window.move(left, top());
}

void WindowGeometry::setWidth(int width) {
    m_outer = QSize(width, this->height());
    applySize();
}

void WindowGeometry::setHeight(int height) {
    m_outer = QSize(this->width(), height);
    applySize();
}

void WindowGeometry::frameMayHaveChanged() {
    if (m_framed || !m_window.isVisible())
        return;
    if (frameMargins().isNull())
        return;
    m_framed = true;
    // Resizing a shown window may let the platform nudge it on screen; the
    // frame stays where it was asked to be.
    const QPoint framePosition = m_window.pos();
    applySize();
    if (m_window.pos() != framePosition)
        m_window.move(framePosition);
}

QMargins WindowGeometry::frameMargins() const {
    const QRect frame = m_window.frameGeometry();
    const QRect client = m_window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// A window manager that draws no frame may still size the window itself; its
// size then wins over the one asked for.
bool WindowGeometry::resizedByOthers() const {
    return m_window.isVisible() && m_window.size() != m_askedClient;
}

void WindowGeometry::applySize() {
    const QMargins margins = m_framed ? frameMargins() : QMargins();
    m_askedClient = QSize(m_outer.width() - margins.left() - margins.right(),
                          m_outer.height() - margins.top() - margins.bottom())
                        .expandedTo(QSize(1, 1));
    m_window.resize(m_askedClient);
}
