#include "engine/BatchOutput.h"
#include "engine/BatchRun.h"
#include "platform/Error.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Events = std::vector<std::string>;

// Runs and returns the error text, or empty when the run did not throw.
QString RunCatching(FakeHost& host, zembrot::BatchState& state) {
    try {
        zembrot::RunBatch(host, state, zembrot::PathStyle::Posix);
    } catch (const zembrot::Error& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

class FailingLauncher final : public zembrot::Launcher {
public:
    void launch(const std::string& batchFile) override {
        throw zembrot::Error("Unable to run " + batchFile);
    }
};

} // namespace

class TestBatchRun final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void refusals_data();
    void refusals();
    void batchBytes_data();
    void batchBytes();
    void expansionLargerThanTheBuffer();
    void modes_data();
    void modes();
    void cancelEndsTheRun();
    void everyRunAsksAgain();
    void ioErrors_data();
    void ioErrors();
    void refusedWriteAsUnprivilegedUser();
    void launchFailureAfterTheRunEnds();
    void modeTexts();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_programDir;
};

void TestBatchRun::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_programDir = m_dir->path().toStdString() + "/";
}

void TestBatchRun::refusals_data() {
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("message");

    const QString noFiles = "No Files have been selected to process";
    QTest::newRow("no files and no script: the list is tested first")
        << 0 << QByteArray() << noFiles;
    QTest::newRow("no files") << 0 << QByteArray("echo $1") << noFiles;
    QTest::newRow("files without script") << 2 << QByteArray() << "No script exists to process";
}

void TestBatchRun::refusals() {
    QFETCH(int, fileCount);
    QFETCH(QByteArray, script);
    QFETCH(QString, message);

    FakeHost host;
    host.files.assign(static_cast<std::size_t>(fileCount), "/d/a.txt");
    host.script = script.toStdString();
    zembrot::BatchState state{0, "/old/path.bat", m_programDir};

    QCOMPARE(RunCatching(host, state), QString());
    QCOMPARE(host.events, (Events{"beep", "error " + message.toStdString()}));
    QCOMPARE(host.files.size(), static_cast<std::size_t>(fileCount));
    QCOMPARE(host.countText, std::string("unchanged"));
    QCOMPARE(state.batchFilePath, std::string("/old/path.bat"));
    QVERIFY(!QFile::exists(QString::fromStdString(m_programDir + "RUN_BAT.BAT")));
}

void TestBatchRun::batchBytes_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("two files, one line")
        << QStringList{"/d/a.txt", "/e/b"} << QByteArray("copy \"$1\" \"$3/$4.bak\"")
        << QByteArray("copy \"/d/a.txt\" \"/d/a.bak\"\ncopy \"/e/b\" \"/e/b.bak\"\n");
    QTest::newRow("four files, three lines, one file twice")
        << QStringList{"/d/a.txt", "/d/a.txt", "/x/y/c.tar.gz", "/r"}
        << QByteArray("echo $4\r\n  mv $1 $3/$4.$5\r\n$0\r\n")
        << QByteArray("echo a\n  mv /d/a.txt /d/a.txt\nZembrot Version 1.00 BETA\n"
                      "echo a\n  mv /d/a.txt /d/a.txt\nZembrot Version 1.00 BETA\n"
                      "echo c\n  mv /x/y/c.tar.gz /x/y/c.gz\nZembrot Version 1.00 BETA\n"
                      "echo r\n  mv /r /r.\nZembrot Version 1.00 BETA\n");
    QTest::newRow("empty lines kept, trailing line break not doubled")
        << QStringList{"/a", "/b"} << QByteArray("\r\n$1\r\n\r\n")
        << QByteArray("\n/a\n\n\n/b\n\n");
    QTest::newRow("a script that expands to nothing writes nothing")
        << QStringList{"/a", "/b"} << QByteArray("$2") << QByteArray();
}

void TestBatchRun::batchBytes() {
    QFETCH(QStringList, files);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);

    FakeHost host;
    for (const QString& file : files)
        host.files.push_back(file.toStdString());
    host.script = script.toStdString();
    zembrot::BatchState state{0, {}, m_programDir};
    QVERIFY(writeFile(m_programDir + "RUN_BAT.BAT", "old content that is longer than the new"));

    QCOMPARE(RunCatching(host, state), QString());
    QCOMPARE(readAll(m_programDir + "RUN_BAT.BAT"), expected);
}

