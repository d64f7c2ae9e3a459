// SPDX-License-Identifier: MIT
// A drag source for trying a real drop: a small window at the top left of the
// screen that, pressed, drags a URL list of COUNT pictures' names over the
// X11 drag-and-drop protocol, as a file manager hands them over. Moved and
// released by a pointer (xdotool, for one), the drop lands where it is let go.
//
//   drag_source COUNT
//
// The names are those of a camera folder, one URL a line with CR LF.

#include "tests/support/ForeignUriList.h"

#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray PictureUriList(long count) {
    QByteArray list;
    list.reserve(static_cast<qsizetype>(count) * 64);
    for (long i = 0; i < count; ++i)
        list += "file:///home/user/pictures/holiday%202024/IMG_" +
                QByteArray::number(i).rightJustified(7, '0') + ".jpeg\r\n";
    return list;
}

class DragSource final : public QWidget {
public:
    explicit DragSource(long count)
        : m_list(PictureUriList(count)) {
        setWindowTitle(QStringLiteral("Drag source"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(new ForeignUriList(m_list));
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("drop %s\n", action == Qt::CopyAction ? "copied" : "refused");
        std::fflush(stdout);
    }

private:
    QByteArray m_list;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source COUNT\n");
        return 2;
    }
    DragSource source(std::strtol(argv[1], nullptr, 10));
    source.setGeometry(0, 0, 200, 100);
    source.show();
    return app.exec();
}
