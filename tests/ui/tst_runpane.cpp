// SPDX-License-Identifier: MIT
#include "tests/support/ChildProcesses.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/ListedNames.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"
#include "ui/FileListModel.h"
#include "ui/RunPane.h"
#include "ui/Zembrot1.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sched.h>
#include <sys/prctl.h>

Q_DECLARE_METATYPE(RunningBatchAnswer)

namespace {

// The end lines, with any time.
const QString kFinished = QStringLiteral("^Batch finished with exit status %1 after \\d+\\.\\d s$");
const QString kStopped = QStringLiteral("^Batch stopped after \\d+\\.\\d s$");

} // namespace

// The "Batch Run" view, driven through its widgets as a user drives it, with
// real batches run by /bin/sh. Every wait is for the thing itself.
class TestRunPane final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void batchOutputAndEnd_data();
    void batchOutputAndEnd();
    void lastLinesKept();
    void progressNeverGoesBack();
    void stop_data();
    void stop();
    void keysReachTheBatch_data();
    void keysReachTheBatch();
    void escapeLeavesTheBatchRunning();
    void paneGrowsTheWindowAndWorksAtItsSmallest();
    void jobsNameTheFailedFiles();
    void undoWhileJobsRun();
    void stopJobs();
    void closeWhileRunning_data();
    void closeWhileRunning();
    void runAgainWhileRunning_data();
    void runAgainWhileRunning();
    void choicesKeptInSettings();
    void jobsOfferedPerUsableCpu();
    void whereTheBatchRuns_data();
    void whereTheBatchRuns();

private:
    void createWindow();
    template <typename T = QWidget> T* child(const char* name) const {
        T* widget = m_form->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    QString dir(const QString& name = QString()) const {
        return name.isEmpty() ? m_dir->path() : m_dir->filePath(name);
    }
    QByteArray file(const QString& name) const { return QFile::encodeName(dir(name)); }
    // Lists the names, puts the script in the editor and presses Run Process.
    void run(const QString& script, const QByteArrayList& names);
    void runAsJobs(int atOnce) {
        child<QCheckBox>("EachFileAsJob")->setChecked(true);
        child<QSpinBox>("JobsAtOnce")->setValue(atOnce);
    }
    QString status() const { return child<QLabel>("RunStatus")->text(); }
    QString output() const { return child<QPlainTextEdit>("Memo4")->toPlainText(); }
    bool ended() const { return !m_form->runPane().running(); }
    bool paneShown() const { return child("Panel9")->isVisible() && child("Panel8")->isVisible(); }
    QByteArrayList listed() const { return NamesOf(m_form->fileList().names()); }
    QStringList failedRows() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<FakeLauncher> m_launcher;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<ModalAnswerer> m_modal;
};

void TestRunPane::initTestCase() {
    // What a stopped batch leaves behind comes back to this test, to be
    // waited for: a check afterwards sees whether anything still runs.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestRunPane::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<FakeDialogs>();
    m_launcher = std::make_unique<FakeLauncher>();
    m_modal = std::make_unique<ModalAnswerer>();
}

void TestRunPane::cleanup() {
    m_form.reset();
    QVERIFY2(m_modal->problems().isEmpty(),
             qPrintable(m_modal->problems().join(QStringLiteral("; "))));
    m_modal.reset();
    m_launcher.reset();
    m_dialogs.reset();
    QTRY_VERIFY(DescendantsEnded());
    m_dir.reset();
}

