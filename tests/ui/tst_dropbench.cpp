// SPDX-License-Identifier: MIT
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/ForeignUriList.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TestBytes.h"
#include "ui/FileListModel.h"
#include "ui/RunPane.h"
#include "ui/Zembrot1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The name of picture i, as a camera folder holds them.
QByteArray pictureName(int i) {
    return "/home/user/pictures/holiday 2024/IMG_" + QByteArray::number(i).rightJustified(7, '0') +
           ".jpeg";
}

// That many pictures put in the window's list as a drop puts them.
void dropPictures(TForm1& form, int count) {
    zembrot::NameList names;
    for (int i = 0; i < count; ++i)
        names.push_back(View(pictureName(i)));
    form.WMDropFiles(std::move(names));
}

QByteArray listedName(const TForm1& form, int row) {
    return Bytes(form.fileList().name(std::size_t(row)));
}

// What a file manager hands over for that many pictures: a URL list of
// local names, one a line.
QByteArray pictureUriList(int count) {
    QByteArray list;
    list.reserve(qsizetype(count) * 64);
    for (int i = 0; i < count; ++i)
        list += "file://" + pictureName(i).replace(" ", "%20") + "\r\n";
    return list;
}

// A window over a fresh program folder, with stand-in dialogs and launcher,
// shown at size (or the size it starts with, when that is not valid).
struct ShownWindow {
    explicit ShownWindow(QSize size = QSize()) {
        if (size.isValid())
            form.resize(size);
        form.show();
    }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeLauncher launcher;
    const QString programDirectory = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    TForm1 form{dialogs, launcher, programDirectory};
};

} // namespace

// A drop of many names from the file manager, the way the platform delivers
// it to the shown window, until the count is shown and the window drawn; and
// a run over as many names from the button. The times are printed; the
// memory the program holds with the names listed is checked against its bars.
class BenchDrop final : public QObject {
    Q_OBJECT
private slots:
    void drop_data();
    void drop();
    void runFromButton_data();
    void runFromButton();
    void previewWhileTyping_data();
    void previewWhileTyping();
};

void BenchDrop::drop_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("listShown"); // the file list view is open during the drop
    QTest::addColumn<long>("barKilobytes");
    QTest::newRow("1,000 names") << 1000 << false << 60L * 1024;
    QTest::newRow("100,000 names") << 100000 << false << 60L * 1024;
    QTest::newRow("1,000,000 names") << 1000000 << false << 150L * 1024;
    QTest::newRow("1,000,000 names, list open") << 1000000 << true << 150L * 1024;
}

void BenchDrop::drop() {
    QFETCH(int, count);
    QFETCH(bool, listShown);
    QFETCH(long, barKilobytes);
    ShownWindow window(QSize(460, 250));
    QVERIFY(window.dir.isValid());
    TForm1& form = window.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = form.findChild<QListView*>(QStringLiteral("ListBox1"));
    if (listShown)
        form.SpeedButton7Click();
    QApplication::processEvents();

    const long before = ResidentKilobytes();
    auto data = std::make_unique<ForeignUriList>(pictureUriList(count));
    const qsizetype listBytes = data->data(QStringLiteral("text/uri-list")).size();
    QBENCHMARK_ONCE {
        const QPoint at = form.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.windowHandle(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.windowHandle(), &dropped);
        QApplication::processEvents();
        form.repaint();
    }
    data.reset();
    QCOMPARE(form.fileList().count(), std::size_t(count));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("TotF"))->text(), QString::number(count));
    QCOMPARE(listedName(form, count - 1), pictureName(count - 1));

    // The list view shown with every name in it and scrolled to its end, as
    // a user looks at it; then the memory the program holds.
    if (!listShown)
        form.SpeedButton7Click();
    QApplication::processEvents();
    list->scrollToBottom();
    form.repaint();
    const long listed = ResidentKilobytes();
    qInfo("%d names, a URL list of %lld bytes: resident memory %ld kB before the drop, %ld kB "
          "with the names listed, %ld kB at most",
          count, static_cast<long long>(listBytes), before, listed, ResidentKilobytes("VmHWM:"));
    QVERIFY(list->verticalScrollBar()->value() > 0 || count < 100);
    if (kMemoryMeasured)
        QVERIFY2(listed < barKilobytes, qPrintable(QString::number(listed)));

    // Delete still removes the selected entry alone, and no other, and
    // selects the one that followed it.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(count - 2, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(form.fileList().count(), std::size_t(count - 1));
    QCOMPARE(listedName(form, count - 3), pictureName(count - 3));
    QCOMPARE(listedName(form, count - 2), pictureName(count - 1));
    QCOMPARE(list->currentIndex().row(), count - 2);
}

