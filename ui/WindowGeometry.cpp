// SPDX-License-Identifier: MIT
#include "ui/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// X11 takes 16-bit coordinates, and Qt adds lengths to them in ints: within
// this, no sum of a position and a length overflows.
constexpr int kMaxCoordinate = 32767;

int ClampedPosition(int position) {
    return std::clamp(position, -kMaxCoordinate, kMaxCoordinate);
}

// The largest window worth making: all screens together. A larger one would
// only cost its pixels (a window of 32767 x 32767 pixels holds 4 GiB).
QSize LargestSize() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize all = primary ? primary->virtualSize() : QSize(kMaxCoordinate, kMaxCoordinate);
    return all.boundedTo(QSize(kMaxCoordinate, kMaxCoordinate)).expandedTo(QSize(1, 1));
}

// Where a window of the frame's size stands on the area as near to the frame's
// place as the area allows; its top left corner stays on the area when the
// window is larger than the area.
QPoint NearestPlaceOn(const QRect& area, const QRect& frame) {
    return QPoint(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())),
                  std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
}

int UsableLength(int length, int smallest, int designed, int largest) {
    if (length < smallest || length < 1)
        return designed;
    return std::min(length, largest);
}

} // namespace

WindowGeometry::WindowGeometry(QWidget& window, QSize designedSize)
    : m_window(window)
    , m_designed(designedSize)
    , m_outer(designedSize) {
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
    m_window.move(left(), ClampedPosition(top));
}

void WindowGeometry::setLeft(int left) {
    m_window.move(ClampedPosition(left), top());
}

void WindowGeometry::setWidth(int width) {
    m_outer =
        QSize(UsableLength(width, m_smallest.width(), m_designed.width(), LargestSize().width()),
              this->height());
    applySize();
}

void WindowGeometry::setHeight(int height) {
    m_outer = QSize(this->width(), UsableLength(height, m_smallest.height(), m_designed.height(),
                                                LargestSize().height()));
    applySize();
}

void WindowGeometry::keepOnScreen() {
    const QRect frame(m_window.pos(), QSize(width(), height()));
    const qint64 area = qint64{frame.width()} * frame.height();
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool seenAtAll = false;
    for (const QScreen* screen : screens) {
        const QRect seen = frame.intersected(screen->geometry());
        if (2 * qint64{seen.width()} * seen.height() >= area)
            return;
        seenAtAll = seenAtAll || !seen.isEmpty();
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect available = primary->availableGeometry();
    if (!seenAtAll) {
        m_window.move(available.topLeft());
        return;
    }
    m_window.move(NearestPlaceOn(available, frame));
}

void WindowGeometry::growTo(QSize client) {
    const QMargins margins = m_framed ? frameMargins() : QMargins();
    const QScreen* screen = m_window.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    QSize wanted = client.grownBy(margins);
    if (available.isValid())
        wanted = wanted.boundedTo(available.size());
    const QSize outer(width(), height());
    if (wanted.width() <= outer.width() && wanted.height() <= outer.height())
        return;
    m_outer = outer.expandedTo(wanted);
    applySize();
    // A window placed, by the program or the window manager, that grew past
    // the area's right or bottom edge comes back onto it.
    if (!available.isValid() || !(m_window.isVisible() || m_window.testAttribute(Qt::WA_Moved)))
        return;
    const QPoint at = m_window.pos();
    const QPoint nearest = NearestPlaceOn(available, QRect(at, m_outer));
    if (nearest != at)
        m_window.move(nearest);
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
