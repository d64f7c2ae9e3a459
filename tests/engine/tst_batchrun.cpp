// SPDX-License-Identifier: MIT
#include "core/Error.h"
#include "engine/BatchRun.h"
#include "engine/BatchWriter.h"
#include "engine/NamesInMemory.h"
#include "engine/ScriptTemplate.h"
#include "platform/SystemLauncher.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/Errors.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The names of a run, each read told to onName with its index, maybe from
// several threads at once; it may throw to stand for a failing list.
class WatchedNames final : public zembrot::NameSource {
public:
    WatchedNames(const std::vector<std::string>& names, std::function<void(std::size_t)> onName)
        : m_names(names)
        , m_onName(std::move(onName)) {}

    std::size_t count(std::size_t) override { return m_names.size(); }
    std::vector<std::string> first(std::size_t count) const override {
        return zembrot::NamesInMemory(m_names).first(count);
    }
    std::unique_ptr<zembrot::NameReader> reader() const override {
        return std::make_unique<Reader>(*this);
    }

private:
    class Reader final : public zembrot::NameReader {
    public:
        explicit Reader(const WatchedNames& names)
            : m_names(names) {}
        std::span<const std::string_view> names(std::size_t first, std::size_t count) override {
            m_views.clear();
            for (std::size_t i = first; i < first + count; ++i) {
                if (m_names.m_onName)
                    m_names.m_onName(i);
                m_views.emplace_back(m_names.m_names.at(i));
            }
            return m_views;
        }

    private:
        const WatchedNames& m_names;
        std::vector<std::string_view> m_views;
    };

    const std::vector<std::string>& m_names;
    std::function<void(std::size_t)> m_onName;
};

// A press of Run Process with the window's state: its list, script, mode
// and batch path, the answer of its batch-file dialog, and a launcher that
// records what it is asked to start.
struct Run {
    std::vector<std::string> files;
    std::string script;
    zembrot::BatchMode mode = zembrot::kExecuteMode;
    std::string programDirectory;
    std::string batchFilePath = "/old/path.bat";
    std::optional<std::string> answer;         // nothing: the dialog is cancelled
    FakeLauncher launcher;                     // records the starts asked for
    zembrot::Launcher* realLauncher = nullptr; // when set, makes them instead
    int asked = 0;
    // Called with the index of every name the run asks for, maybe from
    // several threads at once; it may throw to stand for a failing list.
    std::function<void(std::size_t)> onName;

    // What the run did: "refused: <text>", "cancelled", "written <file>",
    // "launched <file>", "launch failed <file>: <text>", or "error: <text>"
    // when it threw.
    QString operator()() {
        zembrot::RunRequest request;
        const WatchedNames names(files, onName);
        request.fileCount = files.size();
        request.names = &names;
        request.script = script;
        request.mode = mode;
        request.style = zembrot::PathStyle::Posix;
        request.runFile = programDirectory + "RUN_BAT.BAT";
        request.askBatchFile = [this] {
            ++asked;
            return answer;
        };
        request.launcher = realLauncher ? realLauncher : &launcher;
        zembrot::RunOutcome outcome;
        const QString error = ErrorOf([&] { outcome = zembrot::RunBatch(request, batchFilePath); });
        return error.isEmpty() ? Summary(outcome) : "error: " + error;
    }

    static QString Summary(const zembrot::RunOutcome& outcome) {
        const QString file = QString::fromStdString(outcome.batchFile);
        const QString text = QString::fromStdString(outcome.text);
        switch (outcome.result) {
        case zembrot::RunOutcome::Result::Refused:
            return "refused: " + text;
        case zembrot::RunOutcome::Result::Cancelled:
            return "cancelled";
        case zembrot::RunOutcome::Result::Written:
            return "written " + file;
        case zembrot::RunOutcome::Result::Launched:
            return "launched " + file;
        case zembrot::RunOutcome::Result::LaunchFailed:
            break;
        }
        return "launch failed " + file + ": " + text;
    }
};

