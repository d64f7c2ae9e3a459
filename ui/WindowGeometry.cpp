#include "ui/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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
    m_window.move(left(), top);
}

void WindowGeometry::setLeft(int left) {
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

void WindowGeometry::keepOnScreen() {
    const QRect frame(m_window.pos(), QSize(width(), height()));
    const qint64 area = qint64{frame.width()} * frame.height();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const QRect seen = frame.intersected(screen->geometry());
        if (2 * qint64{seen.width()} * seen.height() >= area)
            return;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // As near to where it was as the area allows; its top left corner stays
    // on the area when the window is larger than the area.
    const QRect available = primary->availableGeometry();
    const int x =
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y =
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    m_window.move(x, y);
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
