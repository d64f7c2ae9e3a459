// SPDX-License-Identifier: MIT
#include "core/Error.h"
#include "engine/FileBlocks.h"
#include "platform/BatchProcess.h"
#include "tests/support/BatchRuns.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <vector>

using namespace batchruns;
using Kind = zembrot::ProcessStatus::Kind;

Q_DECLARE_METATYPE(zembrot::ProcessStatus::Kind)

class TestBatchProcess final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsOutputAndStatus_data();
    void showsOutputAndStatus();
    void runsAsInATerminal();
    void keysReachTheBatch_data();
    void keysReachTheBatch();
    void progressFollowsTheShell();
    void positionUnknownWithoutTheShell();
    void stopEndsTheWholeGroup_data();
    void stopEndsTheWholeGroup();
    void endOfTheBatchHangsUpItsTerminal();
    void folderRemovedDuringTheRun();
    void failuresToStart_data();
    void failuresToStart();

private:
    // Writes the batch into the work folder and starts it.
    std::unique_ptr<WatchedBatch> start(const QByteArray& script,
                                        const zembrot::BatchProcessOptions& options = {});
    std::string batchPath() const { return m_work->filePath("run me.bat").toStdString(); }

    std::unique_ptr<QTemporaryDir> m_work;
};

void TestBatchProcess::initTestCase() {
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestBatchProcess::init() {
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestBatchProcess::cleanup() {
    // Nothing a batch started outlives its run.
    QTRY_VERIFY(DescendantsEnded());
    m_work.reset();
}

std::unique_ptr<WatchedBatch> TestBatchProcess::start(const QByteArray& script,
                                                      const zembrot::BatchProcessOptions& options) {
    if (!writeFile(batchPath(), script))
        return nullptr;
    return std::make_unique<WatchedBatch>(zembrot::StartBatchProcess(batchPath(), options));
}

void TestBatchProcess::showsOutputAndStatus_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArrayList>("lastLines");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("code");

    QTest::newRow("output and exit status")
        << QByteArray("echo hello\nprintf 'in \\033[1;31mred\\033[0m\\n'\nexit 3\n")
        << QByteArrayList{"hello", "in red"} << Kind::Exited << 3;
    QTest::newRow("a last line without a line end")
        << QByteArray("printf 'no line end'\n") << QByteArrayList{"no line end"} << Kind::Exited
        << 0;
    QTest::newRow("much output just before the end")
        << QByteArray("i=0; while [ $i -lt 20000 ]; do echo \"line $i\"; i=$((i+1)); done\n")
        << QByteArrayList{"line 19998", "line 19999"} << Kind::Exited << 0;
    QTest::newRow("a shell killed by a signal")
        << QByteArray("echo before\nkill -KILL $$\necho after\n") << QByteArrayList{"before"}
        << Kind::Killed << SIGKILL;
    QTest::newRow("a missing command last")
        << QByteArray("echo before\nno-such-command-here 2>/dev/null\n") << QByteArrayList{"before"}
        << Kind::Exited << 127;
}

// A batch that ends at once loses none of its output: each case runs a few
// times over, as the end and the last output race.
void TestBatchProcess::showsOutputAndStatus() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArrayList, lastLines);
    QFETCH(Kind, kind);
    QFETCH(int, code);

    for (int round = 0; round < 10; ++round) {
        const std::unique_ptr<WatchedBatch> batch = start(script);
        QVERIFY(batch);
        QVERIFY(batch->untilEnd());
        QCOMPARE(batch->lines().mid(batch->lines().size() - lastLines.size()), lastLines);
        QCOMPARE(batch->end()->status.kind, kind);
        QCOMPARE(batch->end()->status.code, code);
        QVERIFY(!batch->end()->stopped);
        QCOMPARE(batch->process().outputFd(), -1);
    }
}

void TestBatchProcess::runsAsInATerminal() {
    // The shell reads the batch itself, in its folder; it leads a session and
    // process group of its own, on a terminal without flow control, of the
    // size asked for.
    const std::unique_ptr<WatchedBatch> batch =
        start("tr '\\0' ' ' < /proc/$$/cmdline; echo\n"
              "pwd -P\n"
              "echo \"TERM=$TERM\"\n"
              "[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo on a terminal\n"
              "stat=$(cut -d')' -f2 /proc/$$/stat); set -- $stat\n"
              "[ \"$3\" = $$ ] && [ \"$4\" = $$ ] && echo own group and session\n"
              "stty -a | grep -o -e -ixon\n"
              "stty size\n",
              {.interpreter = "/bin/sh", .columns = 132, .rows = 50});
    QVERIFY(batch);
    QVERIFY(batch->untilEnd());
    const QByteArray folder = QFile::encodeName(QDir(m_work->path()).canonicalPath());
    QCOMPARE(batch->lines(),
             (QByteArrayList{"/bin/sh " + QFile::encodeName(m_work->filePath("run me.bat")) + " ",
                             folder, "TERM=dumb", "on a terminal", "own group and session", "-ixon",
                             "50 132"}));
    QCOMPARE(batch->end()->status.kind, Kind::Exited);
    QCOMPARE(batch->end()->status.code, 0);
}