void TestBatchRun::expansionLargerThanTheBuffer() {
    // The first file's expansion ends in CR LF with the buffer's end between
    // the two: that last line must not get a second line break.
    const std::string filler(zembrot::BatchOutput::kCapacity - 1, 'x');
    FakeHost host;
    host.files = {"/d/a.txt", "/d/$0.b", "/d/c.txt"};
    host.script = filler + "\r\n$4";
    zembrot::BatchState state{0, {}, m_programDir};

    QCOMPARE(RunCatching(host, state), QString());
    const std::string expected = filler + "\na\n" + filler + "\n$0\n" + filler + "\nc\n";
    QVERIFY(readAll(m_programDir + "RUN_BAT.BAT") == QByteArray::fromStdString(expected));

    host.files = {"/d/a.txt", "/d/b.txt"};
    host.script = filler + "\r\n";
    QCOMPARE(RunCatching(host, state), QString());
    QVERIFY(readAll(m_programDir + "RUN_BAT.BAT") ==
            QByteArray::fromStdString(filler + "\n" + filler + "\n"));
}

void TestBatchRun::modes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("launches");

    QTest::newRow("0 execute writes the run file and launches") << 0 << false << true;
    QTest::newRow("1 save asks and does not launch") << 1 << true << false;
    QTest::newRow("2 save and execute asks and launches") << 2 << true << true;
    QTest::newRow("5 asks and does not launch") << 5 << true << false;
    QTest::newRow("-1 writes the run file and does not launch") << -1 << false << false;
}

void TestBatchRun::modes() {
    QFETCH(int, mode);
    QFETCH(bool, asks);
    QFETCH(bool, launches);

    FakeHost host;
    host.files = {"/d/a.txt", "/d/b.txt"};
    host.script = "echo $4";
    const std::string chosen = m_programDir + "chosen.bat";
    host.dialogAnswer = chosen;
    zembrot::BatchState state{static_cast<zembrot::BatchMode>(mode), "/old/path.bat", m_programDir};

    QCOMPARE(RunCatching(host, state), QString());

    const std::string batch = asks ? chosen : m_programDir + "RUN_BAT.BAT";
    Events expected;
    if (asks)
        expected.push_back("dialog");
    if (launches)
        expected.push_back("launch " + batch);
    expected.insert(expected.end(), {"clear", "count 0"});
    QCOMPARE(host.events, expected);
    QCOMPARE(state.batchFilePath, batch);
    QCOMPARE(readAll(batch), QByteArray("echo a\necho b\n"));
    QVERIFY(host.files.empty());
    if (asks) {
        QCOMPARE(host.dialogSpec, &zembrot::kSaveBatchDialog);
        QCOMPARE(host.dialogSpec->title, std::string_view("Save Batch Script"));
        QCOMPARE(host.dialogSpec->defaultExtension, std::string_view("bsc"));
    }
}

void TestBatchRun::cancelEndsTheRun() {
    FakeHost host;
    host.files = {"/d/a.txt"};
    host.script = "echo $1";
    const std::string previous = m_programDir + "previous.bat";
    QVERIFY(writeFile(previous, "the last run's batch\r\n"));
    zembrot::BatchState state{2, previous, m_programDir};

    QCOMPARE(RunCatching(host, state), QString());
    QCOMPARE(host.events, (Events{"dialog"}));
    QCOMPARE(readAll(previous), QByteArray("the last run's batch\r\n"));
    QCOMPARE(state.batchFilePath, previous);
    QCOMPARE(host.files.size(), 1u);
    QCOMPARE(host.countText, std::string("unchanged"));
}