// The process's open descriptors and threads, to see that a run leaves none behind.
// A thread that has been joined may still be listed in /proc/self/task for a
// moment while the kernel ends it: the counts are compared with QTRY_COMPARE.
QStringList OpenDescriptors() {
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}
qsizetype ThreadCount() {
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Writes a batch for names with the options; the error text, or empty.
QString WriteCatching(const std::string& path, const std::string& script,
                      const std::vector<std::string>& names,
                      const zembrot::BatchWriteOptions& options = {}) {
    return ErrorOf([&] {
        zembrot::WriteBatchFile(path, script, names.size(), zembrot::NamesInMemory(names),
                                zembrot::PathStyle::Posix, {}, options);
    });
}

// The batch as the template's pieces give it, name after name.
std::string ExpectedBatch(const std::string& script, const std::vector<std::string>& names) {
    const zembrot::ScriptTemplate compiled(script, zembrot::PathStyle::Posix);
    std::string batch;
    for (const std::string& name : names)
        compiled.forEachPiece(
            compiled.fieldsOf(name),
            [&batch](const zembrot::ExpansionPiece& piece) { batch.append(piece.bytes); });
    return batch;
}

// A write that notes every call made on a descriptor already closed, and
// takes its time, so that a thread still writing after the close is caught.
std::atomic<int> g_writes{0};
std::atomic<int> g_writesAfterClose{0};
std::ptrdiff_t SlowWriteThatSeesTheClose(int fd, const void* data, std::size_t size) {
    ++g_writes;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (::fcntl(fd, F_GETFD) < 0) {
        ++g_writesAfterClose;
        errno = EBADF;
        return -1;
    }
    return ::write(fd, data, size);
}

// A write that counts its calls and fails at the one asked for (0: none) as
// a full disk does; it also notes the most threads the process had in a call.
std::atomic<int> g_writeCalls{0};
std::atomic<int> g_failingCall{0};
std::atomic<qsizetype> g_threadsWhileWriting{0};
std::ptrdiff_t WriteUntilTheDiskIsFull(int fd, const void* data, std::size_t size) {
    const int call = ++g_writeCalls;
    const qsizetype threads = ThreadCount();
    if (threads > g_threadsWhileWriting)
        g_threadsWhileWriting = threads;
    if (call == g_failingCall) {
        errno = ENOSPC;
        return -1;
    }
    return zembrot::WriteSome(fd, data, size);
}

// What opening an unnamed new file gives: a file, or for a way of the
// replacement that the file system forces, an errno.
int g_unnamed = 0;
int OpenUnnamedAsTold(int folder, unsigned mode) {
    return g_unnamed != 0 ? -g_unnamed : zembrot::OpenUnnamedFile(folder, mode);
}

// Names enough for many blocks.
std::vector<std::string> ManyNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back("/pictures/2024/holiday " + std::to_string(i % 40) + "/IMG_" +
                        std::to_string(10000 + i) + ".jpeg");
    return names;
}

// The calling thread's CPUs, and a narrower set for a while.
class Affinity final {
public:
    Affinity() { ::sched_getaffinity(0, sizeof m_before, &m_before); }
    ~Affinity() { ::sched_setaffinity(0, sizeof m_before, &m_before); }
    Affinity(const Affinity&) = delete;
    Affinity& operator=(const Affinity&) = delete;

    // Only the first `cpus` CPUs of those it had; false when it had fewer.
    bool narrowTo(int cpus) {
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        int kept = 0;
        for (std::size_t cpu = 0; cpu < CPU_SETSIZE && kept < cpus; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &narrow);
                ++kept;
            }
        }
        return kept == cpus && ::sched_setaffinity(0, sizeof narrow, &narrow) == 0;
    }

private:
    cpu_set_t m_before;
};

} // namespace

class TestBatchRun final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusals_data();
    void refusals();
    void batchBytes_data();
    void batchBytes();
    void severalThreadsWriteWhatOneWrites_data();
    void severalThreadsWriteWhatOneWrites();
    void fileNumbersAcrossBlocks();
    void newBatchIsExecutable();
    void deviceIsWrittenInPlace();
    void modes_data();
    void modes();
    void cancelEndsTheRun();
    void everyRunAsksAgain();
    void ioErrors_data();
    void ioErrors();
    void noWriteAfterTheClose();
    void everyFailedWriteLeavesTheOldBatch_data();
    void everyFailedWriteLeavesTheOldBatch();
    void fullDisk_data();
    void fullDisk();
    void threadsOfTheAffinity_data();
    void threadsOfTheAffinity();
    void launchFailureAfterTheRunEnds();
    void failingSystemLauncher();
    void runWhileTheLastBatchRuns();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_programDir;
};

