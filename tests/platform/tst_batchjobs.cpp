// SPDX-License-Identifier: MIT
#include "core/Error.h"
#include "platform/BatchJobs.h"
#include "tests/support/BatchRuns.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <vector>

using namespace batchruns;

namespace {

// Counts from 1 while results count from 0, so file 0 is f101 and file 2 is f103. The scripts see
// that short form as $4. The files themselves need not exist, as the scripts use only their names.
std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("/files/f" + std::to_string(100 + i) + ".txt");
    return names;
}

} // namespace

// Each test writes a batch into a fresh folder, starts its jobs and lets WatchedJobs drive them to
// the end while it compares results and counts. Jobs run in that folder, so test and scripts
// signal each other through files there: a script leaves "ready" or "started", the test writes
// "go". Processes left by a job must have ended before the folder is taken away.
class TestBatchJobs final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aResultForEveryFile();
    void howAJobRuns();
    void parallelAtMost();
    void blockOfOneMegabyte();
    void keepsTheLastOutput();
    void stopEndsEveryJob();
    void quietWhileJobsWait_data();
    void quietWhileJobsWait();
    void folderRemovedDuringTheRun();
    void failuresToStart_data();
    void failuresToStart();

private:
    // The space in the file's name is part of the test: a path passed on without care would fall
    // apart there.
    WrittenBatch write(const std::string& script, const std::vector<std::string>& names) const {
        return WriteBatch(m_work->filePath("run me.bat").toStdString(), script, names);
    }

    // Made anew for each test function and each data row, so no marker file is left over from the
    // one before.
    std::unique_ptr<QTemporaryDir> m_work;
};

// Makes this process the one that inherits orphans. Without it, a command whose shell has ended
// would move to another parent, out of reach of the wait in cleanup().
void TestBatchJobs::initTestCase() {
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestBatchJobs::init() {
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

// The wait comes first, since a process still running could write into the folder while it is
// removed. If the wait fails, the macro returns early and the next init() replaces the folder.
void TestBatchJobs::cleanup() {
    QTRY_VERIFY(DescendantsEnded());
    m_work.reset();
}

void TestBatchJobs::aResultForEveryFile() {
    // 3 of 20 fail, one of them killed by a signal: exactly those are named,
    // and every job's output is its own, whole.
    const WrittenBatch batch = write("echo \"start $4\"\r\n"
                                     "case $4 in f103|f111) exit 1;; f117) kill -TERM $$;; esac\r\n"
                                     "echo \"end $4\"\r\n",
                                     Names(20));
    WatchedJobs run(zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 4}));
    QVERIFY(run.untilFinished());

    QCOMPARE(run.results().size(), std::size_t{20});
    // Four jobs at a time may end in any order; the map sorts the failures by file for the
    // comparison.
    std::map<std::size_t, QString> failed;
    for (const zembrot::JobResult& result : run.results()) {
        const QByteArray name = "f" + QByteArray::number(101 + static_cast<int>(result.file));
        if (result.status.succeeded()) {
            QCOMPARE(Bytes(result.output), "start " + name + "\nend " + name + "\n");
        } else {
            // The exit or the signal comes between the two echo lines, so a failed job has only
            // its "start" line, and that output must still be kept.
            failed[result.file] = StatusOf(result.status);
            QCOMPARE(Bytes(result.output), "start " + name + "\n");
        }
    }
    // Indices count from 0: f103 is 2, f111 is 10 and f117 is 16.
    QCOMPARE(failed, (std::map<std::size_t, QString>{
                         {2, "exit status 1"}, {10, "exit status 1"}, {16, "killed by SIGTERM"}}));
    const zembrot::JobCounts counts = run.counts();
    QCOMPARE(counts.total, std::size_t{20});
    QCOMPARE(counts.succeeded, std::size_t{17});
    QCOMPARE(counts.failed, std::size_t{3});
    QCOMPARE(counts.running + counts.waiting, std::size_t{0});
    // Only an upper limit, because how many of these short jobs overlap is a matter of timing.
    // parallelAtMost() checks the exact number.
    QVERIFY(run.mostRunning() <= 4);
}

