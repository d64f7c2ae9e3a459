#include "platform/FileIo.h"
#include "platform/FileReplacement.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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
    if (const int error = zembrot::WriteAll(file.fd(), Std(bytes)))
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
    QTest::addColumn<int>("error");

    QTest::newRow("a read-only file system, a new file") << "ro" << false << EROFS;
    QTest::newRow("a read-only file system, an old file") << "ro" << true << EROFS;
    QTest::newRow("a full disk, a new file") << "size=64k" << false << ENOSPC;
    QTest::newRow("a full disk, an old file") << "size=64k" << true << ENOSPC;
}

void TestFileReplacement::ownFileSystem() {
    QFETCH(QString, mountOptions);
    QFETCH(bool, oldFile);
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
        const int result = Replace(folder + "/file", bytes, {});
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

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
