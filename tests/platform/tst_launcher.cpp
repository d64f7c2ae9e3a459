// SPDX-License-Identifier: MIT
#include "core/Error.h"
#include "platform/SystemLauncher.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/Errors.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

zembrot::SystemLauncher Detached(std::string interpreter = "/bin/sh") {
    return zembrot::SystemLauncher(zembrot::SystemLauncher::Options{false, std::move(interpreter)});
}

QString LaunchError(zembrot::Launcher& launcher, const std::string& batch) {
    return ErrorOf([&] { launcher.launch(batch); });
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment final {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A terminal program's stand-in: it notes its command line and runs the
// command with a pipe of the test's as its terminal.
constexpr const char* kTerminalStandIn = R"(#!/bin/sh
log=$TERMINAL_STAND_IN_LOG
printf '%s\n' "$@" > "$log/argv"
[ "$1" = -e ] && shift
"$@" < "$log/keyboard" > "$log/screen" 2>&1
echo "$?" > "$log/closed"
)";

// Whether a process is waiting in a read of its standard input from the
// named file, as the terminal's shell does while it waits for Enter.
bool SomeoneReads(const QByteArray& file) {
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : processes) {
        if (!pid.front().isDigit())
            continue;
        const QString proc = QStringLiteral("/proc/") + pid;
        if (QFile::encodeName(QFile::symLinkTarget(proc + "/fd/0")) != file)
            continue;
        // The system call it waits in, and its first argument: read(0, ...).
        const QList<QByteArray> call = readAll(proc + "/syscall").split(' ');
        if (call.size() > 1 && call[0].toLong() == SYS_read && call[1] == "0x0")
            return true;
    }
    return false;
}

} // namespace

class TestLauncher final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsTheBatchFileItself();
    void relativeBatchName();
    void terminalStaysOpenUntilEnter_data();
    void terminalStaysOpenUntilEnter();
    void foregroundRun_data();
    void foregroundRun();
    void failuresToStart_data();
    void failuresToStart();

private:
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_temp; // TMPDIR, where nothing may go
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
    // The batch file itself is run: no copy of it anywhere.
    QTRY_VERIFY(DescendantsEnded());
    QCOMPARE(Entries(m_temp->path()), QStringList());
    if (m_oldTmpDir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmpDir);
}

void TestLauncher::runsTheBatchFileItself() {
    // The batch runs in its own folder, read by the shell from the file itself.
    const QString folder = m_work->path();
    QByteArray batch;
    for (const char* name : {"alpha", "beta gamma", ".hidden"})
        batch += QByteArray("touch \"") + name + ".done\"\nreadlink /proc/self/fd/0 > \"" + name +
                 ".stdin\"\ntr '\\0' ' ' < /proc/$$/cmdline > \"" + name + ".shell\"\n";
    QVERIFY(writeFile(folder + "/RUN_BAT.BAT", batch));
    zembrot::SystemLauncher launcher = Detached();
    QCOMPARE(LaunchError(launcher, QFile::encodeName(folder + "/RUN_BAT.BAT").toStdString()),
             QString());

    QTRY_VERIFY(DescendantsEnded());
    QStringList expected{"RUN_BAT.BAT"};
    for (const char* name : {"alpha", "beta gamma", ".hidden"})
        for (const char* kind : {".done", ".shell", ".stdin"})
            expected << QString::fromUtf8(name) + kind;
    expected.sort();
    QCOMPARE(Entries(folder), expected);
    QCOMPARE(readAll(folder + "/alpha.shell"), "/bin/sh " + (folder + "/RUN_BAT.BAT ").toUtf8());

    // The commands keep the program's standard input.
    const QString ours = QFile::symLinkTarget("/proc/self/fd/0");
    QCOMPARE(QString::fromLocal8Bit(readAll(folder + "/alpha.stdin")).trimmed(), ours);
}

void TestLauncher::relativeBatchName() {
    // The shell starts in the batch's folder, where the name must still find it.
    QVERIFY(QDir(m_work->path()).mkdir("sub"));
    QVERIFY(writeFile(m_work->filePath("sub/run me.bat"), "touch here\n"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work->path()));
    zembrot::SystemLauncher launcher = Detached();
    const QString error = LaunchError(launcher, "sub/run me.bat");
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(error, QString());
    QTRY_VERIFY(DescendantsEnded());
    QVERIFY(QFile::exists(m_work->filePath("sub/here")));
}

// The terminal is found on PATH, also through a relative entry, which names a
// folder from the program's working directory and not from the batch's.
void TestLauncher::terminalStaysOpenUntilEnter_data() {
    QTest::addColumn<bool>("relativeEntry");
    QTest::newRow("absolute PATH entry") << false;
    QTest::newRow("relative PATH entry") << true;
}