// Behind the ")" of /proc/$$/stat come a space, the state, the parent, the group and the session.
// The leading space makes an empty first field, so group and session are fields 4 and 5, and both
// must equal the shell's own number. "earlier" is printed before it is set, so "none" in the
// second block shows that a new shell ran it.
void TestBatchJobs::howAJobRuns() {
    // In the batch's folder, reading its block from an unnamed file, with
    // nothing on standard input, and no terminal, in a session of its own;
    // what it sets is gone for the next block.
    const WrittenBatch batch =
        write("pwd -P\r\ntr '\\0' ' ' < /proc/$$/cmdline; echo\r\nreadlink /proc/self/fd/0\r\n"
              "[ -t 1 ] || [ -t 2 ] || echo no terminal\r\n"
              "ids=$(cut -d')' -f2 /proc/$$/stat | cut -d' ' -f4,5)\r\n"
              "[ \"$ids\" = \"$$ $$\" ] && echo own group and session\r\n"
              "echo \"earlier: ${earlier:-none}\"; earlier=$4\r\n",
              Names(2));
    WatchedJobs run(zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 1}));
    QVERIFY(run.untilFinished());
    // "pwd -P" prints the path with symbolic links resolved, so the expected one has to be
    // resolved as well.
    const QByteArray folder = QFile::encodeName(QDir(m_work->path()).canonicalPath());
    for (std::size_t file = 0; file < 2; ++file) {
        QVERIFY(run.resultOf(file));
        QCOMPARE(Bytes(run.resultOf(file)->output),
                 folder + "\n/bin/sh /dev/fd/3 \n/dev/null\nno terminal\nown group and session\n"
                          "earlier: none\n");
    }
}

void TestBatchJobs::parallelAtMost() {
    // Six jobs, two at a time; they end when the test says so.
    const WrittenBatch batch = write("while [ ! -e go ]; do sleep 0.01; done\r\n", Names(6));
    WatchedJobs run(zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 2}));
    // No job can end before "go" exists, so the counts after this one step are certain: 2 running
    // and 6 - 2 = 4 waiting.
    run.step();
    QCOMPARE(run.counts().running, std::size_t{2});
    QCOMPARE(run.counts().waiting, std::size_t{4});
    // The four jobs that start later find the file already there and leave their loop at once.
    QVERIFY(writeFile(m_work->filePath("go"), ""));
    QVERIFY(run.untilFinished());
    QCOMPARE(run.counts().succeeded, std::size_t{6});
    QCOMPARE(run.mostRunning(), std::size_t{2});
}

void TestBatchJobs::blockOfOneMegabyte() {
    // Far more than one command line may hold.
    std::string body;
    // 16384 lines of 63 letters and one LF are 16384 × 64 = 1048576 bytes, the number wc prints.
    // The script is given with CR LF, but the CR must not reach the shell, or each line would
    // count 65. The quoted 'END' keeps the shell from expanding the text.
    for (int line = 0; line < 16384; ++line)
        body += std::string(63, 'x') + "\r\n";
    const WrittenBatch batch = write("wc -c <<'END'\r\n" + body + "END\r\n", Names(2));
    // Makes sure that the first block really is as large as the test claims.
    QVERIFY(batch.ends[0] > 1000000);
    WatchedJobs run(zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 2}));
    QVERIFY(run.untilFinished());
    for (const zembrot::JobResult& result : run.results()) {
        QCOMPARE(StatusOf(result.status), "exit status 0");
        QCOMPARE(Bytes(result.output), "1048576\n");
    }
}