void TestBatchProcess::keysReachTheBatch_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("answer"); // the batch's last line
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("code");

    QTest::newRow("a typed line") << QByteArray("yes\r") << QByteArray("got yes") << Kind::Exited
                                  << 0;
    QTest::newRow("Backspace edits the line")
        << QByteArray("yez\x7fs\r") << QByteArray("got yes") << Kind::Exited << 0;
    // With flow control Ctrl+S would hold all output, and the batch with it.
    QTest::newRow("Ctrl+S freezes nothing")
        << QByteArray("\x13yes\r") << QByteArray("got yes") << Kind::Exited << 0;
    // With no job control, nothing could continue a batch that Ctrl+Z stopped;
    // the batch's group is not one a terminal can stop.
    QTest::newRow("Ctrl+Z stops nothing")
        << QByteArray("\x1ayes\r") << QByteArray("got yes") << Kind::Exited << 0;
    QTest::newRow("Ctrl+D ends the input")
        << QByteArray("\x04") << QByteArray("got ") << Kind::Exited << 0;
    QTest::newRow("Ctrl+C interrupts")
        << QByteArray("\x03") << QByteArray("question?^C") << Kind::Killed << SIGINT;
}

void TestBatchProcess::keysReachTheBatch() {
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, answer);
    QFETCH(Kind, kind);
    QFETCH(int, code);

    const std::unique_ptr<WatchedBatch> batch =
        start("printf 'question?'\nread answer\necho \"got $answer\"\n"
              "i=0; while [ $i -lt 2000 ]; do echo \"more $i\"; i=$((i+1)); done\n"
              "echo \"got $answer\"\n");
    QVERIFY(batch);
    QVERIFY(batch->until([&] { return batch->text().currentLine() == "question?"; }));
    batch->process().sendKeys(View(keys));
    QVERIFY(batch->untilEnd());
    QCOMPARE(batch->lines().last(), answer);
    QCOMPARE(batch->end()->status.kind, kind);
    QCOMPARE(batch->end()->status.code, code);
}

void TestBatchProcess::progressFollowsTheShell() {
    // Each file's block waits for Enter and fills about 8 KiB, as far as
    // dash reads ahead: the count can be checked at every step.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("/files/f" + std::to_string(100 + i) + ".txt");
    const std::string script = "echo \"step $4\"\r\nread x\r\n# " + std::string(8000, 'p') + "\r\n";
    const WrittenBatch written = WriteBatch(batchPath(), script, names);
    WatchedBatch batch(zembrot::StartBatchProcess(written.path));

    std::size_t before = 0;
    for (std::size_t file = 1; file <= names.size(); ++file) {
        const QByteArray step = "step f" + QByteArray::number(99 + static_cast<int>(file));
        QVERIFY(batch.until([&] { return batch.shows(step); }));
        const std::optional<std::uint64_t> position = batch.process().readPosition();
        QVERIFY(position);
        const std::size_t read = zembrot::FilesReadUpTo(written.ends, *position);
        // At this file or a little ahead of it, never back.
        if (read < std::max(before, file) || read > file + 2)
            QFAIL(qPrintable(QStringLiteral("at file %1 of %2, read up to file %3 (before: %4)")
                                 .arg(file)
                                 .arg(names.size())
                                 .arg(read)
                                 .arg(before)));
        before = read;
        batch.process().sendKeys("\r");
    }
    QCOMPARE(before, names.size());
    QVERIFY(batch.untilEnd());
    QCOMPARE(batch.end()->status.code, 0);
    QCOMPARE(batch.process().readPosition(), std::nullopt);
}

void TestBatchProcess::positionUnknownWithoutTheShell() {
    // Once the shell has become another program, nothing tells how far the
    // batch has come: the window shows a busy bar.
    const std::unique_ptr<WatchedBatch> batch = start("echo started\nexec sleep 100\n");
    QVERIFY(batch);
    QVERIFY(batch->until([&] { return !batch->process().readPosition().has_value(); }));
    batch->process().stop();
    QVERIFY(batch->untilEnd());
}