void TestRunPane::createWindow() {
    m_form = std::make_unique<TForm1>(*m_dialogs, *m_launcher, dir() + QLatin1Char('/'));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestRunPane::run(const QString& script, const QByteArrayList& names) {
    m_form->WMDropFiles(NameListOf(names));
    child<QPlainTextEdit>("Memo1")->setPlainText(script);
    child<QToolButton>("SpeedButton8")->click();
}

QStringList TestRunPane::failedRows() const {
    const QAbstractItemModel* model = child<QAbstractItemView>("FailedFiles")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + ": " +
                    model->index(row, 1).data().toString();
    return rows;
}

// ---- a batch in the window ----

// What the view shows is what a terminal shows; the end line gives the
// batch's status as the shell gives it.
void TestRunPane::batchOutputAndEnd_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("exitStatus");

    QTest::newRow("each file's lines, in order") << "echo \"$4 in $3\""
                                                 << "a in @W@\nb in @W@\n"
                                                 << 0;
    QTest::newRow("colours and cursor moves removed")
        << "printf '\\033[1;31m%s\\033[0m \\033[Kdone\\n' \"$4\""
        << "a done\nb done\n"
        << 0;
    QTest::newRow("a line rewritten after a carriage return")
        << "printf '%s 10%%\\r%s 100%%\\n' \"$4\" \"$4\""
        << "a 100%\nb 100%\n"
        << 0;
    QTest::newRow("standard error too, and a last line without its end")
        << "echo \"$4\" >&2\nprintf end"
        << "a\nendb\nend" << 0;
    QTest::newRow("the last command's status") << "echo $4\nfalse"
                                               << "a\nb\n"
                                               << 1;
    QTest::newRow("a last command that is missing")
        << "no-such-command-$4"
        << "@W@/RUN_BAT.BAT: 1: no-such-command-a: not found\n"
           "@W@/RUN_BAT.BAT: 2: no-such-command-b: not found\n"
        << 127;
    QTest::newRow("a batch that exits at once") << "exit 4"
                                                << "" << 4;
    QTest::newRow("a batch that kills itself") << "kill -KILL $$"
                                               << "" << 128 + SIGKILL;
    QTest::newRow("a terminal as commands see it") << "[ -t 0 ] && [ -t 1 ] && echo \"$TERM\"\nexit"
                                                   << "dumb\n"
                                                   << 0;
}

void TestRunPane::batchOutputAndEnd() {
    QFETCH(QString, script);
    QFETCH(QString, shown);
    QFETCH(int, exitStatus);
    shown.replace(QStringLiteral("@W@"), dir());
    createWindow();
    run(script, {file("a.png"), file("b.png")});
    QVERIFY(paneShown());
    QCOMPARE(m_form->fileList().count(), std::size_t(0));
    QCOMPARE(child<QLabel>("TotF")->text(), QStringLiteral("0"));
    QTRY_VERIFY(ended());
    QVERIFY2(QRegularExpression(kFinished.arg(exitStatus)).match(status()).hasMatch(),
             qPrintable(status()));
    QCOMPARE(output(), shown);
    QCOMPARE(child<QProgressBar>("RunProgress")->value(), 2);
    QCOMPARE(child<QProgressBar>("RunProgress")->maximum(), 2);
    QVERIFY(!child<QAbstractButton>("SpeedButton23")->isEnabled());
}

// The view keeps the last 10,000 lines, and says how many it let go.
void TestRunPane::lastLinesKept() {
    createWindow();
    run(QStringLiteral("i=0; while [ $i -lt 6000 ]; do echo \"$4 $i\"; i=$((i+1)); done"),
        {file("a"), file("b")});
    QTRY_VERIFY(ended());
    const QStringList lines = output().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 10001); // and the empty line being written
    QCOMPARE(lines.first(), QStringLiteral("a 2000"));
    QCOMPARE(lines[9999], QStringLiteral("b 5999"));
    QCOMPARE(child<QLabel>("DroppedLines")->text(),
             QStringLiteral("2000 earlier lines are not kept"));
}

// The shell reads its batch 8 KiB ahead of the command it runs; with a block
// of about 8 KiB per file, the count moves file by file, never back, and
// the end shows every file.
void TestRunPane::progressNeverGoesBack() {
    createWindow();
    QByteArrayList names;
    for (int i = 0; i < 40; ++i)
        names << file(QStringLiteral("f%1").arg(i));
    auto* progress = child<QProgressBar>("RunProgress");
    QList<int> seen;
    connect(progress, &QProgressBar::valueChanged, this, [&](int value) { seen << value; });
    run(QStringLiteral("sleep 0.02 # %1").arg(QString(8180, QLatin1Char('x'))), names);
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 20000);
    QVERIFY2(QRegularExpression(kFinished.arg(0)).match(status()).hasMatch(), qPrintable(status()));
    QCOMPARE(progress->maximum(), 40);
    QCOMPARE(progress->value(), 40);
    QVERIFY2(std::is_sorted(seen.begin(), seen.end()), qPrintable(QDebug::toString(seen)));
    // Seen on the way, not only at the end.
    QVERIFY2(seen.size() > 5, qPrintable(QDebug::toString(seen)));
}

// Stop ends the batch's whole process group within Stop's grace, also what
// it started in the background and what ignores SIGTERM, and says so.
void TestRunPane::stop_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("a command that waits") << "sleep 100";
    QTest::newRow("commands in the background") << "sleep 100 &\nsleep 100 &\nwait";
    QTest::newRow("a batch that ignores SIGTERM") << "trap '' TERM\nsleep 100\nsleep 100";
    QTest::newRow("a command that reads the keyboard") << "read line";
}