void TestBatchRun::initTestCase() {
    // The batches the system's launcher detaches come back here to be waited for.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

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

    Run run;
    run.files.assign(static_cast<std::size_t>(fileCount), "/d/a.txt");
    run.script = script.toStdString();
    run.programDirectory = m_programDir;

    QCOMPARE(run(), "refused: " + message);
    QCOMPARE(run.asked, 0);
    QCOMPARE(run.batchFilePath, std::string("/old/path.bat"));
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

    Run run;
    for (const QString& file : files)
        run.files.push_back(file.toStdString());
    run.script = script.toStdString();
    run.programDirectory = m_programDir;
    QVERIFY(writeFile(m_programDir + "RUN_BAT.BAT", "old content that is longer than the new"));

    QCOMPARE(run(), QString::fromStdString("launched " + m_programDir + "RUN_BAT.BAT"));
    QCOMPARE(readAll(m_programDir + "RUN_BAT.BAT"), expected);
}

void TestBatchRun::severalThreadsWriteWhatOneWrites_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("chunkSize");

    QTest::newRow("one thread, chunks smaller than some names") << 1 << 4096;
    QTest::newRow("four threads, small chunks") << 4 << 4096;
    QTest::newRow("eight threads, chunks of 64 KiB") << 8 << 65536;
    QTest::newRow("as many threads as the machine has") << 0 << (1 << 20);
}

void TestBatchRun::severalThreadsWriteWhatOneWrites() {
    QFETCH(int, threads);
    QFETCH(int, chunkSize);

    // Names of every kind, some larger than a chunk: a few megabytes of batch.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 30000; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 7) {
        case 0:
            names.push_back("/home/ann/dir " + std::to_string(i % 13) + "/file" + n + ".txt");
            break;
        case 1:
            names.push_back("/p/cost $5 " + n + ".png");
            break;
        case 2:
            names.push_back("/p/README" + n);
            break;
        case 3:
            names.push_back("/x" + n + ".c");
            break;
        case 4:
            names.push_back("/p/line\nbreak" + n + ".txt");
            break;
        case 5:
            names.push_back("/p/caf\xE9" + n + ".png");
            break;
        default:
            names.push_back(i % 997 == 6 ? "/long/" + std::string(6000, 'n') + ".dat"
                                         : "/d/$0$$" + n);
        }
    }
    const std::string script =
        "echo \"$4\" $0\r\nmkdir -p \"$3/done\"\r\ncp \"$1\" \"$3/done/$4.$5.bak\"\r\n";
    const std::string expected = ExpectedBatch(script, names);
    QVERIFY(expected.size() > 3'000'000);

    // A thread that reads its first names waits a moment for two others to
    // join, so that a busy machine, where one worker could take every block
    // before the others are scheduled, still shows them sharing the work.
    std::mutex mutex;
    std::condition_variable joined;
    std::set<std::thread::id> readers;
    const WatchedNames watched(names, [&](std::size_t) {
        std::unique_lock lock(mutex);
        if (!readers.insert(std::this_thread::get_id()).second || threads < 3)
            return;
        joined.notify_all();
        joined.wait_for(lock, std::chrono::seconds(2), [&] { return readers.size() >= 3; });
    });
    const std::string path = m_programDir + "batch.sh";
    zembrot::WriteBatchFile(path, script, names.size(), watched, zembrot::PathStyle::Posix, {},
                            {static_cast<unsigned>(threads), static_cast<std::size_t>(chunkSize)});
    QVERIFY(readAll(path) == QByteArray::fromStdString(expected));
    // One thread reads every name on its own; with more, the workers share them.
    if (threads == 1)
        QCOMPARE(readers.size(), 1u);
    else if (threads > 1)
        QVERIFY(readers.size() >= 3);
}