void TestBatchJobs::keepsTheLastOutput() {
    const WrittenBatch batch =
        write("i=0; while [ $i -lt 1000 ]; do echo \"line $i\"; i=$((i+1)); done\r\n", Names(1));
    WatchedJobs run(
        zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 1, .maxOutput = 20}));
    QVERIFY(run.untilFinished());
    QCOMPARE(run.results().size(), std::size_t{1});
    const zembrot::JobResult& result = run.results().front();
    QCOMPARE(Bytes(result.output), QByteArray("7\nline 998\nline 999\n"));
    // "line 0\n" … "line 999\n": 7 × 10 + 8 × 90 + 9 × 900 bytes.
    QCOMPARE(result.droppedOutput + result.output.size(), std::uint64_t{8890});
}

// An ignored signal stays ignored in the commands a shell starts, so nothing in the job of f102
// ends on SIGTERM, and only SIGKILL is left. The trap is set before the "started" file is made;
// the other way round, the stop could come before the trap.
void TestBatchJobs::stopEndsEveryJob() {
    // Three running (one of them deaf to SIGTERM), two never started.
    const WrittenBatch batch = write("[ $4 = f102 ] && trap '' TERM\r\n"
                                     "touch \"started $4\"\r\nsh -c 'sleep 100'\r\n",
                                     Names(5));
    WatchedJobs run(zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 3}));
    // Three marker files mean that the three jobs are past their traps. The other two cannot start
    // while these sleep.
    QVERIFY(run.until([&] { return QDir(m_work->path()).entryList({"started *"}).size() == 3; }));
    const Clock::time_point stop = Clock::now();
    run.jobs().stop();
    // A second stop must change nothing, neither the signals reported nor the counts.
    run.jobs().stop();
    QVERIFY(run.jobs().stopped());
    QVERIFY(run.untilFinished(4s));
    QVERIFY(Clock::now() - stop < 4s);
    // A job that was not started gets no result and stays counted as waiting, while the stopped
    // ones count as failed: 3 + 2 = 5.
    QCOMPARE(run.results().size(), std::size_t{3});
    QCOMPARE(StatusOf(run.resultOf(0)->status), "killed by SIGTERM");
    QCOMPARE(StatusOf(run.resultOf(1)->status), "killed by SIGKILL");
    QCOMPARE(StatusOf(run.resultOf(2)->status), "killed by SIGTERM");
    QCOMPARE(run.counts().failed, std::size_t{3});
    QCOMPARE(run.counts().waiting, std::size_t{2});
    // A job's result may come a moment before the last of its commands is gone, hence the repeated
    // check.
    QTRY_VERIFY(DescendantsEnded());
}

// Two ways for one end of a job to come before the other: the output closes while the shell runs
// on, or the shell ends while a command still holds the output. In the second row "ready" is made
// after the trap, so the stop finds the command already deaf to SIGTERM.
void TestBatchJobs::quietWhileJobsWait_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("stop");

    QTest::newRow("a job that closed its output")
        << QByteArray("exec > /dev/null 2>&1 < /dev/null\r\ntouch ready\r\n"
                      "while [ ! -e go ]; do sleep 0.01; done\r\n")
        << false;
    QTest::newRow("a stopped job's command left holding its output")
        << QByteArray("echo $$ > shell\r\n"
                      "sh -c 'trap \"\" TERM; touch ready; while [ ! -e go ]; do sleep 0.01; done' "
                      "&\r\nwait\r\n")
        << true;
}

