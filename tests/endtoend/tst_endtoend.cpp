// SPDX-License-Identifier: MIT
#include "platform/SystemLauncher.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"
#include "ui/About.h"
#include "ui/FileListModel.h"
#include "ui/QtDialogs.h"
#include "ui/Zembrot1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Clicks the named button as a user does; false when the window has none.
bool click(QWidget& window, const char* name) {
    auto* button = window.findChild<QToolButton*>(QLatin1String(name));
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Creates an empty file whose name is these bytes, UTF-8 or not.
bool createFile(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// The names in a folder as the file system spells them, sorted.
std::vector<std::string> namesIn(const QByteArray& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString()))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// Drops local files on a widget the way the window system delivers a drop:
// enter, move and drop through the application, so that they travel up to the
// first widget that accepts drops. The names go as a file manager writes
// them, as percent-encoded bytes.
void dropFiles(QWidget* target, const QByteArrayList& names) {
    QByteArray uriList;
    for (const QByteArray& name : names)
        uriList += "file://" + name.toPercentEncoding("/") + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

class TestEndToEnd final : public QObject {
    Q_OBJECT
private slots:
    // Qt's own file dialog keeps a history; in test mode it stays out of the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void userMakesAndRunsABatch();
};

void TestEndToEnd::userMakesAndRunsABatch() {
    QTemporaryDir programDir;
    QTemporaryDir workDir;
    QVERIFY(programDir.isValid() && workDir.isValid());
    const QString work = workDir.path();
    const QString first = work + QStringLiteral("/first file.txt");
    const QString second = work + QStringLiteral("/Zürich.data.csv");
    // A name from an old archive, in Latin-1: not UTF-8, so no dialog shows it.
    const QByteArray third = QFile::encodeName(work) + "/caf\xe9 old.png";
    for (const QByteArray& name : {QFile::encodeName(first), QFile::encodeName(second), third})
        QVERIFY(createFile(name));
    QVERIFY(QDir(work).mkdir(QStringLiteral("scripts")));
    const QString scriptFile = work + QStringLiteral("/scripts/make done.bsc");

    QtDialogs dialogs(false);
    zembrot::SystemLauncher launcher({.useTerminal = false, .shell = "/bin/sh"});
    const QString programDirectory =
        QDir::toNativeSeparators(programDir.path()) + QDir::separator();
    TForm1 form(dialogs, launcher, programDirectory);
    TAboutBox aboutBox;
    form.setAboutBox(&aboutBox);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto* list = form.findChild<QListView*>(QStringLiteral("ListBox1"));
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* totF = form.findChild<QLabel*>(QStringLiteral("TotF"));
    QVERIFY(list && memo && totF);

    ModalAnswerer answerer;

    // Two files at once through "Add files to list", one dropped from the
    // file manager.
    QVERIFY(click(form, "SpeedButton7"));
    answerer.expect("QFileDialog", [&](QWidget* dialog) {
        typeAndAccept(dialog, '"' + first + "\" \"" + second + '"');
    });
    QVERIFY(click(form, "SpeedButton3"));
    QTRY_COMPARE(list->model()->rowCount(), 2);
    dropFiles(list, {third});
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->index(0, 0).data().toString(), first);
    QCOMPARE(list->model()->index(1, 0).data().toString(), second);
    QCOMPARE(list->model()->index(2, 0).data().toString(), QString::fromUtf8(third));
    QCOMPARE(Bytes(form.fileList().name(2)), third);
    QVERIFY(click(form, "SpeedButton1"));
    QCOMPARE(totF->text(), QStringLiteral("3"));

    // The script, typed; saved, cleared and loaded back.
    QVERIFY(click(form, "SpeedButton9"));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("touch \"$3/$4.done\""));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("printf '%s\\n' \"$1\" >> \"$3/seen.txt\""));
    const QString typed = form.ScriptText();
    answerer.expect("QFileDialog", [&](QWidget* dialog) { typeAndAccept(dialog, scriptFile); });
    QVERIFY(click(form, "SpeedButton14"));
    QTRY_VERIFY(QFile::exists(scriptFile));
    QCOMPARE(readAll(scriptFile), QByteArray("touch \"$3/$4.done\"\r\n"
                                             "printf '%s\\n' \"$1\" >> \"$3/seen.txt\""));
    memo->clear();
    answerer.expect("QFileDialog", [&](QWidget* dialog) { typeAndAccept(dialog, scriptFile); });
    QVERIFY(click(form, "SpeedButton15"));
    QTRY_COMPARE(form.ScriptText(), typed);

    // The preview shows the batch before it runs, with nothing to warn about.
    auto* preview = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo3"));
    QVERIFY(preview && !preview->isVisible());
    QVERIFY(click(form, "SpeedButton21"));
    QVERIFY(preview->isVisible());
    const QString previewed = preview->toPlainText();
    QVERIFY(previewed.startsWith(QStringLiteral("touch \"") + work +
                                 QStringLiteral("/first file.done\"\n")));
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("Label4"))->isHidden());
    QVERIFY(click(form, "SpeedButton13"));

    // Run Process in Execute mode.
    QVERIFY(click(form, "SpeedButton8"));
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QVERIFY(answerer.allAnswered());

    // The lines end as /bin/sh needs them: LF only.
    const QByteArray folder = QFile::encodeName(work);
    const auto linesFor = [&folder](const QByteArray& name, const QByteArray& stem) {
        return "touch \"" + folder + "/" + stem + ".done\"\nprintf '%s\\n' \"" + name + "\" >> \"" +
               folder + "/seen.txt\"\n";
    };
    QCOMPARE(readAll(programDirectory + QStringLiteral("RUN_BAT.BAT")),
             linesFor(first.toUtf8(), "first file") + linesFor(second.toUtf8(), "Zürich") +
                 linesFor(third, "caf\xe9 old"));
    QCOMPARE(previewed,
             QString::fromUtf8(readAll(programDirectory + QStringLiteral("RUN_BAT.BAT"))));
    QCOMPARE(list->model()->rowCount(), 0);
    QCOMPARE(totF->text(), QStringLiteral("0"));

    // The batch ran in the window's run pane, which says how it ended.
    auto* status = form.findChild<QLabel*>(QStringLiteral("RunStatus"));
    QVERIFY(status && status->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(
        status->text().startsWith(QStringLiteral("Batch finished with exit status 0 after ")),
        10000);

    // The batch ran: every name was touched, in list order, with no CR in
    // them and the Latin-1 byte unchanged.
    const QString seen = work + QStringLiteral("/seen.txt");
    QTRY_COMPARE_WITH_TIMEOUT(readAll(seen),
                              first.toUtf8() + '\n' + second.toUtf8() + '\n' + third + '\n', 10000);
    QCOMPARE(namesIn(folder),
             (std::vector<std::string>{"Z\xc3\xbcrich.data.csv", "Z\xc3\xbcrich.done",
                                       "caf\xe9 old.done", "caf\xe9 old.png", "first file.done",
                                       "first file.txt", "scripts", "seen.txt"}));

    // Closing keeps what the next start needs.
    QVERIFY(form.close());
    const QList<QByteArray> lines =
        readAll(programDirectory + QStringLiteral("ZEMBROT.INI")).replace("\r\n", "\n").split('\n');
    const QByteArray scripts = work.toUtf8() + "/scripts/";
    for (const QByteArray& line : {"Script=" + programDirectory.toUtf8() + "RUN_BAT.BAT",
                                   QByteArray("Mode=0"), "Input=" + scripts, "Output=" + scripts,
                                   QByteArray("BatchDir="), "FilesDir=" + work.toUtf8() + "/"}) {
        QVERIFY2(lines.contains(line), line.constData());
    }
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
