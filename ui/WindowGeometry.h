// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

// The main window's geometry as the settings file keeps it: the frame's
// position and its outer size. Qt moves a window by its frame but resizes it
// by its client area, and on X11 the frame is known only after the window
// manager has framed the shown window; until then the outer size asked for is
// kept and applied once the frame's margins are known, so that a start, close
// and start again does not grow the window by its frame.
class WindowGeometry final {
public:
    // The window at its designed outer size.
    WindowGeometry(QWidget& window, QSize designedSize);
    WindowGeometry(const WindowGeometry&) = delete;
    WindowGeometry& operator=(const WindowGeometry&) = delete;

    int top() const;
    int left() const;
    int width() const;
    int height() const;

    // Each takes effect at once, for any value the settings may hold: it is
    // brought within what a window system takes before any arithmetic (X11's
    // coordinates are 16 bits; a window is no larger than all screens
    // together). A position given places the window there, also at 0,0; a
    // window never placed is left to the window manager. A width or height
    // below the smallest usable one gives the designed one, so that every
    // control of the main view can be reached.
    void setTop(int top);
    void setLeft(int left);
    void setWidth(int width);
    void setHeight(int height);
    // The smallest outer size at which the main view works.
    void setSmallestUsable(QSize size) { m_smallest = size; }

    // A window that no screen shows any of is placed at the top left of the
    // primary screen's available area; one that no screen shows at least half
    // of (placed on a screen since removed, or saved at another scale) is
    // moved onto that area, as near to where it was as it allows; one that is
    // seen keeps its exact place.
    void keepOnScreen();

    // Grows the window, never shrinks it, so that its client area is at least
    // `client`, as far as its screen's available area allows, and moves it
    // back onto that area where it grew past its edge.
    void growTo(QSize client);

    // Called on show, move and resize of the window: applies the outer size
    // once the frame's margins are first known.
    void frameMayHaveChanged();
    // Whether the frame's margins are known and the outer size applied for them.
    bool framed() const { return m_framed; }

private:
    QMargins frameMargins() const;
    bool resizedByOthers() const;
    void applySize();

    QWidget& m_window;
    QSize m_designed;      // the designed outer size
    QSize m_smallest;      // the smallest usable outer size
    QSize m_outer;         // the outer size asked for
    QSize m_askedClient;   // the client size last given to the window for it
    bool m_framed = false; // the frame's margins are known and were applied
};