void TestBatchProcess::stopEndsTheWholeGroup_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("signal"); // that ended the shell

    // Every process notes its number in "pids"; "started" says all are there.
    const QByteArray sleeper = "sh -c 'echo $$ >> pids; exec sleep 100'";
    QTest::newRow("a command in the foreground")
        << "echo $$ > pids\necho started\n" + sleeper + "\n"
        << SIGTERM;
    QTest::newRow("a command in the background")
        << "echo $$ > pids\n" + sleeper +
               " &\nwhile [ $(wc -l < pids) -lt 2 ]; do :; done\n"
               "echo started\nwait\n"
        << SIGTERM;
    QTest::newRow("a shell that ignores SIGTERM")
        << "trap '' TERM\necho $$ > pids\necho started\n" + sleeper + "\n"
        << SIGKILL;
    QTest::newRow("a command that outlives the shell")
        << QByteArray(
               "echo $$ > pids\nsh -c 'trap \"\" TERM HUP; echo $$ >> pids; exec sleep 100' &\n"
               "while [ $(wc -l < pids) -lt 2 ]; do :; done\necho started\nwait\n")
        << SIGTERM;
    QTest::newRow("a command that outlives the shell, away from the terminal")
        << QByteArray("echo $$ > pids\nsh -c 'trap \"\" TERM HUP; echo $$ >> pids; exec sleep 100' "
                      "< /dev/null > /dev/null 2>&1 &\n"
                      "while [ $(wc -l < pids) -lt 2 ]; do :; done\necho started\nwait\n")
        << SIGTERM;
}

void TestBatchProcess::stopEndsTheWholeGroup() {
    QFETCH(QByteArray, script);
    QFETCH(int, signal);

    const std::unique_ptr<WatchedBatch> batch = start(script);
    QVERIFY(batch);
    const QString pids = m_work->filePath("pids");
    QVERIFY(
        batch->until([&] { return batch->shows("started") && readAll(pids).count('\n') == 2; }));
    const Clock::time_point stop = Clock::now();
    batch->process().stop();
    batch->process().stop(); // pressed twice
    QVERIFY(batch->untilEnd(4s));
    QVERIFY(Clock::now() - stop < 4s);
    QVERIFY(batch->end()->stopped);
    QCOMPARE(batch->end()->status.kind, Kind::Killed);
    QCOMPARE(batch->end()->status.code, signal);
    QVERIFY(batch->end()->elapsed > 0s);
    // Nothing of the group is left.
    QTRY_VERIFY(DescendantsEnded());

    // Stop after the end does nothing.
    batch->process().stop();
    const zembrot::BatchActivity after = batch->process().poll();
    QVERIFY(after.output.empty() && !after.end);
}

void TestBatchProcess::endOfTheBatchHangsUpItsTerminal() {
    // As when a terminal window closes after its shell: the batch's end is
    // reported at once, and a command it left running gets SIGHUP.
    const std::unique_ptr<WatchedBatch> batch = start("sleep 100 &\necho done\n");
    QVERIFY(batch);
    QVERIFY(batch->untilEnd(4s));
    QCOMPARE(batch->end()->status.code, 0);
    QVERIFY(batch->shows("done"));
}

void TestBatchProcess::folderRemovedDuringTheRun() {
    // The shell goes on reading its open batch, beyond what it read ahead
    // before the folder went, and its position can still be read.
    const std::unique_ptr<WatchedBatch> batch =
        start("rm -r \"$(pwd)\"\necho removed\nread x\n# " + QByteArray(20000, 'p') +
              "\necho still read\n");
    QVERIFY(batch);
    QVERIFY(batch->until([&] { return batch->shows("removed"); }));
    QVERIFY(!QFile::exists(m_work->path()));
    QVERIFY(batch->process().readPosition());
    batch->process().sendKeys("\r");
    QVERIFY(batch->untilEnd());
    QVERIFY(batch->shows("still read"));
    QCOMPARE(batch->end()->status.code, 0);
}

void TestBatchProcess::failuresToStart_data() {
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<bool>("batchExists");

    QTest::newRow("no such interpreter") << "/nonexistent/sh" << true;
    QTest::newRow("interpreter is not executable") << "@work@/not executable" << true;
    QTest::newRow("batch file missing") << "/bin/sh" << false;
}

void TestBatchProcess::failuresToStart() {
    QFETCH(QString, interpreter);
    QFETCH(bool, batchExists);

    if (batchExists)
        QVERIFY(writeFile(batchPath(), "touch started\n"));
    // A file of our own without execute bits, which even root cannot run.
    if (interpreter.startsWith("@work@/")) {
        interpreter = m_work->filePath(interpreter.mid(7));
        QVERIFY(writeFile(interpreter, "#!/bin/sh\ntouch started\n"));
    }
    QString error;
    try {
        zembrot::StartBatchProcess(batchPath(), {.interpreter = interpreter.toStdString()});
    } catch (const zembrot::Error& failure) {
        error = QString::fromStdString(failure.what());
    }
    QCOMPARE(error, QString::fromStdString("Unable to run " + batchPath()));
    QVERIFY(!QFile::exists(m_work->filePath("started")));
}

QTEST_GUILESS_MAIN(TestBatchProcess)
#include "tst_batchprocess.moc"