void TestRunPane::stop() {
    QFETCH(QString, script);
    createWindow();
    run(script, {file("a")});
    QTRY_VERIFY(status().startsWith(QStringLiteral("read up to file 1 of 1")));
    QElapsedTimer timer;
    timer.start();
    child<QAbstractButton>("SpeedButton23")->click();
    QVERIFY(!child<QAbstractButton>("SpeedButton23")->isEnabled());
    // A second Stop changes nothing.
    m_form->runPane().stop();
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 4000);
    QVERIFY(timer.elapsed() < 4000);
    QVERIFY2(QRegularExpression(kStopped).match(status()).hasMatch(), qPrintable(status()));
    QTRY_VERIFY(DescendantsEnded());
}

// While the batch runs, what is typed into its output goes to it as a
// terminal sends it: a question answered, a line edited, the end of input,
// an interrupt.
void TestRunPane::keysReachTheBatch_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("typed"); // "^C", "^D" and "<BS>" for those keys
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("exitStatus");

    QTest::newRow("an answer") << "printf 'Overwrite %s? ' \"$4\"; read answer; echo \"[$answer]\""
                               << "yes\n"
                               << "[yes]" << 0;
    QTest::newRow("an answer mended with Backspace") << "read answer; echo \"[$answer]\""
                                                     << "yex<BS>s\n"
                                                     << "[yes]" << 0;
    QTest::newRow("text that is not ASCII") << "read answer; echo \"[$answer]\""
                                            << "Zürich\n"
                                            << "[Zürich]" << 0;
    QTest::newRow("the end of input") << "wc -l"
                                      << "one\ntwo\n^D"
                                      << "2" << 0;
    QTest::newRow("an interrupt") << "sleep 100"
                                  << "^C"
                                  << "" << 128 + SIGINT;
}

void TestRunPane::keysReachTheBatch() {
    QFETCH(QString, script);
    QFETCH(QString, typed);
    QFETCH(QString, lastLine);
    QFETCH(int, exitStatus);
    createWindow();
    run(script, {file("a")});
    auto* view = child<QPlainTextEdit>("Memo4");
    QVERIFY(view->hasFocus());
    QTRY_VERIFY(status().startsWith(QStringLiteral("read up to file 1 of 1")));
    static const QRegularExpression pieces(QStringLiteral("(\\^C|\\^D|<BS>|\\n|[^\\^<\\n]+)"));
    for (const QRegularExpressionMatch& piece : pieces.globalMatch(typed)) {
        const QString text = piece.captured(1);
        if (text == QLatin1String("^C"))
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        else if (text == QLatin1String("^D"))
            QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
        else if (text == QLatin1String("<BS>"))
            QTest::keyClick(view, Qt::Key_Backspace);
        else if (text == QLatin1String("\n"))
            QTest::keyClick(view, Qt::Key_Return);
        else
            // As a keyboard sends it, a character that is not ASCII too.
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
    }
    QTRY_VERIFY(ended());
    QVERIFY2(QRegularExpression(kFinished.arg(exitStatus)).match(status()).hasMatch(),
             qPrintable(status()));
    if (!lastLine.isEmpty())
        QCOMPARE(output().trimmed().split(QLatin1Char('\n')).last().trimmed(), lastLine);
}

// Escape goes back to the main view and leaves the batch running; the main
// toolbar's "Show the batch run" brings the pane back.
void TestRunPane::escapeLeavesTheBatchRunning() {
    createWindow();
    auto* show = child<QAbstractButton>("SpeedButton24");
    QVERIFY(!show->isEnabled());
    run(QStringLiteral("read answer\necho \"[$answer]\""), {file("a")});
    QTRY_VERIFY(status().startsWith(QStringLiteral("read up to file 1 of 1")));
    QTest::keyClick(child("Memo4"), Qt::Key_Escape);
    QVERIFY(child("Panel3")->isVisible() && child("Panel4")->isVisible());
    QVERIFY(!paneShown());
    QVERIFY(m_form->runPane().running());
    QVERIFY(show->isEnabled());
    show->click();
    QVERIFY(paneShown());
    QVERIFY(child("Memo4")->hasFocus());
    QTest::keyClicks(child("Memo4"), QStringLiteral("still here"));
    QTest::keyClick(child("Memo4"), Qt::Key_Return);
    QTRY_VERIFY(ended());
    QVERIFY(output().endsWith(QStringLiteral("[still here]\n")));
    // The return button leaves the same way.
    child<QAbstractButton>("SpeedButton22")->click();
    QVERIFY(child("Panel4")->isVisible());
}

