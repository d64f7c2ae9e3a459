#include "platform/PosixLauncher.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestFiles.h"
#include "ui/About.h"
#include "ui/QtDialogs.h"
#include "ui/Zembrot1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

// Clicks the named button as a user does; false when the window has none.
bool click(QWidget& window, const char* name) {
    auto* button = window.findChild<QToolButton*>(QLatin1String(name));
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Drops local files on a widget the way the window system delivers a drop:
// enter, move and drop through the application, so that they travel up to the
// first widget that accepts drops.
void dropFiles(QWidget* target, const QStringList& names) {
    QList<QUrl> urls;
    for (const QString& name : names)
        urls.append(QUrl::fromLocalFile(name));
    QMimeData data;
    data.setUrls(urls);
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
    for (const QString& name : {first, second}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(work).mkdir(QStringLiteral("scripts")));
    const QString scriptFile = work + QStringLiteral("/scripts/make done.bsc");

    QtDialogs dialogs(false);
    zembrot::PosixLauncher launcher({.useTerminal = false, .interpreter = "/bin/sh"});
    const QString programDirectory =
        QDir::toNativeSeparators(programDir.path()) + QDir::separator();
    TForm1 form(dialogs, launcher, programDirectory);
    TAboutBox aboutBox;
    form.setAboutBox(&aboutBox);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* totF = form.findChild<QLabel*>(QStringLiteral("TotF"));
    QVERIFY(list && memo && totF);

    ModalAnswerer answerer;

    // One file through "Add files to list", one dropped from the file manager.
    QVERIFY(click(form, "SpeedButton7"));
    answerer.expect("QFileDialog", [&](QWidget* dialog) { typeAndAccept(dialog, first); });
    QVERIFY(click(form, "SpeedButton3"));
    QTRY_COMPARE(list->count(), 1);
    dropFiles(list, {second});
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), first);
    QCOMPARE(list->item(1)->text(), second);
    QVERIFY(click(form, "SpeedButton1"));
    QCOMPARE(totF->text(), QStringLiteral("2"));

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
    QVERIFY(click(form, "SpeedButton13"));

    // Run Process in Execute mode.
    QVERIFY(click(form, "SpeedButton8"));
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QVERIFY(answerer.allAnswered());

    // The lines end as /bin/sh needs them: LF only.
    const QByteArray folder = work.toUtf8();
    const QByteArray expected = "touch \"" + folder + "/first file.done\"\n" + "printf '%s\\n' \"" +
                                first.toUtf8() + "\" >> \"" + folder + "/seen.txt\"\n" +
                                "touch \"" + folder + "/Zürich.done\"\n" + "printf '%s\\n' \"" +
                                second.toUtf8() + "\" >> \"" + folder + "/seen.txt\"\n";
    QCOMPARE(readAll(programDirectory + QStringLiteral("RUN_BAT.BAT")), expected);
    QCOMPARE(list->count(), 0);
    QCOMPARE(totF->text(), QStringLiteral("0"));

    // The batch ran: both names were touched, in list order, with no CR in them.
    const QString seen = work + QStringLiteral("/seen.txt");
    QTRY_COMPARE_WITH_TIMEOUT(readAll(seen), first.toUtf8() + '\n' + second.toUtf8() + '\n', 10000);
    QVERIFY(QFile::exists(work + QStringLiteral("/first file.done")));
    QVERIFY(QFile::exists(work + QStringLiteral("/Zürich.done")));
    QCOMPARE(QDir(work).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 5);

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
