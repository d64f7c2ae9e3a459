// SPDX-License-Identifier: MIT
#include "platform/FileIo.h"
#include "platform/FileReplacement.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kOld = "the old contents\n";
const QByteArray kNew = "the new contents, longer than the old ones\n";

// Writes bytes through a replacement of the file at path; 0 or the errno.
int Replace(const std::string& path, const QByteArray& bytes,
            const zembrot::FileReplacement::Options& options) {
    zembrot::FileReplacement file;
    if (const int error = file.open(path, options))
        return error;
    if (const int error = file.reserve(static_cast<std::uint64_t>(bytes.size())))
        return error;
    if (const int error = file.write(Std(bytes)))
        return error;
    return file.commit();
}

// In a child: gives up root's privileges, which ignore the permission bits
// the case rests on; false when that cannot be done. A test run by another
// user is that user already.
bool AsAnotherUser() {
    return ::geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

struct stat Stat(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        info.st_ino = 0;
    return info;
}

QString Decoded(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The file system's answers as a case wants them, through the replacement's
// calls: the errno that opening an unnamed file, reserving blocks or a write
// gives (0: the system's own answer). The first write also notes what the
// folder and the file then hold: that is how a new file looks while it is
// being written.
struct FileSystemAnswers {
    int unnamed = 0;
    int reserve = 0;
    int write = 0;
    std::string folder;
    std::string target;
    int writes = 0;
    QStringList entriesWhileWriting;
    QByteArray targetWhileWriting;
};
FileSystemAnswers g_answers;

int OpenUnnamedAsAnswered(int folder, unsigned mode) {
    return g_answers.unnamed != 0 ? -g_answers.unnamed : zembrot::OpenUnnamedFile(folder, mode);
}
int ReserveAsAnswered(int fd, std::uint64_t offset, std::uint64_t length, bool keepSize) {
    return g_answers.reserve != 0 ? g_answers.reserve
                                  : zembrot::ReserveBlocks(fd, offset, length, keepSize);
}
std::ptrdiff_t WriteAsAnswered(int fd, const void* data, std::size_t size) {
    if (g_answers.writes++ == 0) {
        g_answers.entriesWhileWriting = Entries(Decoded(g_answers.folder));
        g_answers.targetWhileWriting = readAll(g_answers.target);
    }
    if (g_answers.write != 0) {
        errno = g_answers.write;
        return -1;
    }
    return zembrot::WriteSome(fd, data, size);
}

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// A file's new contents go into a new file beside it, renamed over it; what
// is not a regular file, or cannot be replaced, is refused as it should be,
// and every failure leaves the old file whole and nothing beside it.
class TestFileReplacement final : public QObject {
    Q_OBJECT
private slots:
    void replacement_data();
    void replacement();
    void ownFileSystem_data();
    void ownFileSystem();
    void ways_data();
    void ways();
    void killed_data();
    void killed();
    void leftTemporaries_data();
    void leftTemporaries();
    void longestName_data();
    void longestName();
};

void TestFileReplacement::replacement_data() {
    // What stands at the path before, and where the folder is; "@" names the
    // target through a link.
    QTest::addColumn<QString>("before"); // none, file, folder, fifo, device, link ...
    QTest::addColumn<int>("fileMode");   // of an old file; 0 for none
    QTest::addColumn<QString>("as");     // "us", "another user", "a size limit"
    QTest::addColumn<int>("folderMode"); // of the file's folder, as another user sees it
    QTest::addColumn<bool>("deviceInPlace");
    QTest::addColumn<int>("newFileMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("after"); // "replaced", "in place", "new", "kept"
    QTest::addColumn<int>("mode");      // of the file afterwards; -1: not looked at

    const int open = 0777;
    const int locked = 0555;
    QTest::newRow("a new file, less the umask")
        << "none" << 0 << "us" << open << false << 0666 << 022 << 0 << "new" << 0644;
    QTest::newRow("a new file of its own mode")
        << "none" << 0 << "us" << open << false << 0777 << 077 << 0 << "new" << 0700;
    QTest::newRow("a replaced file, read meanwhile by another program")
        << "file" << 0644 << "us" << open << false << 0666 << 022 << 0 << "replaced" << 0644;
    QTest::newRow("a replaced file keeps its mode")
        << "file" << 0640 << "us" << open << false << 0777 << 022 << 0 << "replaced" << 0640;
    QTest::newRow("an executable keeps its mode under a strict umask")
        << "file" << 0750 << "us" << open << false << 0666 << 077 << 0 << "replaced" << 0750;
    QTest::newRow("a link: its target replaced, the link kept")
        << "link" << 0600 << "us" << open << false << 0666 << 022 << 0 << "replaced" << 0600;
    QTest::newRow("an absolute link") << "absolute link" << 0600 << "us" << open << false << 0666
                                      << 022 << 0 << "replaced" << 0600;
    QTest::newRow("a link to a link") << "link to a link" << 0600 << "us" << open << false << 0666
                                      << 022 << 0 << "replaced" << 0600;
    QTest::newRow("a dangling link: its target made")
        << "dangling link" << 0 << "us" << open << false << 0666 << 022 << 0 << "new" << 0644;
    QTest::newRow("a link to itself")
        << "link loop" << 0 << "us" << open << false << 0666 << 022 << ELOOP << "kept" << -1;
    QTest::newRow("a link to a folder")
        << "link to folder" << 0 << "us" << open << false << 0666 << 022 << EISDIR << "kept" << -1;
    QTest::newRow("a folder") << "folder" << 0 << "us" << open << false << 0666 << 022 << EISDIR
                              << "kept" << -1;
    QTest::newRow("a path through a regular file")
        << "through file" << 0 << "us" << open << false << 0666 << 022 << ENOTDIR << "kept" << -1;
    // A pipe would block an open() for good.
    QTest::newRow("a FIFO refused without waiting")
        << "fifo" << 0 << "us" << open << false << 0666 << 022 << EACCES << "kept" << -1;
    QTest::newRow("a character device written in place")
        << "device" << 0 << "us" << open << true << 0666 << 022 << 0 << "in place" << -1;
    QTest::newRow("a character device refused unless asked for")
        << "device" << 0 << "us" << open << false << 0666 << 022 << EACCES << "kept" << -1;
    QTest::newRow("a folder that is not writable, no file yet")
        << "none" << 0 << "another user" << locked << false << 0666 << 022 << EACCES << "kept"
        << -1;
    QTest::newRow("a folder that is not writable, a writable file: written in place")
        << "file" << 0666 << "another user" << locked << false << 0666 << 022 << 0 << "in place"
        << 0666;
    QTest::newRow("a read-only file in a writable folder")
        << "file" << 0444 << "another user" << open << false << 0666 << 022 << EACCES << "kept"
        << 0444;
    QTest::newRow("a size limit reached during the write")
        << "file" << 0644 << "a size limit" << open << false << 0666 << 022 << EFBIG << "kept"
        << 0644;
}

void TestFileReplacement::replacement() {
    QFETCH(QString, before);
    QFETCH(int, fileMode);
    QFETCH(QString, as);
    QFETCH(int, folderMode);
    QFETCH(bool, deviceInPlace);
    QFETCH(int, newFileMode);
    QFETCH(int, umask);
    QFETCH(int, error);
    QFETCH(QString, after);
    QFETCH(int, mode);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    // Another user must reach the folder the file lies in.
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const std::string folder = Std(QFile::encodeName(top.filePath("folder")));
    QVERIFY(QDir().mkdir(top.filePath("folder")));
    std::string target = folder + "/file";
    std::string path = target;
    if (fileMode != 0) {
        QVERIFY(writeFile(target, kOld));
        QCOMPARE(::chmod(target.c_str(), static_cast<mode_t>(fileMode)), 0);
    }
    if (before == "link") {
        path = folder + "/link";
        QCOMPARE(::symlink("file", path.c_str()), 0);
    } else if (before == "absolute link") {
        path = folder + "/link";
        QCOMPARE(::symlink(target.c_str(), path.c_str()), 0);
    } else if (before == "link to a link") {
        path = folder + "/link";
        QCOMPARE(::symlink("file", (folder + "/second").c_str()), 0);
        QCOMPARE(::symlink("second", path.c_str()), 0);
    } else if (before == "dangling link") {
        path = folder + "/link";
        QCOMPARE(::symlink("file", path.c_str()), 0);
    } else if (before == "link loop") {
        QCOMPARE(::symlink("file", target.c_str()), 0);
    } else if (before == "link to folder") {
        QVERIFY(QDir().mkdir(top.filePath("folder/sub")));
        QCOMPARE(::symlink("sub", target.c_str()), 0);
    } else if (before == "folder") {
        QVERIFY(QDir().mkdir(top.filePath("folder/file")));
    } else if (before == "through file") {
        QVERIFY(writeFile(folder + "/plain", kOld));
        path = target = folder + "/plain/file";
    } else if (before == "fifo") {
        QCOMPARE(::mkfifo(target.c_str(), 0600), 0);
    } else if (before == "device") {
        path = target = "/dev/null";
    }
    QCOMPARE(::chmod(folder.c_str(), static_cast<mode_t>(folderMode)), 0);
    const QString folderName = QFile::decodeName(QByteArray::fromStdString(folder));
    const QStringList entries = Entries(folderName);
    const struct stat old = Stat(target);
    QFile reader(QFile::decodeName(QByteArray::fromStdString(target)));
    const bool reading = fileMode != 0 && reader.open(QIODevice::ReadOnly);

    const zembrot::FileReplacement::Options options{static_cast<unsigned>(newFileMode), false,
                                                    deviceInPlace};
    const mode_t umaskBefore = ::umask(static_cast<mode_t>(umask));
    int result = -1;
    if (as == "us") {
        result = Replace(path, kNew, options);
    } else {
        result = InChild([&] {
            if (as == "a size limit") {
                // A write past the limit then fails with EFBIG instead of
                // ending the process.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit size{16, 16};
                if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                    return kCannotMakeTheCase;
            } else if (!AsAnotherUser()) {
                return kCannotMakeTheCase;
            }
            return Replace(path, kNew, options);
        });
    }
    ::umask(umaskBefore);
    ::chmod(folder.c_str(), 0755);
    if (result == kCannotMakeTheCase)
        QSKIP("cannot make the case here");
    QCOMPARE(result, error);

    const struct stat now = Stat(target);
    if (after == "kept") {
        QCOMPARE(Entries(folderName), entries);
        if (fileMode != 0)
            QCOMPARE(readAll(target), kOld);
    } else if (after == "in place") {
        QCOMPARE(now.st_ino, old.st_ino);
        if (before != "device")
            QCOMPARE(readAll(target), kNew);
    } else {
        // A new file, or one put in place of the old: nothing else beside it.
        QCOMPARE(readAll(target), kNew);
        QStringList expected = entries;
        if (after == "new" && !expected.contains("file"))
            expected << "file";
        expected.sort();
        QCOMPARE(Entries(folderName), expected);
    }
    if (after == "replaced") {
        QVERIFY(now.st_ino != old.st_ino);
        // A program that still has the old file open reads its own bytes.
        QVERIFY(reading);
        QCOMPARE(reader.readAll(), kOld);
    }
    // The links stay links; what they lead to got the new contents.
    if (before.contains("link") && error == 0) {
        QVERIFY(S_ISLNK(Stat(path).st_mode));
        if (before == "link to a link")
            QVERIFY(S_ISLNK(Stat(folder + "/second").st_mode));
    }
    if (mode >= 0)
        QCOMPARE(static_cast<int>(now.st_mode & 07777), mode);
}

// Refusals of the file system itself, on one the test mounts for itself
// (as root, or as root of a user namespace of its own), so that they hold
// for root too.
void TestFileReplacement::ownFileSystem_data() {
    QTest::addColumn<QString>("mountOptions");
    QTest::addColumn<bool>("oldFile");
    // "in place" as when the folder takes no new file; "unreserved" where
    // the file system cannot reserve blocks either, so that the room left
    // is what is compared.
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("error");

    QTest::newRow("a read-only file system, a new file") << "ro" << false << "new" << EROFS;
    QTest::newRow("a read-only file system, an old file") << "ro" << true << "new" << EROFS;
    QTest::newRow("a full disk, a new file") << "size=64k" << false << "new" << ENOSPC;
    QTest::newRow("a full disk, an old file") << "size=64k" << true << "new" << ENOSPC;
    QTest::newRow("a full disk, written in place") << "size=64k" << true << "in place" << ENOSPC;
    QTest::newRow("a full disk, in place where nothing can be reserved")
        << "size=64k" << true << "unreserved" << ENOSPC;
}

void TestFileReplacement::ownFileSystem() {
    QFETCH(QString, mountOptions);
    QFETCH(bool, oldFile);
    QFETCH(QString, way);
    QFETCH(int, error);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const std::string folder = Std(QFile::encodeName(top.path()));
    const std::string options = mountOptions.toStdString();
    // Larger than the file system, for the full disk.
    const QByteArray bytes = kNew.repeated(4096);
    const int status = InChild([&] {
        if (!OwnMountNamespace() || ::mount("zembrot-test", folder.c_str(), "tmpfs", 0,
                                            options == "ro" ? nullptr : options.c_str()) != 0)
            return kCannotMakeTheCase;
        if (oldFile && !writeFile(folder + "/file", kOld))
            return kCannotMakeTheCase;
        if (options == "ro" &&
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return kCannotMakeTheCase;
        zembrot::FileReplacement::Options replacing;
        g_answers = {};
        if (way != "new") {
            g_answers.unnamed = EACCES;
            replacing.calls.openUnnamed = OpenUnnamedAsAnswered;
        }
        if (way == "unreserved") {
            g_answers.reserve = EOPNOTSUPP;
            replacing.calls.reserve = ReserveAsAnswered;
        }
        const int result = Replace(folder + "/file", bytes, replacing);
        if (result != error)
            return 100 + result;
        // The old file whole, and nothing beside it.
        const QStringList left = Entries(QFile::decodeName(QByteArray::fromStdString(folder)));
        if (left != (oldFile ? QStringList{"file"} : QStringList()))
            return 1;
        return !oldFile || readAll(folder + "/file") == kOld ? 0 : 2;
    });
    if (status == kCannotMakeTheCase)
        QSKIP("cannot mount a file system here");
    QCOMPARE(status, 0);
}

// What the file system can do decides the way a new file takes; what it
// refuses leaves the old file whole and nothing beside it.
void TestFileReplacement::ways_data() {
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("unnamed"); // what opening an unnamed file gives
    QTest::addColumn<int>("reserve"); // what a reservation gives
    QTest::addColumn<int>("write");   // what a write gives
    QTest::addColumn<int>("reserveAhead");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("after");        // "replaced", "new", "in place", "kept"
    QTest::addColumn<QString>("whileWriting"); // "nothing new", "a hidden file", "the old bytes"

    const QByteArray shorter = "new\n";
    QTest::newRow("an unnamed new file, named only once complete")
        << true << 0 << 0 << 0 << 0 << kNew << 0 << "replaced"
        << "nothing new";
    QTest::newRow("no unnamed files: a hidden new file")
        << true << EOPNOTSUPP << 0 << 0 << 0 << kNew << 0 << "replaced"
        << "a hidden file";
    QTest::newRow("no unnamed files, as an older kernel says it")
        << true << EISDIR << 0 << 0 << 0 << kNew << 0 << "replaced"
        << "a hidden file";
    QTest::newRow("no unnamed files, as another file system says it")
        << false << EINVAL << 0 << 0 << 0 << kNew << 0 << "new"
        << "a hidden file";
    QTest::newRow("an unnamed file refused for lack of room")
        << true << ENOSPC << 0 << 0 << 0 << kNew << ENOSPC << "kept"
        << "";
    QTest::newRow("a folder that takes no new file: in place, nothing cut first")
        << true << EACCES << 0 << 0 << 0 << kNew << 0 << "in place"
        << "the old bytes";
    QTest::newRow("in place, shorter new contents cut to their size")
        << true << EACCES << 0 << 0 << 0 << shorter << 0 << "in place"
        << "the old bytes";
    QTest::newRow("in place, no room reserved for the new contents: the old file whole")
        << true << EACCES << ENOSPC << 0 << 0 << kNew << ENOSPC << "kept"
        << "";
    QTest::newRow("a failed write into the unnamed file: nothing left")
        << true << 0 << 0 << ENOSPC << 0 << kNew << ENOSPC << "kept"
        << "nothing new";
    QTest::newRow("a failed write into the hidden file: it is removed")
        << true << EOPNOTSUPP << 0 << EIO << 0 << kNew << EIO << "kept"
        << "a hidden file";
    QTest::newRow("reserved ahead, cut to what was written")
        << false << 0 << 0 << 0 << (1 << 20) << kNew << 0 << "new"
        << "nothing new";
    QTest::newRow("no room to reserve ahead: the bytes are written all the same")
        << true << 0 << ENOSPC << 0 << (1 << 20) << kNew << 0 << "replaced"
        << "nothing new";
}

void TestFileReplacement::ways() {
    QFETCH(bool, oldFile);
    QFETCH(int, unnamed);
    QFETCH(int, reserve);
    QFETCH(int, write);
    QFETCH(int, reserveAhead);
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFETCH(QString, after);
    QFETCH(QString, whileWriting);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string target = Std(QFile::encodeName(folder.filePath("file")));
    if (oldFile)
        QVERIFY(writeFile(target, kOld));
    const struct stat old = Stat(target);
    g_answers = {};
    g_answers.unnamed = unnamed;
    g_answers.reserve = reserve;
    g_answers.write = write;
    g_answers.folder = Std(QFile::encodeName(folder.path()));
    g_answers.target = target;
    zembrot::FileReplacement::Options options;
    options.reserveAhead = static_cast<std::size_t>(reserveAhead);
    options.calls = {WriteAsAnswered, ReserveAsAnswered, OpenUnnamedAsAnswered};

    QCOMPARE(Replace(target, bytes, options), error);
    const QStringList before = oldFile ? QStringList{"file"} : QStringList();
    if (whileWriting == "nothing new") {
        QCOMPARE(g_answers.entriesWhileWriting, before);
    } else if (whileWriting == "a hidden file") {
        QCOMPARE(g_answers.entriesWhileWriting.size(), before.size() + 1);
        QVERIFY(g_answers.entriesWhileWriting.first().startsWith(".file."));
    } else if (whileWriting == "the old bytes") {
        QCOMPARE(g_answers.targetWhileWriting, kOld);
    }
    const QStringList expected = after == "kept" && !oldFile ? QStringList() : QStringList{"file"};
    QCOMPARE(Entries(folder.path()), expected);
    QCOMPARE(readAll(target), after == "kept" ? kOld : bytes);
    QCOMPARE(Stat(target).st_size,
             static_cast<off_t>(after == "kept" ? kOld.size() : bytes.size()));
    if (after == "in place")
        QCOMPARE(Stat(target).st_ino, old.st_ino);
    if (after == "replaced")
        QVERIFY(Stat(target).st_ino != old.st_ino);
}

// A replacement killed half way leaves the old file whole and nothing beside
// it; SIGKILL, which no program can catch, leaves a hidden new file where the
// file system has no unnamed ones, and the next replacement of the same file
// removes it.
void TestFileReplacement::killed_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("ignored"); // from the start, as nohup starts a program

    struct Signal {
        int number;
        const char* name;
    };
    static constexpr Signal kSignals[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGKILL, "SIGKILL"}};
    for (const QString way : {"unnamed", "named"}) {
        for (const Signal& signal : kSignals) {
            const QByteArray row = (way + " new file, " + signal.name).toUtf8();
            QTest::newRow(row.constData()) << way << signal.number << false;
        }
    }
    QTest::newRow("SIGHUP ignored from the start: the replacement goes on")
        << "named" << SIGHUP << true;
}

void TestFileReplacement::killed() {
    QFETCH(QString, way);
    QFETCH(int, signal);
    QFETCH(bool, ignored);
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's own handler stands before every signal: the one
    // raised again after the removal no longer ends the program.
    if (way == "named" && signal != SIGKILL)
        QSKIP("a signal raised again from its handler does not end a program under "
              "ThreadSanitizer");
#endif

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath("file");
    QVERIFY(writeFile(target, kOld));
    QProcess child;
    QStringList arguments{target, way};
    if (ignored)
        arguments << "ignore-hangup";
    child.start(ZEMBROT_REPLACEMENT_CHILD, arguments);
    QVERIFY(child.waitForReadyRead(30000));
    QCOMPARE(child.readAllStandardOutput(), QByteArray("writing\n"));
    if (way == "named")
        QCOMPARE(Entries(folder.path()).size(), 2);
    const auto pid = static_cast<pid_t>(child.processId());
    QCOMPARE(::kill(pid, signal), 0);
    if (ignored) {
        // Still there to answer, its new file with it; then ended for good.
        child.write("still there?\n");
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readAllStandardOutput(), QByteArray("alive\n"));
        QCOMPARE(Entries(folder.path()).size(), 2);
        QCOMPARE(::kill(pid, SIGTERM), 0);
    }
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(readAll(target), kOld);
    if (way == "named" && signal == SIGKILL) {
        QCOMPARE(Entries(folder.path()).size(), 2);
        QCOMPARE(Replace(Std(QFile::encodeName(target)), kNew, {}), 0);
        QCOMPARE(readAll(target), kNew);
    }
    QCOMPARE(Entries(folder.path()), QStringList{"file"});
}

// The next replacement of a file removes the hidden new files that a killed
// one left, and only those: its own name, the id of a process that has ended,
// a counter and the clock.
void TestFileReplacement::leftTemporaries_data() {
    QTest::addColumn<QString>("name"); // %1: the id of a process
    QTest::addColumn<bool>("ended");   // whether that process has ended
    QTest::addColumn<bool>("removed");

    QTest::newRow("left by a process that has ended") << ".file.%1.3.1f2e" << true << true;
    QTest::newRow("of a process still running") << ".file.%1.3.1f2e" << false << false;
    QTest::newRow("another file's") << ".other.%1.3.1f2e" << true << false;
    QTest::newRow("a name only like it") << ".file.%1.3.1f2e.bak" << true << false;
    QTest::newRow("no counter") << ".file.%1.1f2e" << true << false;
    QTest::newRow("no number for a process") << ".file.x%1.3.1f2e" << true << false;
}

void TestFileReplacement::leftTemporaries() {
    QFETCH(QString, name);
    QFETCH(bool, ended);
    QFETCH(bool, removed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString left = name.arg(ended ? EndedProcess() : 1);
    QVERIFY(writeFile(folder.filePath(left), "left behind\n"));
    const std::string target = Std(QFile::encodeName(folder.filePath("file")));
    QCOMPARE(Replace(target, kNew, {}), 0);
    const QStringList expected = removed ? QStringList{"file"} : QStringList{left, "file"};
    QCOMPARE(Entries(folder.path()), expected);
}

// A name as long as a folder takes: the hidden new file's name is made from a
// shorter part of it.
void TestFileReplacement::longestName_data() {
    QTest::addColumn<int>("unnamed");
    QTest::newRow("an unnamed new file") << 0;
    QTest::newRow("a hidden new file") << EOPNOTSUPP;
}

void TestFileReplacement::longestName() {
    QFETCH(int, unnamed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name(NAME_MAX, QChar('n'));
    const std::string target = Std(QFile::encodeName(folder.filePath(name)));
    QVERIFY(writeFile(target, kOld));
    g_answers = {};
    g_answers.unnamed = unnamed;
    zembrot::FileReplacement::Options options;
    options.calls.openUnnamed = OpenUnnamedAsAnswered;
    QCOMPARE(Replace(target, kNew, options), 0);
    QCOMPARE(readAll(target), kNew);
    QCOMPARE(Entries(folder.path()), QStringList{name});
}

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