// A batch is made to be run: a new one is executable as a program is, less
// the umask. How a file is replaced, and an old file's mode kept, is the
// platform layer's.
// "$8" counts the files of the whole run, whichever thread's block they are in.
void TestBatchRun::fileNumbersAcrossBlocks() {
    std::vector<std::string> names;
    QByteArray expected;
    for (int i = 0; i < 30000; ++i) {
        names.push_back("/p/n" + std::to_string(i) + ".x");
        expected += QByteArray::number(i + 1).rightJustified(5, '0') + " n" +
                    QByteArray::number(i) + ".x\n";
    }
    const std::string path = m_programDir + "numbers.sh";
    zembrot::WriteBatchFile(path, "$8 $6\r\n", names.size(), zembrot::NamesInMemory(names),
                            zembrot::PathStyle::Posix, {true, true}, {4, 4096});
    QVERIFY(readAll(path) == expected);
}

void TestBatchRun::newBatchIsExecutable() {
    const std::string path = m_programDir + "new.bat";
    const mode_t before = ::umask(022);
    const QString error = WriteCatching(path, "echo $4", {"/d/a.txt"});
    ::umask(before);
    QCOMPARE(error, QString());
    struct stat info {};
    QCOMPARE(::stat(path.c_str(), &info), 0);
    QCOMPARE(static_cast<int>(info.st_mode & 07777), 0755);
    QCOMPARE(readAll(path), QByteArray("echo a\n"));
    QCOMPARE(Entries(m_dir->path()), QStringList{"new.bat"});
}