// A run whose jobs only wait does not wake the window again and again.
void TestBatchJobs::quietWhileJobsWait() {
    QFETCH(QByteArray, script);
    QFETCH(bool, stop);

    const WrittenBatch batch = write(Std(script), Names(1));
    WatchedJobs run(zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 1}));
    QVERIFY(run.until([&] { return QFile::exists(m_work->filePath("ready")); }));
    if (stop) {
        // Until the job's shell has ended, and waits to be reaped.
        run.jobs().stop();
        // The script wrote its shell's process number to "shell". In the stat file, "Z" right
        // behind the name's closing parenthesis is the state of a process that has ended but is
        // not yet reaped.
        const QByteArray stat = "/proc/" + readAll(m_work->filePath("shell")).trimmed() + "/stat";
        QVERIFY(run.until([&] { return readAll(QString::fromLatin1(stat)).contains(") Z "); }));
    }
    // The shell's end, or the end of its output, is taken in by a poll or two.
    QVERIFY(run.until(
        [&] {
            // With a timeout of 0, poll() answers at once, and 0 means that nothing is pending. A
            // descriptor left in the set after its end of file would stay readable, and this
            // condition would run into the 2 seconds.
            pollfd events{run.jobs().eventFd(), POLLIN, 0};
            return ::poll(&events, 1, 0) == 0;
        },
        2s));
    // The quiet must come from a job that still waits, not from a run that is already over.
    QVERIFY(!run.finished());
    QVERIFY(writeFile(m_work->filePath("go"), ""));
    QVERIFY(run.untilFinished());
    QCOMPARE(run.counts().running, std::size_t{0});
}

void TestBatchJobs::folderRemovedDuringTheRun() {
    // The jobs after it still run in the folder they were given, as the
    // lines of one batch would.
    const WrittenBatch batch =
        write("[ $4 = f101 ] && rm -r \"$(pwd)\"\r\necho \"$4 still runs\"\r\n", Names(3));
    // One at a time, so that f101 has removed the folder before f102 and f103 start.
    WatchedJobs run(zembrot::StartBatchJobs(batch.path, batch.ends, {.parallel = 1}));
    QVERIFY(run.untilFinished());
    QVERIFY(!QFile::exists(m_work->path()));
    // Starting in a folder that is gone must not count as a failure, for the later jobs or for the
    // one that removed it.
    QCOMPARE(run.counts().succeeded, std::size_t{3});
    // The shell says that its folder is gone.
    QVERIFY(Bytes(run.resultOf(2)->output).endsWith("f103 still runs\n"));
}

// Each row spoils one thing the start depends on: the interpreter, the batch file, or the match
// between the file and the block ends.
void TestBatchJobs::failuresToStart_data() {
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<int>("change"); // 0 none, 1 remove the batch, 2 grow it

    QTest::newRow("no such interpreter") << "/nonexistent/sh" << 0;
    QTest::newRow("batch file missing") << "/bin/sh" << 1;
    QTest::newRow("blocks of another batch") << "/bin/sh" << 2;
}

void TestBatchJobs::failuresToStart() {
    QFETCH(QString, interpreter);
    QFETCH(int, change);

    const WrittenBatch batch = write("touch started\r\n", Names(3));
    if (change == 1)
        QVERIFY(QFile::remove(QString::fromStdString(batch.path)));
    // The ends were taken before the file grew, so the last one now falls short of the end of the
    // file. Such a batch must be refused as a whole, not run up to the old end.
    if (change == 2)
        QVERIFY(writeFile(batch.path, readAll(batch.path) + "touch more\n"));
    // Stays empty if nothing is thrown, and then the comparison below fails, so a start that
    // wrongly succeeds is noticed too.
    QString error;
    try {
        // The failure has to come from the start itself, as an exception, and not later as the
        // result of a job.
        zembrot::StartBatchJobs(batch.path, batch.ends, {.interpreter = interpreter.toStdString()});
    } catch (const zembrot::Error& failure) {
        error = QString::fromStdString(failure.what());
    }
    QCOMPARE(error, QString::fromStdString("Unable to run " + batch.path));
    // A refused start runs no block at all: the first one would have left this file.
    QVERIFY(!QFile::exists(m_work->filePath("started")));
}

// Needs no display, as it sets up a core application without a window system.
QTEST_GUILESS_MAIN(TestBatchJobs)
#include "tst_batchjobs.moc"