void TestBatchRun::everyRunAsksAgain() {
    FakeHost host;
    host.script = "echo $1";
    host.dialogAnswer = m_programDir + "first.bat";
    zembrot::BatchState state{1, {}, m_programDir};
    host.files = {"/a"};
    QCOMPARE(RunCatching(host, state), QString());

    state.mode = 2;
    host.dialogAnswer = m_programDir + "second.bat";
    host.files = {"/b"};
    host.events.clear();
    QCOMPARE(RunCatching(host, state), QString());
    QCOMPARE(host.events,
             (Events{"dialog", "launch " + m_programDir + "second.bat", "clear", "count 0"}));
    QCOMPARE(readAll(m_programDir + "first.bat"), QByteArray("echo /a\n"));
    QCOMPARE(readAll(m_programDir + "second.bat"), QByteArray("echo /b\n"));
}

void TestBatchRun::ioErrors_data() {
    QTest::addColumn<QString>("where"); // relative to the temporary folder, or absolute
    QTest::addColumn<QString>("message");

    QTest::newRow("full disk") << "/dev/full"
                               << "Disk full";
    QTest::newRow("missing folder") << "no/such/folder/run.bat"
                                    << "Invalid filename";
    QTest::newRow("path through a regular file") << "plain.txt/run.bat"
                                                 << "Invalid filename";
    QTest::newRow("existing folder as the batch file") << "folder"
                                                       << "File access denied";
    QTest::newRow("empty name") << ""
                                << "File not found";
}

void TestBatchRun::ioErrors() {
    QFETCH(QString, where);
    QFETCH(QString, message);

    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QVERIFY(writeFile(m_programDir + "plain.txt", "x"));
    const std::string path = where.isEmpty() || where.startsWith('/')
                                 ? where.toStdString()
                                 : m_programDir + where.toStdString();

    FakeHost host;
    // Enough output to need more than one buffer's write.
    host.files.assign(20000, "/some/folder/with/a/long/name/file.txt");
    host.script = "copy \"$1\" \"$3/$4.$5.bak\"\r\necho done with $4";
    host.dialogAnswer = path;
    zembrot::BatchState state{2, "/old/path.bat", m_programDir};

    QCOMPARE(RunCatching(host, state), message);
    QCOMPARE(host.events, (Events{"dialog"}));
    QCOMPARE(host.files.size(), 20000u);
    QCOMPARE(host.countText, std::string("unchanged"));
    QCOMPARE(state.batchFilePath, path);
}

void TestBatchRun::refusedWriteAsUnprivilegedUser() {
    // Root ignores permission bits: the run is made by a child that gave them up.
    QVERIFY(QDir(m_dir->path()).mkdir("locked"));
    const std::string locked = m_programDir + "locked";
    QVERIFY(QFile::setPermissions(QString::fromStdString(locked),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther));
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther));

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        FakeHost host;
        host.files = {"/a"};
        host.script = "echo $1";
        host.dialogAnswer = locked + "/run.bat";
        zembrot::BatchState state{1, {}, m_programDir};
        const QString text = RunCatching(host, state);
        ::_exit(text == "File access denied" && host.files.size() == 1 ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        QSKIP("cannot drop privileges here");
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(locked + "/run.bat")));
}

void TestBatchRun::launchFailureAfterTheRunEnds() {
    FailingLauncher launcher;
    FakeHost host;
    host.launcher = &launcher;
    host.files = {"/d/a.txt"};
    host.script = "echo $1";
    zembrot::BatchState state{0, {}, m_programDir};
    const std::string batch = m_programDir + "RUN_BAT.BAT";

    QCOMPARE(RunCatching(host, state), QString::fromStdString("Unable to run " + batch));
    QCOMPARE(host.events, (Events{"launch " + batch, "clear", "count 0"}));
    QCOMPARE(readAll(batch), QByteArray("echo /d/a.txt\n"));
}

void TestBatchRun::modeTexts() {
    QCOMPARE(zembrot::BatchModeText(0), std::string_view("<Execute>"));
    QCOMPARE(zembrot::BatchModeText(1), std::string_view("<Save>"));
    QCOMPARE(zembrot::BatchModeText(2), std::string_view("<Save and Execute>"));
    QCOMPARE(zembrot::BatchModeText(-1), std::string_view("<Execute>"));
    QCOMPARE(zembrot::BatchModeText(5), std::string_view("<Execute>"));
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
