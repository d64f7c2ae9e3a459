// SPDX-License-Identifier: MIT
// Walks through the program's views in a real window and writes a PNG of each,
// taken from the screen as the display shows it.

#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeLauncher.h"
#include "ui/About.h"
#include "ui/AddFolderDialog.h"
#include "ui/RunPane.h"
#include "ui/Zembrot1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <string>
#include <vector>

namespace {

QString g_outputDir;

void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

void shoot(const QWidget& window, const QString& name) {
    settle();
    const QRect frame = window.frameGeometry();
    const QPixmap shot =
        window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString file = g_outputDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!shot.save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

// A dark colour scheme as desktops offer it: light text on dark grey.
QPalette DarkPalette() {
    QPalette dark;
    const QColor window(0x2d, 0x2d, 0x2d);
    const QColor text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xa8));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
    dark.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x48));
    dark.setColor(QPalette::Mid, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

// A popup menu opened at a place, with the window under it.
void shootMenu(const QWidget& form, QMenu& menu, const QPoint& at, const QString& name) {
    QTimer::singleShot(400, &menu, [&] {
        settle();
        const QRect area = form.frameGeometry().united(menu.geometry());
        const QPixmap shot =
            form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString file = g_outputDir + QLatin1Char('/') + name + QStringLiteral(".png");
        shot.save(file);
        std::printf("%s\n", qPrintable(file));
        menu.close();
    });
    menu.exec(at);
}

void press(QWidget& form, const char* button) {
    form.findChild<QToolButton*>(QLatin1String(button))->click();
    settle();
}

// Waits for the run in the pane to end.
void waitForTheEnd(const TForm1& form) {
    while (form.runPane().running())
        QTest::qWait(50);
    settle();
}

// The batch run view of a window of its own: a batch running, its end, and
// the same files as jobs, some of which fail.
void batchRunTour() {
    QTemporaryDir programDir;
    FakeDialogs dialogs;
    FakeLauncher launcher;
    TForm1 form(dialogs, launcher, QDir::toNativeSeparators(programDir.path()) + QDir::separator());
    form.move(40, 40);
    form.resize(640, 440);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return;
    const auto listPictures = [&form] {
        zembrot::NameList names;
        for (const char* name :
             {"/home/ann/Photos/beach 2019.png", "/home/ann/Photos/dunes.png",
              "/home/ann/Photos/Z\xc3\xbcrich at night.png", "/home/ann/Photos/harbour.png",
              "/home/ann/Photos/lighthouse.png", "/home/ann/Photos/old scan.png"})
            names.push_back(name);
        form.WMDropFiles(std::move(names));
    };
    listPictures();
    form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
        ->setPlainText(QStringLiteral("printf 'Converting %s \\033[1mto WebP\\033[0m\\n' \"$4\"\n"
                                      "sleep 0.4\n"
                                      "case \"$4\" in\n"
                                      "  Z*|old*) echo \"$1: not a PNG file\" >&2; false ;;\n"
                                      "  *) echo \"  wrote /home/ann/out/$4.webp\" ;;\n"
                                      "esac\n"));
    press(form, "SpeedButton8");
    QTest::qWait(1100);
    shoot(form, QStringLiteral("9-batch-run"));
    waitForTheEnd(form);
    shoot(form, QStringLiteral("9b-batch-run-ended"));

    listPictures();
    form.findChild<QCheckBox*>(QStringLiteral("EachFileAsJob"))->setChecked(true);
    form.findChild<QSpinBox*>(QStringLiteral("JobsAtOnce"))->setValue(4);
    press(form, "SpeedButton22");
    press(form, "SpeedButton8");
    waitForTheEnd(form);
    shoot(form, QStringLiteral("9c-batch-run-jobs"));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    g_outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_outputDir);

    QTemporaryDir programDir;
    FakeDialogs dialogs;
    FakeLauncher launcher;
    TForm1 form(dialogs, launcher, QDir::toNativeSeparators(programDir.path()) + QDir::separator());
    TAboutBox aboutBox;
    form.setAboutBox(&aboutBox);
    form.move(40, 40);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    shoot(form, QStringLiteral("1-main-first-start"));

    // The names as bytes: one from an old archive is Latin-1, not UTF-8, and
    // one holds a tab; the list shows them on one line each.
    {
        zembrot::NameList names;
        for (const char* name : {
                 "/home/ann/Photos/beach 2019.jpeg",
                 "/home/ann/Photos/Z\xc3\xbcrich at night.png",
                 "/home/ann/Documents/report.final.pdf",
                 "/home/ann/Music/\xc3\x93lafur - Lag.flac",
                 "/mnt/archive/caf\xe9 old.png",
                 "/mnt/archive/notes\tdraft.txt",
             })
            names.push_back(name);
        form.WMDropFiles(std::move(names));
    }
    shoot(form, QStringLiteral("2-main-after-drop"));

    // The list grows the window from its designed size; made as small as it
    // goes, every control is still there.
    press(form, "SpeedButton7");
    auto* list = form.findChild<QListView*>(QStringLiteral("ListBox1"));
    list->setCurrentIndex(list->model()->index(1, 0));
    shoot(form, QStringLiteral("3-file-list"));
    const QSize grown = form.size();
    form.resize(1, 1);
    shoot(form, QStringLiteral("3a-file-list-smallest"));
    form.resize(1200, 800);

    // A whole camera archive, scrolled to its end.
    {
        zembrot::NameList many;
        for (int i = 0; i < 1000000; ++i)
            many.push_back("/mnt/archive/camera/IMG_" + std::to_string(1000000 + i) + ".jpeg");
        form.WMDropFiles(std::move(many));
    }
    list->scrollToBottom();
    list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 3, 0));
    shoot(form, QStringLiteral("3b-file-list-million"));

    // The list's own menu, over a selection of three.
    auto* listMenu = form.findChild<QMenu*>(QStringLiteral("ListPopupMenu"));
    if (listMenu) {
        const int last = list->model()->rowCount() - 1;
        list->selectionModel()->select(
            QItemSelection(list->model()->index(last - 4, 0), list->model()->index(last - 2, 0)),
            QItemSelectionModel::ClearAndSelect);
        shootMenu(form, *listMenu,
                  list->viewport()->mapToGlobal(list->visualRect(list->currentIndex()).center()),
                  QStringLiteral("3c-list-menu"));
    }
    form.resize(grown);

    press(form, "SpeedButton1");
    press(form, "SpeedButton9");
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    memo->setPlainText(QStringLiteral("echo \"Converting $4 ($5) from $3\"\n"
                                      "convert \"$1\" \"/home/ann/out/$4.webp\"\n"
                                      "# made by $0\n"));
    memo->setFocus();
    shoot(form, QStringLiteral("4-script-editor"));

    // The preview, with a token left unquoted where a name holds a blank:
    // as the editor grew, as small as it goes, and large.
    const QSize editorSize = form.size();
    memo->setPlainText(QStringLiteral("echo \"Converting $4 ($5) from $3\"\n"
                                      "convert \"$1\" /home/ann/out/$4.webp\n"
                                      "# made by $0\n"));
    press(form, "SpeedButton21");
    shoot(form, QStringLiteral("4b-script-preview"));
    form.resize(1, 1);
    shoot(form, QStringLiteral("4c-script-preview-smallest"));
    form.resize(1200, 800);
    shoot(form, QStringLiteral("4d-script-preview-large"));
    press(form, "SpeedButton21");
    form.resize(editorSize);
    memo->setPlainText(QStringLiteral("echo \"Converting $4 ($5) from $3\"\n"
                                      "convert \"$1\" \"/home/ann/out/$4.webp\"\n"
                                      "# made by $0\n"));

    press(form, "SpeedButton13");
    press(form, "SpeedButton12");
    press(form, "SpeedButton12");
    shoot(form, QStringLiteral("5-main-ready"));

    auto* menu = form.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    auto* panel = form.findChild<QWidget*>(QStringLiteral("Panel4"));
    if (menu && panel) {
        shootMenu(form, *menu, panel->mapToGlobal(QPoint(60, 20)), QStringLiteral("6-popup-menu"));
    }

    batchRunTour();

    {
        AddFolderDialog addFolder(
            &form, {QStringLiteral("/home/ann/Photos"), QStringLiteral("*.png *.jpg")}, false);
        addFolder.show();
        shoot(addFolder, QStringLiteral("6b-add-folder"));
    }

    QTimer::singleShot(400, &aboutBox, [&] {
        shoot(aboutBox, QStringLiteral("7-about-box"));
        aboutBox.accept();
    });
    press(form, "SpeedButton10");

    // The same box in a dark colour scheme: its texts take the scheme's colours.
    QApplication::setPalette(DarkPalette());
    QTimer::singleShot(400, &aboutBox, [&] {
        shoot(aboutBox, QStringLiteral("8-about-box-dark"));
        aboutBox.accept();
    });
    press(form, "SpeedButton10");
    return 0;
}