// Shown from the designed size, the pane grows the window to room for the
// output and its whole toolbar; made as small as it goes, every control of
// the toolbar is still there.
void TestRunPane::paneGrowsTheWindowAndWorksAtItsSmallest() {
    createWindow();
    QTRY_VERIFY(m_form->frameGeometry() != m_form->geometry());
    run(QStringLiteral("sleep 100"), {file("a")});
    QVERIFY(paneShown());
    QWidget* toolbar = child("Panel8");
    QTRY_VERIFY(m_form->width() >= std::max(600, toolbar->sizeHint().width()) &&
                m_form->height() >= 420);
    m_form->resize(1, 1);
    QCOMPARE(m_form->size(), m_form->minimumSize());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const QWidget* control : toolbar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden())
            continue;
        const QRect place(control->mapTo(m_form.get(), QPoint(0, 0)), control->size());
        QVERIFY2(m_form->rect().contains(place), qPrintable(control->objectName()));
        QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                 qPrintable(control->objectName()));
    }
    QVERIFY(child("Memo4")->height() > 0);
    child<QAbstractButton>("SpeedButton23")->click();
    QTRY_VERIFY(ended());
}

// ---- each file as a job ----

// Three of twenty fail, each in its own way: the pane names exactly those,
// in the list's order, with their status; Keep Failed Files lists them, as
// one change that Undo takes back.
void TestRunPane::jobsNameTheFailedFiles() {
    createWindow();
    QByteArrayList names;
    for (int i = 1; i <= 20; ++i)
        names << file(QStringLiteral("f%1.png").arg(i));
    // A name that is not UTF-8 among the failed ones keeps its bytes.
    names[6] = file(QStringLiteral("caf")) + "\xe9 7.png";
    runAsJobs(4);
    run(QStringLiteral("case \"$4\" in\n"
                       "f3) echo \"no such picture\"; exit 1 ;;\n"
                       "caf*) exit 2 ;;\n"
                       "f12) kill -TERM $$ ;;\n"
                       "*) echo \"$4 done\" ;;\n"
                       "esac"),
        names);
    QVERIFY(paneShown());
    QTRY_VERIFY(ended());
    QCOMPARE(child<QLabel>("RunCounts")->text(), QStringLiteral("17 of 20 files done, 3 failed"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Batch finished after \\d+\\.\\d s$"))
                 .match(status())
                 .hasMatch(),
             qPrintable(status()));
    QCOMPARE(child<QProgressBar>("RunProgress")->value(), 20);
    QCOMPARE(failedRows(),
             (QStringList{dir("f3.png: exit status 1"), dir("caf\ufffd 7.png: exit status 2"),
                          dir("f12.png: killed by SIGTERM")}));
    // Each job's output whole, under its file's name.
    QVERIFY(output().contains(
        QStringLiteral("\u2500\u2500 %1: exit status 1\nno such picture\n").arg(dir("f3.png"))));
    QVERIFY(output().contains(QStringLiteral("\u2500\u2500 %1\nf20 done\n").arg(dir("f20.png"))));

    auto* keep = child<QAbstractButton>("KeepFailedFiles");
    QVERIFY(keep->isEnabled());
    keep->click();
    QCOMPARE(listed(), (QByteArrayList{names[2], names[6], names[11]}));
    QCOMPARE(child<QLabel>("TotF")->text(), QStringLiteral("3"));
    QVERIFY(!keep->isEnabled());
    // One change: Undo gives the list as the run left it, empty.
    child<QAbstractButton>("SpeedButton22")->click();
    child<QAbstractButton>("SpeedButton7")->click();
    QTest::keyClick(child("ListBox1"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(listed(), QByteArrayList());
}

// While a run of jobs still reads the names, Ctrl+Z brings them back to the
// list in order, byte for byte; the run still names its failed files.
void TestRunPane::undoWhileJobsRun() {
    createWindow();
    const QByteArrayList names = {file("a.txt"), file("caf") + "\xe9 old.png", file("x\ny"),
                                  file("a.txt")};
    runAsJobs(2);
    run(QStringLiteral("sleep 1\ncase \"$4\" in x*) exit 5 ;; esac"), names);
    QCOMPARE(listed(), QByteArrayList());
    QVERIFY(m_form->runPane().running());
    child<QAbstractButton>("SpeedButton22")->click();
    child<QAbstractButton>("SpeedButton7")->click();
    QTest::keyClick(child("ListBox1"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(listed(), names);
    QTRY_VERIFY(ended());
    QCOMPARE(failedRows(), QStringList{dir("x\ufffdy: exit status 5")});
    QCOMPARE(listed(), names);
}

// Stop ends the running jobs and starts no more: those are not run, and are
// kept with the failed ones.
void TestRunPane::stopJobs() {
    createWindow();
    runAsJobs(2);
    run(QStringLiteral("sleep 100"), {file("a"), file("b"), file("c")});
    QTRY_COMPARE(child<QLabel>("RunCounts")->text(), QStringLiteral("0 done, 0 failed, 2 running"));
    child<QAbstractButton>("SpeedButton23")->click();
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 4000);
    QCOMPARE(child<QLabel>("RunCounts")->text(),
             QStringLiteral("0 of 3 files done, 2 failed, 1 not run"));
    QVERIFY2(QRegularExpression(kStopped).match(status()).hasMatch(), qPrintable(status()));
    QCOMPARE(failedRows(), (QStringList{dir("a: killed by SIGTERM"), dir("b: killed by SIGTERM"),
                                        dir("c: not run")}));
    child<QAbstractButton>("KeepFailedFiles")->click();
    QCOMPARE(listed(), (QByteArrayList{file("a"), file("b"), file("c")}));
}

// ---- questions while a batch runs ----

void TestRunPane::closeWhileRunning_data() {
    QTest::addColumn<RunningBatchAnswer>("answer");
    QTest::addColumn<bool>("byKey"); // Ctrl+Q in the output, which the batch does not get
    QTest::addColumn<bool>("closed");
    QTest::newRow("stop it and exit") << RunningBatchAnswer::Stop << false << true;
    QTest::newRow("cancel") << RunningBatchAnswer::Cancel << false << false;
    QTest::newRow("Ctrl+Q, stop it and exit") << RunningBatchAnswer::Stop << true << true;
    QTest::newRow("Ctrl+Q, cancel") << RunningBatchAnswer::Cancel << true << false;
}

void TestRunPane::closeWhileRunning() {
    QFETCH(RunningBatchAnswer, answer);
    QFETCH(bool, byKey);
    QFETCH(bool, closed);
    createWindow();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    run(QStringLiteral("sleep 100"), {file("a")});
    QTRY_VERIFY(status().startsWith(QStringLiteral("read up to file 1 of 1")));
    m_dialogs->batchAnswer = answer;
    if (byKey)
        QTest::keyClick(child("Memo4"), Qt::Key_Q, Qt::ControlModifier);
    else
        QCOMPARE(m_form->close(), closed);
    QCOMPARE(m_dialogs->batchQuestions, QList<RunningBatchQuestion>{RunningBatchQuestion::Exit});
    QCOMPARE(m_form->isVisible(), !closed);
    QCOMPARE(ended(), closed);
    QCOMPARE(QFile::exists(dir("ZEMBROT.INI")), closed);
    if (closed)
        QVERIFY2(QRegularExpression(kStopped).match(status()).hasMatch(), qPrintable(status()));
    // Once the batch has ended, nothing is asked.
    m_form->runPane().stopAndWait();
    QVERIFY(m_form->close());
    QCOMPARE(m_dialogs->batchQuestions.size(), 1);
}

// Another Run while one runs asks first: stop it and run, show it, or
// neither. Only a stop lets the new run write its batch and empty the list.
// A run that starts nothing in the window leaves the running one alone.
void TestRunPane::runAgainWhileRunning_data() {
    QTest::addColumn<RunningBatchAnswer>("answer");
    QTest::newRow("stop it and run") << RunningBatchAnswer::Stop;
    QTest::newRow("show it") << RunningBatchAnswer::Show;
    QTest::newRow("cancel") << RunningBatchAnswer::Cancel;
}

void TestRunPane::runAgainWhileRunning() {
    QFETCH(RunningBatchAnswer, answer);
    createWindow();
    run(QStringLiteral("echo first\nsleep 100"), {file("a")});
    QTRY_VERIFY(output().startsWith(QStringLiteral("first\n")));
    child<QAbstractButton>("SpeedButton22")->click();
    // Save: the batch is only written.
    child<QAbstractButton>("SpeedButton12")->click();
    m_dialogs->answers.push_back({dir("saved.sh")});
    run(QStringLiteral("echo saved"), {file("s")});
    QCOMPARE(readAll(dir("saved.sh")), QByteArray("echo saved\n"));
    QVERIFY(m_dialogs->batchQuestions.isEmpty());
    QVERIFY(m_form->runPane().running());
    // Save and Execute, then Execute: those start the batch in the window.
    child<QAbstractButton>("SpeedButton12")->click();
    child<QAbstractButton>("SpeedButton12")->click();
    m_dialogs->batchAnswer = answer;
    run(QStringLiteral("echo second"), {file("b")});
    QCOMPARE(m_dialogs->batchQuestions,
             QList<RunningBatchQuestion>{RunningBatchQuestion::RunAgain});
    const bool ran = answer == RunningBatchAnswer::Stop;
    QCOMPARE(listed(), ran ? QByteArrayList() : QByteArrayList{file("b")});
    QCOMPARE(paneShown(), answer != RunningBatchAnswer::Cancel);
    QCOMPARE(readAll(dir("RUN_BAT.BAT")),
             ran ? QByteArray("echo second\n") : QByteArray("echo first\nsleep 100\n"));
    if (ran) {
        QTRY_VERIFY(ended());
        QCOMPARE(output(), QStringLiteral("second\n"));
    } else {
        QVERIFY(m_form->runPane().running());
        QCOMPARE(output(), QStringLiteral("first\n"));
    }
}

// ---- the choices ----

// Where the batch runs and its jobs are kept in the settings file, and come
// back with the next window.
void TestRunPane::choicesKeptInSettings() {
    createWindow();
    child<QAbstractButton>("RunInTerminal")->click();
    runAsJobs(3);
    QVERIFY(m_form->close());
    const QByteArray ini = readAll(dir("ZEMBROT.INI"));
    QVERIFY2(ini.contains("\nRunIn=Terminal\n") && ini.contains("\nJobs=3\n"), ini.constData());

    createWindow();
    QVERIFY(child<QAbstractButton>("RunInTerminal")->isChecked());
    QVERIFY(child<QAbstractButton>("EachFileAsJob")->isChecked());
    QCOMPARE(child<QSpinBox>("JobsAtOnce")->value(), 3);
    child<QAbstractButton>("RunInWindow")->click();
    child<QCheckBox>("EachFileAsJob")->setChecked(false);
    QVERIFY(m_form->close());
    const QByteArray again = readAll(dir("ZEMBROT.INI"));
    QVERIFY2(again.contains("\nRunIn=Window\n") && again.contains("\nJobs=0\n"), again.constData());
}

// "Each File as a Job" offers one job per CPU the program may use (taskset,
// cgroups), not per CPU of the machine.
void TestRunPane::jobsOfferedPerUsableCpu() {
    cpu_set_t before;
    QCOMPARE(::sched_getaffinity(0, sizeof before, &before), 0);
    std::size_t first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
    createWindow();
    QCOMPARE(::sched_setaffinity(0, sizeof before, &before), 0);
    QVERIFY(!child<QCheckBox>("EachFileAsJob")->isChecked());
    QCOMPARE(child<QSpinBox>("JobsAtOnce")->value(), 1);
}

// A terminal is used where one is found; without one the window runs the
// batch and says why.
void TestRunPane::whereTheBatchRuns_data() {
    QTest::addColumn<bool>("chooseTerminal");
    QTest::addColumn<bool>("terminalFound");
    QTest::addColumn<bool>("inWindow");
    QTest::newRow("in the window") << false << true << true;
    QTest::newRow("in a terminal") << true << true << false;
    QTest::newRow("in the window when no terminal is found") << true << false << true;
}

void TestRunPane::whereTheBatchRuns() {
    QFETCH(bool, chooseTerminal);
    QFETCH(bool, terminalFound);
    QFETCH(bool, inWindow);
    m_launcher->terminal = terminalFound;
    createWindow();
    if (chooseTerminal)
        child<QAbstractButton>("RunInTerminal")->click();
    run(QStringLiteral("echo $4"), {file("a")});
    QCOMPARE(m_launcher->launched, inWindow ? QStringList() : QStringList{dir("RUN_BAT.BAT")});
    QCOMPARE(paneShown(), inWindow);
    QCOMPARE(m_form->runPane().hasRun(), inWindow);
    if (!inWindow)
        return;
    QTRY_VERIFY(ended());
    QCOMPARE(output(), QStringLiteral("a\n"));
    QCOMPARE(child<QLabel>("RunNote")->isVisible(), chooseTerminal);
}

QTEST_MAIN(TestRunPane)
#include "tst_runpane.moc"
