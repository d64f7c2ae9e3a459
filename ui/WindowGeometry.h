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
    WindowGeometry(QWidget& window, QSize outerSize);
    WindowGeometry(const WindowGeometry&) = delete;
    WindowGeometry& operator=(const WindowGeometry&) = delete;

    int top() const;
    int left() const;
    int width() const;
    int height() const;

    // Each takes effect at once. A position given places the window there,
    // also at 0,0; a window never placed is left to the window manager.
    void setTop(int top);
    void setLeft(int left);
    void setWidth(int width);
    void setHeight(int height);

    // A window that no screen shows at least half of (placed on a screen
    // since removed, or saved at another scale) is moved onto the primary
    // screen's available area; one that is seen keeps its exact place.
    void keepOnScreen();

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
    QSize m_outer;         // the outer size asked for
    QSize m_askedClient;   // the client size last given to the window for it
    bool m_framed = false; // the frame's margins are known and were applied
};