void TestLauncher::terminalStaysOpenUntilEnter() {
    QFETCH(bool, relativeEntry);
    const QString log = m_work->filePath("log");
    const QString bin = m_work->filePath("bin");
    QVERIFY(QDir().mkdir(log) && QDir().mkdir(bin));
    const QString terminal = bin + "/x-terminal-emulator";
    QVERIFY(writeFile(terminal, kTerminalStandIn));
    QVERIFY(QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther));
    const QByteArray keyboard = QFile::encodeName(log + "/keyboard");
    QCOMPARE(::mkfifo(keyboard.constData(), 0600), 0);
    // Held open for reading and writing, so the stand-in's open does not wait.
    const int keys = ::open(keyboard.constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(keys >= 0);

    QVERIFY(QDir(m_work->path()).mkdir("sub"));
    const std::string batch = m_work->filePath("sub/run me.bat").toStdString();
    QVERIFY(writeFile(batch, "echo from the batch\nexit 3\n"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work->path()));
    QString error;
    {
        const QByteArray entry = relativeEntry ? "bin" : QFile::encodeName(bin);
        const ScopedEnvironment path("PATH", entry + ":" + qgetenv("PATH"));
        const ScopedEnvironment display("DISPLAY", ":99");
        const ScopedEnvironment standIn("TERMINAL_STAND_IN_LOG", QFile::encodeName(log));
        zembrot::SystemLauncher launcher;
        error = LaunchError(launcher, batch);
    }
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(error, QString());

    QTRY_COMPARE(readAll(log + "/screen"),
                 QByteArray("from the batch\n"
                            "Batch finished with exit status 3. Press Enter to close."));
    const QList<QByteArray> argv = readAll(log + "/argv").split('\n');
    QVERIFY(argv.size() > 6);
    QCOMPARE(argv.mid(0, 3), (QList<QByteArray>{"-e", "/bin/sh", "-c"}));
    QCOMPARE(argv.mid(argv.size() - 3),
             (QList<QByteArray>{"/bin/sh", QByteArray::fromStdString(batch), ""}));

    // The window waits for Enter: its shell is reading the keyboard.
    QTRY_VERIFY(SomeoneReads(keyboard));
    QVERIFY(!QFile::exists(log + "/closed"));
    QCOMPARE(::write(keys, "\n", 1), ssize_t{1});
    QTRY_COMPARE(readAll(log + "/closed"), QByteArray("3\n"));
    ::close(keys);
}

void TestLauncher::foregroundRun_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("status");

    QTest::newRow("its exit status") << QByteArray("exit 3\n") << 3;
    QTest::newRow("ended by a signal") << QByteArray("kill -TERM $$\n") << 128 + SIGTERM;
    // Ctrl+C in a terminal reaches the whole foreground group: the program
    // lives on and reports what the batch made of it.
    QTest::newRow("an interrupt for the batch") << QByteArray("kill -INT $PPID\nexit 4\n") << 4;
}

void TestLauncher::foregroundRun() {
    QFETCH(QByteArray, script);
    QFETCH(int, status);

    QVERIFY(QDir(m_work->path()).mkdir("sub"));
    const std::string batch = m_work->filePath("sub/run me.sh").toStdString();
    QVERIFY(writeFile(batch, "pwd > where\n" + script));
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGINT, nullptr, &before), 0);

    QCOMPARE(Detached().runInForeground(batch), status);
    // Awaited: its effects are there at once, and no child is left.
    QCOMPARE(readAll(m_work->filePath("sub/where")),
             QFile::encodeName(m_work->filePath("sub")) + "\n");
    QVERIFY(DescendantsEnded());
    struct sigaction after {};
    QCOMPARE(::sigaction(SIGINT, nullptr, &after), 0);
    QVERIFY(after.sa_handler == before.sa_handler);
}

void TestLauncher::failuresToStart_data() {
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<bool>("batchExists");
    QTest::addColumn<bool>("foreground");

    for (const bool foreground : {false, true}) {
        const char* const start = foreground ? "in the foreground" : "detached";
        QTest::addRow("no such interpreter, %s", start) << "/nonexistent/sh" << true << foreground;
        QTest::addRow("interpreter is not executable, %s", start)
            << "@work@/not executable" << true << foreground;
        QTest::addRow("batch file missing, %s", start) << "/bin/sh" << false << foreground;
    }
}

void TestLauncher::failuresToStart() {
    QFETCH(QString, interpreter);
    QFETCH(bool, batchExists);
    QFETCH(bool, foreground);

    const std::string batch = m_work->filePath("run me.bat").toStdString();
    if (batchExists)
        QVERIFY(writeFile(batch, "touch started\n"));
    // A file of our own without execute bits, which even root cannot run.
    if (interpreter.startsWith("@work@/")) {
        interpreter = m_work->filePath(interpreter.mid(7));
        QVERIFY(writeFile(interpreter, "#!/bin/sh\ntouch started\n"));
    }
    zembrot::SystemLauncher launcher = Detached(interpreter.toStdString());
    const QString error = foreground ? ErrorOf([&] { launcher.runInForeground(batch); })
                                     : LaunchError(launcher, batch);
    QCOMPARE(error, QString::fromStdString("Unable to run " + batch));
    QTRY_VERIFY(DescendantsEnded());
    QVERIFY(!QFile::exists(m_work->filePath("started")));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
