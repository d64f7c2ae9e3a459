#include "engine/BatchRun.h"
#include "platform/Error.h"
#include "platform/PosixLauncher.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

zembrot::PosixLauncher Detached(std::string interpreter = "/bin/sh") {
    return zembrot::PosixLauncher(zembrot::PosixLauncher::Options{false, std::move(interpreter)});
}

// Whether every process the launches started has ended. The launcher detaches
// its batches; this test is their subreaper, so they come back to it as
// orphans and can be waited for: a check made afterwards sees all they did.
bool DescendantsEnded() {
    for (;;) {
        const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
        if (pid > 0 || (pid < 0 && errno == EINTR))
            continue;
        return pid < 0 && errno == ECHILD;
    }
}

QString LaunchError(zembrot::Launcher& launcher, const std::string& batch) {
    try {
        launcher.launch(batch);
    } catch (const zembrot::Error& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

class TestLauncher final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsTheBatchWithoutCarriageReturns();
    void failuresToStart_data();
    void failuresToStart();
    void runReportsLaunchFailureAfterClearing();

private:
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_temp; // TMPDIR, where the copies go
    QByteArray m_oldTmpDir;
};

void TestLauncher::initTestCase() {
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestLauncher::init() {
    m_work = std::make_unique<QTemporaryDir>();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid() && m_temp->isValid());
    m_oldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_temp->path().toLocal8Bit());
}

void TestLauncher::cleanup() {
    // Every copy is removed once its batch has ended or failed to start.
    QTRY_VERIFY(DescendantsEnded());
    QCOMPARE(Entries(m_temp->path()), QStringList());
    if (m_oldTmpDir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmpDir);
}

void TestLauncher::runsTheBatchWithoutCarriageReturns() {
    // Written by a run, so the lines end in CR LF; the batch runs in its own folder.
    zembrot::PosixLauncher launcher = Detached();
    FakeHost host;
    host.launcher = &launcher;
    host.files = {"/data/alpha.txt", "/data/beta gamma.c", "/data/.hidden"};
    host.script = "touch \"$4.done\"\r\nreadlink /proc/self/fd/0 > \"$4.stdin\"";
    zembrot::BatchState state{0, {}, m_work->path().toStdString() + "/"};
    zembrot::RunBatch(host, state, zembrot::PathStyle::Posix);

    QTRY_VERIFY(DescendantsEnded());
    const QString folder = m_work->path();
    const QStringList expected{".hidden.done", ".hidden.stdin",   "RUN_BAT.BAT",     "alpha.done",
                               "alpha.stdin",  "beta gamma.done", "beta gamma.stdin"};
    QCOMPARE(Entries(folder), expected);
    QVERIFY(readAll(folder + "/RUN_BAT.BAT").contains("touch \"alpha.done\"\n"));

    // The commands keep the program's standard input.
    const QString ours = QFile::symLinkTarget("/proc/self/fd/0");
    QCOMPARE(QString::fromLocal8Bit(readAll(folder + "/alpha.stdin")).trimmed(), ours);
}

void TestLauncher::failuresToStart_data() {
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<bool>("batchExists");

    QTest::newRow("no such interpreter") << "/nonexistent/sh" << true;
    QTest::newRow("interpreter is not executable") << "/etc/hostname" << true;
    QTest::newRow("batch file missing") << "/bin/sh" << false;
}

void TestLauncher::failuresToStart() {
    QFETCH(QString, interpreter);
    QFETCH(bool, batchExists);

    const std::string batch = m_work->filePath("run me.bat").toStdString();
    if (batchExists)
        QVERIFY(writeFile(batch, "touch started\r\n"));
    zembrot::PosixLauncher launcher = Detached(interpreter.toStdString());
    QCOMPARE(LaunchError(launcher, batch), QString::fromStdString("Unable to run " + batch));
    QTRY_VERIFY(DescendantsEnded());
    QVERIFY(!QFile::exists(m_work->filePath("started")));
}

void TestLauncher::runReportsLaunchFailureAfterClearing() {
    zembrot::PosixLauncher launcher = Detached("/nonexistent/sh");
    FakeHost host;
    host.launcher = &launcher;
    host.files = {"/a", "/b"};
    host.script = "echo $1";
    zembrot::BatchState state{2, {}, {}};
    const std::string batch = m_work->filePath("chosen.bat").toStdString();
    host.dialogAnswer = batch;

    QString error;
    try {
        zembrot::RunBatch(host, state, zembrot::PathStyle::Posix);
    } catch (const zembrot::Error& failure) {
        error = QString::fromStdString(failure.what());
    }
    QCOMPARE(error, QString::fromStdString("Unable to run " + batch));
    QCOMPARE(host.events,
             (std::vector<std::string>{"dialog", "launch " + batch, "clear", "count 0"}));
    QVERIFY(host.files.empty());
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
