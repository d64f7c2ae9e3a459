// SPDX-License-Identifier: MIT
#include "platform/FileIo.h"
#include "platform/IoErrorText.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Stand-ins for ::write() that misbehave in one way each; every call is
// counted, and what they accept is kept.
struct WriteLog {
    int calls = 0;
    std::string accepted;
};
WriteLog g_log;

// Makes no progress three times, then takes everything: a loop that calls
// again after no progress would end up "succeeding" here, one that spins for
// good would never return.
std::ptrdiff_t WritesNothingAtFirst(int, const void* data, std::size_t size) {
    // Calls 1 to 3 keep nothing and only call 4 appends, so the empty bytes the row expects hold
    // only if the caller gives up before a fourth call.
    if (++g_log.calls <= 3)
        return 0;
    g_log.accepted.append(static_cast<const char*>(data), size);
    return static_cast<std::ptrdiff_t>(size);
}

std::ptrdiff_t WritesThreeAtATime(int, const void* data, std::size_t size) {
    ++g_log.calls;
    // Offered the whole rest each time, ten bytes go out as 3, 3, 3 and 1, in four calls.
    const std::size_t taken = size < 3 ? size : 3;
    g_log.accepted.append(static_cast<const char*>(data), taken);
    return static_cast<std::ptrdiff_t>(taken);
}

std::ptrdiff_t InterruptedEveryOtherCall(int, const void* data, std::size_t size) {
    // The count is tested before it is raised: call 1 sees 0 and is interrupted, call 2 sees 1 and
    // takes everything it is offered.
    if (g_log.calls++ % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    g_log.accepted.append(static_cast<const char*>(data), size);
    return static_cast<std::ptrdiff_t>(size);
}

std::ptrdiff_t FailsWithIoError(int, const void*, std::size_t) {
    ++g_log.calls;
    errno = EIO;
    return -1;
}

} // namespace

// Lets a test table carry the function pointer in a column; it has to stand outside any namespace
// and before the first use of the type in addColumn() or QFETCH.
Q_DECLARE_METATYPE(zembrot::WriteFunction)

class TestFileIo final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots and fills each one's table from the slot of the same name
    // with _data added, so the two names must change together.
    void writeAll_data();
    void writeAll();
    void readRegularFile_data();
    void readRegularFile();
    void ioErrorTexts_data();
    void ioErrorTexts();
};

void TestFileIo::writeAll_data() {
    QTest::addColumn<zembrot::WriteFunction>("write");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("accepted");

    // Looping on a write that makes no progress would never end.
    QTest::newRow("a write that returns 0 is an error, not a loop")
        << &WritesNothingAtFirst << ENOSPC << QByteArray();
    QTest::newRow("short writes are resumed")
        << &WritesThreeAtATime << 0 << QByteArray("0123456789");
    QTest::newRow("a signal is no error")
        << &InterruptedEveryOtherCall << 0 << QByteArray("0123456789");
    QTest::newRow("an error is its errno") << &FailsWithIoError << EIO << QByteArray();
}

void TestFileIo::writeAll() {
    QFETCH(zembrot::WriteFunction, write);
    QFETCH(int, error);
    QFETCH(QByteArray, accepted);

    // Rows share the log: without this, the interrupted row would find the ten digits of the
    // short-write row before its own ten.
    g_log = {};
    QCOMPARE(zembrot::WriteAll(-1, "0123456789", write), error);
    QCOMPARE(Bytes(g_log.accepted), accepted);
    // Resuming with the whole rest takes four calls at most; a caller that offered single bytes
    // would need ten and fail here.
    QVERIFY(g_log.calls < 10);
}

void TestFileIo::readRegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("bytes");

    // Eight bytes are exactly the limit that readRegularFile() passes, so the limit itself is
    // still allowed; the nine bytes of the large file are the first size past it.
    QTest::newRow("a file within the limit") << "file" << 0 << QByteArray("12345678");
    QTest::newRow("an empty file") << "empty" << 0 << QByteArray();
    QTest::newRow("a file past the limit") << "large" << EFBIG << QByteArray();
    QTest::newRow("a missing file") << "missing" << ENOENT << QByteArray();
    QTest::newRow("a folder") << "folder" << EISDIR << QByteArray();
    // A pipe without a writer would block a plain open() for good.
    QTest::newRow("a pipe is not waited on") << "pipe" << EINVAL << QByteArray();
    QTest::newRow("a device that never ends") << "/dev/zero" << EINVAL << QByteArray();
}

void TestFileIo::readRegularFile() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The kind doubles as the file's name. "missing" matches no branch below, so nothing is made
    // at its path and ENOENT is the answer.
    QString path = dir.filePath(kind);
    if (kind == "file")
        QVERIFY(writeFile(path, "12345678"));
    else if (kind == "empty")
        QVERIFY(writeFile(path, ""));
    else if (kind == "large")
        QVERIFY(writeFile(path, "123456789"));
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir(kind));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind.startsWith('/'))
        path = kind;

    // Starts out filled, so that the rows expecting no bytes also prove that old contents are
    // dropped, on an error as well as for an empty file.
    std::string read = "left over";
    QCOMPARE(zembrot::ReadRegularFile(QFile::encodeName(path).toStdString(), read, 8), error);
    QCOMPARE(Bytes(read), bytes);
}

// The system's error numbers as the program's own texts: a number that has
// none of its own is named by its number, even one that equals a designed code
// (EIO is 5, which is no access error).
void TestFileIo::ioErrorTexts_data() {
    QTest::addColumn<int>("errnum");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("text");

    // This row and the next give the same errno; only the folder on disk differs, so the text
    // cannot come from the number alone.
    QTest::newRow("no file in a folder that exists") << ENOENT << true << "File not found";
    QTest::newRow("no file, and no folder either") << ENOENT << false << "Invalid filename";
    QTest::newRow("a path through a file") << ENOTDIR << true << "Invalid filename";
    QTest::newRow("a name too long") << ENAMETOOLONG << true << "Invalid filename";
    QTest::newRow("too many open files") << EMFILE << true << "Too many open files";
    QTest::newRow("too many open files in the system") << ENFILE << true << "Too many open files";
    QTest::newRow("no permission") << EACCES << true << "File access denied";
    QTest::newRow("not permitted") << EPERM << true << "File access denied";
    QTest::newRow("a read-only file system") << EROFS << true << "File access denied";
    QTest::newRow("a folder") << EISDIR << true << "File access denied";
    QTest::newRow("no space") << ENOSPC << true << "Disk full";
    QTest::newRow("over the quota") << EDQUOT << true << "Disk full";
    QTest::newRow("an input/output error is named by its number") << EIO << true << "I/O error 5";
    // The number is written out in the expected text, so the row relies on EFBIG being 27 on this
    // platform.
    QTest::newRow("a file too large") << EFBIG << true << "I/O error 27";
}

void TestFileIo::ioErrorTexts() {
    QFETCH(int, errnum);
    QFETCH(bool, folderExists);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither "gone" nor run.bat is ever made: the file is missing in every row, and folderExists
    // decides whether its folder is missing too.
    const std::string folder = Std(QFile::encodeName(dir.path())) + (folderExists ? "" : "/gone");
    QCOMPARE(QString::fromStdString(zembrot::IoErrorText(errnum, folder + "/run.bat")), text);
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