// The writer takes a character device as it is, which a replacement would
// not.
void TestBatchRun::deviceIsWrittenInPlace() {
    QCOMPARE(WriteCatching("/dev/null", "echo $1", {"/d/a.txt"}), QString());
    struct stat info {};
    QCOMPARE(::stat("/dev/null", &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
    QCOMPARE(Entries("/dev").filter(QRegularExpression("^\\.null")), QStringList());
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

    Run run;
    run.files = {"/d/a.txt", "/d/b.txt"};
    run.script = "echo $4";
    run.mode = static_cast<zembrot::BatchMode>(mode);
    run.programDirectory = m_programDir;
    const std::string chosen = m_programDir + "chosen.bat";
    run.answer = chosen;

    const std::string batch = asks ? chosen : m_programDir + "RUN_BAT.BAT";
    QCOMPARE(run(), QString::fromStdString((launches ? "launched " : "written ") + batch));
    QCOMPARE(run.asked, asks ? 1 : 0);
    QCOMPARE(run.launcher.launched,
             launches ? QStringList{QString::fromStdString(batch)} : QStringList());
    QCOMPARE(run.batchFilePath, batch);
    QCOMPARE(readAll(batch), QByteArray("echo a\necho b\n"));
}

void TestBatchRun::cancelEndsTheRun() {
    Run run;
    run.files = {"/d/a.txt"};
    run.script = "echo $1";
    run.mode = zembrot::kSaveAndExecuteMode;
    run.programDirectory = m_programDir;
    const std::string previous = m_programDir + "previous.bat";
    QVERIFY(writeFile(previous, "the last run's batch\r\n"));
    run.batchFilePath = previous;

    QCOMPARE(run(), QStringLiteral("cancelled"));
    QCOMPARE(run.asked, 1);
    QCOMPARE(run.launcher.launched, QStringList());
    QCOMPARE(readAll(previous), QByteArray("the last run's batch\r\n"));
    QCOMPARE(run.batchFilePath, previous);
}

void TestBatchRun::everyRunAsksAgain() {
    Run run;
    run.script = "echo $1";
    run.mode = zembrot::kSaveMode;
    run.programDirectory = m_programDir;
    run.answer = m_programDir + "first.bat";
    run.files = {"/a"};
    QCOMPARE(run(), QString::fromStdString("written " + m_programDir + "first.bat"));

    run.mode = zembrot::kSaveAndExecuteMode;
    run.answer = m_programDir + "second.bat";
    run.files = {"/b"};
    QCOMPARE(run(), QString::fromStdString("launched " + m_programDir + "second.bat"));
    QCOMPARE(run.asked, 2);
    QCOMPARE(readAll(m_programDir + "first.bat"), QByteArray("echo /a\n"));
    QCOMPARE(readAll(m_programDir + "second.bat"), QByteArray("echo /b\n"));
}

void TestBatchRun::ioErrors_data() {
    QTest::addColumn<QString>("where");   // relative to the temporary folder, or absolute
    QTest::addColumn<QString>("failure"); // what happens in the middle of the run
    QTest::addColumn<QString>("message");

    QTest::newRow("full disk") << "/dev/full"
                               << ""
                               << "Disk full";
    QTest::newRow("missing folder") << "no/such/folder/run.bat"
                                    << ""
                                    << "Invalid filename";
    QTest::newRow("path through a regular file") << "plain.txt/run.bat"
                                                 << ""
                                                 << "Invalid filename";
    QTest::newRow("existing folder as the batch file") << "folder"
                                                       << ""
                                                       << "File access denied";
    QTest::newRow("empty name") << ""
                                << ""
                                << "File not found";
    // Opening a pipe for writing would wait for a reader for good.
    QTest::newRow("a pipe is refused without waiting") << "pipe"
                                                       << ""
                                                       << "File access denied";
    QTest::newRow("the folder vanishes during the run") << "gone/run.bat"
                                                        << "vanish"
                                                        << "Invalid filename";
    QTest::newRow("the list fails during the run") << "old.bat"
                                                   << "throw"
                                                   << "the list changed";
}

void TestBatchRun::ioErrors() {
    QFETCH(QString, where);
    QFETCH(QString, failure);
    QFETCH(QString, message);

    const QDir dir(m_dir->path());
    QVERIFY(dir.mkdir("folder") && dir.mkdir("gone"));
    QVERIFY(writeFile(m_programDir + "plain.txt", "x"));
    QVERIFY(writeFile(m_programDir + "old.bat", "the old batch\n"));
    QCOMPARE(::mkfifo((m_programDir + "pipe").c_str(), 0600), 0);
    const std::string path = where.isEmpty() || where.startsWith('/')
                                 ? where.toStdString()
                                 : m_programDir + where.toStdString();

    Run run;
    // Enough output for several threads.
    run.files.assign(20000, "/some/folder/with/a/long/name/file.txt");
    run.script = "copy \"$1\" \"$3/$4.$5.bak\"\r\necho done with $4";
    run.mode = zembrot::kSaveAndExecuteMode;
    run.programDirectory = m_programDir;
    run.answer = path;
    std::once_flag once;
    if (failure == "vanish") {
        run.onName = [&](std::size_t i) {
            if (i == 10000)
                std::call_once(once, [&] { QDir(m_dir->filePath("gone")).removeRecursively(); });
        };
    } else if (failure == "throw") {
        run.onName = [](std::size_t i) {
            if (i == 15000)
                throw zembrot::Error("the list changed");
        };
    }
    const QStringList descriptors = OpenDescriptors();
    const qsizetype threads = ThreadCount();

    QCOMPARE(run(), "error: " + message);
    // Nothing launched; the batch path is the one fixed for the run.
    QCOMPARE(run.launcher.launched, QStringList());
    QCOMPARE(run.batchFilePath, path);
    // No thread, no descriptor and no new file left behind; the old batch whole.
    QTRY_COMPARE(ThreadCount(), threads);
    QCOMPARE(OpenDescriptors(), descriptors);
    QCOMPARE(Entries(m_dir->path()).filter(QRegularExpression("^\\.")), QStringList());
    QCOMPARE(readAll(m_programDir + "old.bat"), QByteArray("the old batch\n"));
    struct stat pipe {};
    QCOMPARE(::stat((m_programDir + "pipe").c_str(), &pipe), 0);
    QVERIFY(S_ISFIFO(pipe.st_mode));
}

void TestBatchRun::noWriteAfterTheClose() {
    // The run fails while the writer is busy: the descriptor must outlive
    // every write.
    std::vector<std::string> names(20000, "/some/folder/with/a/long/name/file.txt");
    const WatchedNames failing(names, [](std::size_t i) {
        if (i == 2000)
            throw zembrot::Error("the list changed");
    });
    const QStringList descriptors = OpenDescriptors();
    const qsizetype threads = ThreadCount();
    g_writes = 0;
    g_writesAfterClose = 0;

    QCOMPARE(ErrorOf([&] {
                 zembrot::WriteBatchFile(m_programDir + "run.bat", "copy \"$1\" \"$3/$4.bak\"",
                                         names.size(), failing, zembrot::PathStyle::Posix, {},
                                         {4, 4096, {&SlowWriteThatSeesTheClose}});
             }),
             QString("the list changed"));
    // Every thread of the run has ended, so none can write after the close.
    QTRY_COMPARE(ThreadCount(), threads);
    QVERIFY(g_writes > 0);
    QCOMPARE(g_writesAfterClose.load(), 0);
    QCOMPARE(OpenDescriptors(), descriptors);
    QCOMPARE(Entries(m_dir->path()), QStringList());
}

// A disk that fills up at any write of a run into a new file: the old batch
// whole, no new file beside it, no thread and no descriptor left. (In place,
// the whole size is reserved before the first write: see fullDisk.)
void TestBatchRun::everyFailedWriteLeavesTheOldBatch_data() {
    QTest::addColumn<int>("unnamed"); // what opening an unnamed file gives
    QTest::addColumn<int>("threads");

    QTest::newRow("an unnamed new file, one thread") << 0 << 1;
    QTest::newRow("an unnamed new file, four threads") << 0 << 4;
    QTest::newRow("a hidden new file, four threads") << EOPNOTSUPP << 4;
}

void TestBatchRun::everyFailedWriteLeavesTheOldBatch() {
    QFETCH(int, unnamed);
    QFETCH(int, threads);

    const std::string path = m_programDir + "run.bat";
    const std::vector<std::string> names = ManyNames(3000);
    const std::string script = "mkdir -p \"$3/done\"\r\ncp \"$1\" \"$3/done/$4.$5\"\r\n";
    g_unnamed = unnamed;
    zembrot::BatchWriteOptions options{
        static_cast<std::size_t>(threads), 4096, {WriteUntilTheDiskIsFull}};
    options.calls.openUnnamed = OpenUnnamedAsTold;
    // A run that succeeds tells how many writes a run makes.
    const QByteArray old = "the old batch\n";
    QVERIFY(writeFile(path, old));
    g_writeCalls = 0;
    g_failingCall = 0;
    QCOMPARE(WriteCatching(path, script, names, options), QString());
    QCOMPARE(readAll(path), QByteArray::fromStdString(ExpectedBatch(script, names)));
    const int writes = g_writeCalls;
    QVERIFY(writes > 20);

    const QStringList descriptors = OpenDescriptors();
    const qsizetype threadsBefore = ThreadCount();
    for (int failing = 1; failing <= writes; ++failing) {
        QVERIFY(writeFile(path, old));
        g_writeCalls = 0;
        g_failingCall = failing;
        QCOMPARE(WriteCatching(path, script, names, options), QString("Disk full"));
        QCOMPARE(readAll(path), old);
        QCOMPARE(Entries(m_dir->path()), QStringList{"run.bat"});
        QTRY_COMPARE(ThreadCount(), threadsBefore);
        QCOMPARE(OpenDescriptors(), descriptors);
    }
    g_unnamed = 0;
}

// A disk that is really full, on a file system the test mounts for itself
// (as root, or as root of a user namespace of its own).
void TestBatchRun::fullDisk_data() {
    QTest::addColumn<int>("unnamed");
    QTest::newRow("a new file") << 0;
    QTest::newRow("in place") << EACCES;
}

void TestBatchRun::fullDisk() {
    QFETCH(int, unnamed);

    const std::string folder = m_dir->path().toStdString();
    const std::vector<std::string> names = ManyNames(20000);
    const int status = InChild([&] {
        if (!OwnMountNamespace() ||
            ::mount("zembrot-test", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
            return kCannotMakeTheCase;
        const std::string path = folder + "/run.bat";
        if (!writeFile(path, "the old batch\n"))
            return kCannotMakeTheCase;
        g_unnamed = unnamed;
        // One thread: a child of a process with threads starts none of its own.
        zembrot::BatchWriteOptions options;
        options.threads = 1;
        options.calls.openUnnamed = OpenUnnamedAsTold;
        if (WriteCatching(path, "cp \"$1\" \"$3/done/$4.$5\"", names, options) != "Disk full")
            return 1;
        if (Entries(QString::fromStdString(folder)) != QStringList{"run.bat"})
            return 2;
        return readAll(path) == "the old batch\n" ? 0 : 3;
    });
    if (status == kCannotMakeTheCase)
        QSKIP("cannot mount a file system here");
    QCOMPARE(status, 0);
}

// A run uses one thread per CPU the process may use, and starts none where it
// may use only one.
void TestBatchRun::threadsOfTheAffinity_data() {
    QTest::addColumn<int>("cpus");
    QTest::newRow("one CPU: no thread of its own") << 1;
    QTest::newRow("two CPUs: one thread besides this one") << 2;
}

void TestBatchRun::threadsOfTheAffinity() {
    QFETCH(int, cpus);

    Affinity affinity;
    if (!affinity.narrowTo(cpus))
        QSKIP("this machine lets the test use fewer CPUs");
    const qsizetype before = ThreadCount();
    g_writeCalls = 0;
    g_failingCall = 0;
    g_threadsWhileWriting = 0;
    const std::vector<std::string> names = ManyNames(20000);
    const zembrot::BatchWriteOptions options{0, 4096, {WriteUntilTheDiskIsFull}};
    QCOMPARE(WriteCatching(m_programDir + "run.bat", "echo \"$1\"", names, options), QString());
    QVERIFY(g_writeCalls > 10);
    QCOMPARE(g_threadsWhileWriting.load(), before + cpus - 1);
}

void TestBatchRun::launchFailureAfterTheRunEnds() {
    Run run;
    run.launcher.failure = "the launcher's own text";
    run.files = {"/d/a.txt"};
    run.script = "echo $1";
    run.programDirectory = m_programDir;
    const std::string batch = m_programDir + "RUN_BAT.BAT";

    QCOMPARE(run(), QString::fromStdString("launch failed " + batch + ": the launcher's own text"));
    QCOMPARE(run.launcher.launched, QStringList{QString::fromStdString(batch)});
    QCOMPARE(readAll(batch), QByteArray("echo /d/a.txt\n"));
}

// The system's launcher that cannot start the batch: the run has ended as it
// would have, and says why.
void TestBatchRun::failingSystemLauncher() {
    zembrot::SystemLauncher launcher({.useTerminal = false, .shell = "/nonexistent/sh"});
    Run run;
    run.realLauncher = &launcher;
    run.files = {"/a", "/b"};
    run.script = "echo $1";
    run.mode = zembrot::kSaveAndExecuteMode;
    const std::string batch = m_programDir + "chosen.bat";
    run.answer = batch;

    QCOMPARE(run(), QString::fromStdString("launch failed " + batch + ": Unable to run " + batch));
    QCOMPARE(readAll(batch), QByteArray("echo /a\necho /b\n"));
    QTRY_VERIFY(DescendantsEnded());
}

// The shell reads a long batch as it goes. A run made while it still runs
// must not change the bytes it has yet to read.
void TestBatchRun::runWhileTheLastBatchRuns() {
    zembrot::SystemLauncher launcher({.useTerminal = false, .shell = "/bin/sh"});
    const QByteArray gate = QFile::encodeName(m_dir->filePath("gate"));
    QCOMPARE(::mkfifo(gate.constData(), 0600), 0);
    Run run;
    run.realLauncher = &launcher;
    run.programDirectory = m_programDir;
    run.files = {"/data/first"};
    // The first batch waits at the gate until the second is written.
    run.script = "touch started\r\nread line < gate\r\n";
    for (int line = 0; line < 3000; ++line)
        run.script += ": padding line " + std::to_string(line) + "\r\n";
    run.script += "echo $4 done >> log";
    const QString launched = QString::fromStdString("launched " + m_programDir + "RUN_BAT.BAT");
    QCOMPARE(run(), launched);
    QTRY_VERIFY(QFile::exists(m_dir->filePath("started")));

    run.files = {"/data/second"};
    run.script = "echo $4 done >> log";
    QCOMPARE(run(), launched);
    QTRY_VERIFY(QFile::exists(m_dir->filePath("log")));
    // Opened without waiting, so that a first batch that never came to the
    // gate fails the test rather than hanging it; it may still be on its way.
    int gateFd = -1;
    QTRY_VERIFY((gateFd = ::open(gate.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0);
    QCOMPARE(::write(gateFd, "open\n", 5), ssize_t{5});
    ::close(gateFd);

    QTRY_VERIFY(DescendantsEnded());
    QCOMPARE(readAll(m_dir->filePath("log")), QByteArray("second done\nfirst done\n"));
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