void BenchDrop::runFromButton_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("inWindow"); // the batch starts in the run pane, not the launcher
    QTest::newRow("1,000 names") << 1000 << false;
    QTest::newRow("100,000 names") << 100000 << false;
    QTest::newRow("1,000,000 names") << 1000000 << false;
    QTest::newRow("1,000,000 names, run in the window") << 1000000 << true;
}

// "Run Process" over the listed names in Execute mode: the run file written,
// the list emptied and the count shown once; in the window, also where each
// file's lines end counted and the batch started in the run pane. The batch
// there does nothing, and is stopped.
void BenchDrop::runFromButton() {
    QFETCH(int, count);
    QFETCH(bool, inWindow);
    ShownWindow window;
    QVERIFY(window.dir.isValid());
    TForm1& form = window.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QAbstractButton*>(inWindow ? QStringLiteral("RunInWindow")
                                              : QStringLiteral("RunInTerminal"))
        ->click();
    dropPictures(form, count);
    form.SpeedButton9Click();
    form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
        ->setPlainText(
            inWindow ? QStringLiteral(": \"$4\"\n: -p \"$3/done\"\n: \"$1\" \"$3/done/$4.$5\"")
                     : QStringLiteral("echo \"$4\"\nmkdir -p \"$3/done\"\ncp \"$1\" "
                                      "\"$3/done/$4.$5\""));
    form.SpeedButton13Click();

    QBENCHMARK_ONCE {
        form.findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
        form.repaint();
    }
    QCOMPARE(window.launcher.launched.size(), inWindow ? 0 : 1);
    QCOMPARE(form.runPane().hasRun(), inWindow);
    QCOMPARE(form.fileList().count(), std::size_t(0));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("TotF"))->text(), QStringLiteral("0"));
    QVERIFY(QFileInfo(window.programDirectory + QStringLiteral("RUN_BAT.BAT")).size() >
            count * 100);
    form.runPane().stopAndWait();
    QVERIFY(!form.runPane().running());
}

void BenchDrop::previewWhileTyping_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("scriptBytes"); // the longest line the script holds, about
    QTest::addColumn<bool>("quoteNames");
    QTest::newRow("1,000 names") << 1000 << 40 << true;
    QTest::newRow("1,000,000 names") << 1000000 << 40 << true;
    QTest::newRow("1,000,000 names as they are") << 1000000 << 40 << false;
    QTest::newRow("1,000,000 names, a script line of 32,000 bytes") << 1000000 << 32000 << true;
}

// Ten keystrokes in the editor with the preview open, 50 ms apart or, when
// the last one is shown later, as soon as it is: how long
// each takes to be shown in the preview, drawn. The times are printed.
void BenchDrop::previewWhileTyping() {
    QFETCH(int, count);
    QFETCH(int, scriptBytes);
    QFETCH(bool, quoteNames);
    ShownWindow window(QSize(800, 600));
    QVERIFY(window.dir.isValid());
    TForm1& form = window.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    dropPictures(form, count);
    form.SpeedButton9Click();
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* preview = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo3"));
    const QString padding(std::max(0, scriptBytes - 40), u'x');
    memo->setPlainText(QStringLiteral("mkdir -p \"$3/done\"\ncp $1 \"$3/done/$4.$5\" ") + padding +
                       QStringLiteral("\necho "));
    form.findChild<QToolButton*>(QStringLiteral("SpeedButton21"))->click();
    if (!quoteNames)
        form.findChild<QToolButton*>(QStringLiteral("SpeedButton25"))->click();
    memo->moveCursor(QTextCursor::End);
    QVERIFY(preview->toPlainText().contains(QStringLiteral("\necho \n")));

    QList<qint64> delays;
    QString typed;
    QElapsedTimer clock;
    for (int key = 0; key < 10; ++key) {
        clock.start();
        const QChar letter(u'a' + key);
        QTest::keyClick(memo, letter.toLatin1());
        typed += letter;
        const QString shown = QStringLiteral("\necho ") + typed + u'\n';
        // The time is measured, not held to a bar here: the wait only ends a
        // preview that never shows the keystroke.
        while (!preview->toPlainText().contains(shown) && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        preview->viewport()->repaint();
        delays << clock.elapsed();
        QVERIFY2(preview->toPlainText().contains(shown), qPrintable(typed));
        while (clock.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    std::sort(delays.begin(), delays.end());
    qInfo("%d names: each keystroke shown in the preview after %lld ms at most, %lld ms median",
          count, delays.last(), delays[delays.size() / 2]);
    // Each name has a blank: as they are, the unquoted one warns; quoted,
    // nothing does (and no two files give one name).
    QTRY_COMPARE(form.findChild<QLabel*>(QStringLiteral("Label4"))->isVisible(), !quoteNames);
}

QTEST_MAIN(BenchDrop)
#include "tst_dropbench.moc"
