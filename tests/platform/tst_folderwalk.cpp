// SPDX-License-Identifier: MIT
#include "core/NamePattern.h"
#include "platform/FolderWalk.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Names = std::vector<std::string>;
// Puts Names into Qt's metatype system, which addColumn and QFETCH need to carry tree and expected
// lists in a data row. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(Names)

namespace {

// Makes the entries below the folder, in the order given: "name/" a folder,
// "name -> target" a symbolic link, "name|" a FIFO, anything else a file.
// Returns the entry that could not be made, or an empty string.
std::string MakeTree(const std::string& top, const Names& entries) {
    // Each call makes one entry and no parents, so a folder has to come before what lies in it.
    // The first failure ends the loop and leaves the earlier entries in place.
    for (const std::string& entry : entries) {
        // Looked for before the last character is, so a link stays a link even if its target ends
        // in '/' or '|'.
        const std::size_t arrow = entry.find(" -> ");
        bool made = false;
        if (arrow != std::string::npos) {
            // For "a/up -> .." the arrow is at 4: the link is "a/up" and the target, from 8 on, is
            // "..". The target is stored as written, so it may be missing, and a relative one
            // counts from the link's own folder.
            made = ::symlink(entry.substr(arrow + 4).c_str(),
                             (top + '/' + entry.substr(0, arrow)).c_str()) == 0;
        } else if (entry.back() == '/') {
            made = ::mkdir((top + '/' + entry).c_str(), 0755) == 0;
        } else if (entry.back() == '|') {
            made = ::mkfifo((top + '/' + entry.substr(0, entry.size() - 1)).c_str(), 0644) == 0;
        } else {
            // O_EXCL makes an entry given twice a failure instead of silently opening the first
            // one again.
            const int fd = ::open((top + '/' + entry).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            made = fd >= 0 && ::close(fd) == 0;
        }
        if (!made)
            return entry;
    }
    return {};
}

// Copies the names in their stored order, so comparing the result checks the order of the walk as
// well as its content.
Names Listed(const zembrot::NameList& names) {
    Names listed;
    for (std::size_t i = 0; i < names.size(); ++i)
        listed.emplace_back(names.view()[i]);
    return listed;
}

Names Below(const std::string& top, const Names& relative) {
    Names names;
    for (const std::string& name : relative)
        names.push_back(top + '/' + name);
    return names;
}

// What the probe program found, walking as told.
struct ProbeWalk {
    // Stays false until the output has been read. The numbers start at -1 so that a walk that
    // never ran cannot look like one with no errors.
    bool ran = false;
    QByteArray failure; // how it failed to run
    int error = -1;
    int unreadableFolders = -1;
    std::string firstUnreadable;
    int firstUnreadableError = -1;
    Names names;
};

// A process of its own lets the walk run with another user's rights or a low descriptor limit
// while the test keeps its own. Trouble goes into failure instead of a QVERIFY, which could only
// leave this function and not the test.
ProbeWalk RunProbe(const QStringList& arguments, bool asOtherUser) {
    ProbeWalk walk;
    const QStringList probe = QStringList{QStringLiteral(ZEMBROT_FOLDER_WALK_PROBE)} + arguments;
    QStringList command = asOtherUser ? Unprivileged(probe) : probe;
    // Has to come before takeFirst, which needs a list that is not empty.
    if (command.isEmpty()) {
        walk.failure = "running as root without setpriv to drop privileges";
        return walk;
    }
    QProcess process;
    // takeFirst leaves just the arguments in command. start takes the list by reference, so it
    // sees the shortened one whichever argument is evaluated first.
    process.start(command.takeFirst(), command);
    // waitForFinished is also false if the program could not start or still runs after 60 seconds;
    // in the latter case the QProcess destructor kills it. The exit code means something only
    // after a normal exit, so it is looked at last.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        walk.failure = "the probe failed: " + process.readAllStandardError();
        return walk;
    }
    // A path can hold any byte but NUL, so NUL separates names without quoting. Four leading
    // fields and no names make four NULs, which split into five fields, the last one empty; hence
    // the minimum of 5 below.
    const QList<QByteArray> fields = process.readAllStandardOutput().split('\0');
    if (fields.size() < 5) {
        walk.failure = "the probe wrote too little";
        return walk;
    }
    walk.ran = true;
    walk.error = fields[0].toInt();
    walk.unreadableFolders = fields[1].toInt();
    walk.firstUnreadable = fields[2].toStdString();
    walk.firstUnreadableError = fields[3].toInt();
    // With one name there are six fields: i = 4 takes the name, and i = 5 stops because 6 < 6 is
    // false.
    for (qsizetype i = 4; i + 1 < fields.size(); ++i) // the last field is what follows the last NUL
        walk.names.push_back(fields[i].toStdString());
    return walk;
}

// A temporary folder with a tree made in it (see MakeTree). Qt cannot remove
// every tree a test makes (a name that is not UTF-8, a path longer than
// PATH_MAX), so rm does.
class TreeFolder final {
public:
    // A constructor cannot end the test that calls it, so it keeps the failure, and the tests
    // check failure() before they walk.
    explicit TreeFolder(const Names& entries = {}) {
        m_folder.setAutoRemove(false);
        m_failure = m_folder.isValid() ? MakeTree(top(), entries) : "the temporary folder";
    }
    ~TreeFolder() {
        // Runs while m_folder still exists, since members are destroyed after this body. execute
        // waits for rm to finish.
        if (m_folder.isValid())
            QProcess::execute(QStringLiteral("rm"), {"-rf", "--", m_folder.path()});
    }
    TreeFolder(const TreeFolder&) = delete;
    TreeFolder& operator=(const TreeFolder&) = delete;

    // What could not be made, or an empty string.
    const std::string& failure() const { return m_failure; }
    std::string top() const { return m_folder.path().toStdString(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    std::string m_failure;
};

} // namespace

// Qt Test runs each private slot as a test, once per row if a slot of the same name with _data
// supplies rows. Most tests call FilesBelowFolder directly; those that need other rights or limits
// go through RunProbe.
class TestFolderWalk final : public QObject {
    Q_OBJECT

private slots:
    void filesBelow_data();
    void filesBelow();
    void folderItselfUnreadable_data();
    void folderItselfUnreadable();
    void folderGivenRelativeOrWithSlashes_data();
    void folderGivenRelativeOrWithSlashes();
    void unreadableFolderSkippedAndCounted();
    void deepTreeWithFewDescriptors();
    void stoppedBetweenFolders();
};

// Expected names are relative to the temporary folder, as its path is known only once filesBelow
// has made it; Below puts it in front.
void TestFolderWalk::filesBelow_data() {
    QTest::addColumn<Names>("tree");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<Names>("expected");

    // Plain byte order would put A10.png before a2.png and sub10 before sub2. c.png is made last
    // but comes before all folders, and sub2/deeper is finished before sub10 begins.
    QTest::newRow("a folder's files in natural order, then its folders, each whole")
        << Names{"b.png",      "A10.png",      "a2.png",
                 "sub10/",     "sub10/z.png",  "sub2/",
                 "sub2/y.png", "sub2/deeper/", "sub2/deeper/x.png",
                 "c.png"}
        << QByteArray() << Names{"a2.png",     "A10.png",           "b.png",      "c.png",
                                 "sub2/y.png", "sub2/deeper/x.png", "sub10/z.png"};
    // The folder album.png matches "*.png" but is not listed itself; it is only walked, and in.gif
    // inside it is dropped.
    QTest::newRow("the pattern picks files in any case; folders are walked whatever their names")
        << Names{"x.PNG", "y.jpg", "z.gif", "album.png/", "album.png/in.gif", "album.png/in.Jpg"}
        << QByteArray("*.png *.JPG") << Names{"x.PNG", "y.jpg", "album.png/in.Jpg"};
    // \xe9 alone is not valid UTF-8, so a detour through QString would change the name. The '.' or
    // '/' after it also ends the escape, where a hex digit would be taken into it.
    QTest::newRow("names that are not UTF-8")
        << Names{"caf\xe9.png", "caf\xe9/", "caf\xe9/b.png"} << QByteArray("*.png")
        << Names{"caf\xe9.png", "caf\xe9/b.png"};
    // Both "up" and "top" lead to the temporary folder and "self" to a; following any of them
    // would list f.png again, as in a/up/a/f.png.
    QTest::newRow("links back up are not followed again")
        << Names{"a/", "a/f.png", "a/up -> ..", "a/self -> .", "a/b/", "a/b/top -> ../.."}
        << QByteArray() << Names{"a/f.png"};
    // "link" sorts before "more" and "real", so the folder is first reached through the link and
    // its file is named that way. Later ways to it add nothing.
    QTest::newRow("a link to a folder is followed, and a folder linked twice walked once")
        << Names{"real/", "real/p.png", "link -> real", "more/", "more/again -> ../real"}
        << QByteArray() << Names{"link/p.png"};
    // The dangling link and the one that points to itself are not errors either: filesBelow
    // expects zero unreadable folders for every row.
    QTest::newRow("a link to a file is listed by its own name, a link to nothing is not")
        << Names{"t.png", "copy.png -> t.png", "gone.png -> missing.png", "loop.png -> loop.png"}
        << QByteArray() << Names{"copy.png", "t.png"};
    // k.png in .cache has no dot of its own; it is left out because its folder is not entered.
    QTest::newRow("hidden files and folders are left out")
        << Names{".h.png", "v.png", ".cache/", ".cache/k.png", "cache/", "cache/k.png"}
        << QByteArray() << Names{"v.png", "cache/k.png"};
    QTest::newRow("a FIFO is no file")
        << Names{"f.png", "pipe.png|"} << QByteArray() << Names{"f.png"};
    QTest::newRow("blanks and quotes in names")
        << Names{"My Photos/", "My Photos/it's \"one\".png"} << QByteArray()
        << Names{"My Photos/it's \"one\".png"};
    QTest::newRow("an empty folder") << Names{} << QByteArray() << Names{};
}

void TestFolderWalk::filesBelow() {
    QFETCH(Names, tree);
    QFETCH(QByteArray, pattern);
    QFETCH(Names, expected);
    const TreeFolder folder(tree);
    QVERIFY2(folder.failure().empty(), folder.failure().c_str());
    const std::string top = folder.top();
    const zembrot::FolderWalk walk =
        zembrot::FilesBelowFolder(top, zembrot::NamePattern(pattern.toStdString()));
    QCOMPARE(walk.error, 0);
    // Compared as std::size_t because QCOMPARE wants both sides to have the same type.
    QCOMPARE(walk.unreadableFolders, std::size_t{0});
    QCOMPARE(Listed(walk.names), Below(top, expected));
}

void TestFolderWalk::folderItselfUnreadable_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "missing" << ENOENT;
    QTest::newRow("a file") << "file.png" << ENOTDIR;
    QTest::newRow("a link to nothing") << "gone" << ENOENT;
}

// A failure on the starting folder itself is reported in error as an errno value. One further down
// leaves error at 0 and is counted, as unreadableFolderSkippedAndCounted checks.
void TestFolderWalk::folderItselfUnreadable() {
    QFETCH(QString, folder);
    QFETCH(int, error);
    const TreeFolder top({"file.png", "gone -> none"});
    QVERIFY2(top.failure().empty(), top.failure().c_str());
    const zembrot::FolderWalk walk =
        zembrot::FilesBelowFolder(top.filePath(folder).toStdString(), zembrot::NamePattern());
    QCOMPARE(walk.error, error);
    QCOMPARE(Listed(walk.names), Names{});
}

void TestFolderWalk::folderGivenRelativeOrWithSlashes_data() {
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("slashes");
    QTest::newRow("relative to the current folder") << true << QString();
    QTest::newRow("relative, with a slash at the end") << true << QStringLiteral("/");
    QTest::newRow("absolute, with slashes at the end") << false << QStringLiteral("//");
}

void TestFolderWalk::folderGivenRelativeOrWithSlashes() {
    QFETCH(bool, relative);
    QFETCH(QString, slashes);
    const TreeFolder top({"sub/", "sub/a.png"});
    QVERIFY2(top.failure().empty(), top.failure().c_str());
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(top.path()));
    const QString folder = (relative ? QStringLiteral("sub") : top.filePath("sub")) + slashes;
    const zembrot::FolderWalk walk =
        zembrot::FilesBelowFolder(folder.toStdString(), zembrot::NamePattern());
    // Put back before the names are compared, since a failed QCOMPARE returns at once and would
    // leave the whole process in a folder about to be removed.
    QVERIFY(QDir::setCurrent(current));
    // The current folder as the system spells it, whatever links lead to it.
    const std::string real = QFileInfo(top.path()).canonicalFilePath().toStdString();
    // A relative folder is expected under the resolved current folder, an absolute one as the
    // caller spelled it; they differ if the temporary path goes through a link. Slashes at the end
    // shrink to one: "sub/" and "/sub//" both give "/sub/a.png".
    const std::string expected = (relative ? real : top.path().toStdString()) + "/sub/a.png";
    QCOMPARE(Listed(walk.names), Names{expected});
}

void TestFolderWalk::unreadableFolderSkippedAndCounted() {
    const TreeFolder folder(
        {"a.png", "locked/", "locked/secret.png", "open/", "open/b.png", "z.png"});
    QVERIFY2(folder.failure().empty(), folder.failure().c_str());
    const std::string top = folder.top();
    // Readable by the user the probe runs as, but for the one folder.
    QVERIFY(::chmod(top.c_str(), 0755) == 0);
    // Mode 0 shuts out even the owner, but not root, which is why the probe runs as another user
    // when the test is root.
    QVERIFY(::chmod((top + "/locked").c_str(), 0) == 0);

    const ProbeWalk walk = RunProbe({folder.path()}, true);
    // Restored before any check can return, because rm without root could not empty a locked
    // folder and the tree would stay behind.
    QVERIFY(::chmod((top + "/locked").c_str(), 0755) == 0);
    QVERIFY2(walk.ran, walk.failure.constData());
    QCOMPARE(walk.error, 0);
    QCOMPARE(walk.names, Below(top, {"a.png", "z.png", "open/b.png"}));
    QCOMPARE(walk.unreadableFolders, 1);
    QCOMPARE(walk.firstUnreadable, top + "/locked");
    QCOMPARE(walk.firstUnreadableError, EACCES);
}

// A tree deeper than PATH_MAX is long, walked with ten file descriptors
// allowed, three of them standard input, output and error: a walk that held
// a descriptor for every level would run out.
void TestFolderWalk::deepTreeWithFewDescriptors() {
    // Starts empty because MakeTree passes whole paths, which the system refuses beyond PATH_MAX.
    const TreeFolder folder;
    QVERIFY2(folder.failure().empty(), folder.failure().c_str());
    const std::string top = folder.top();
    // A level adds 201 bytes with its slash, so 24 levels add 4824, more than Linux's PATH_MAX of
    // 4096, while each name stays within the usual limit of 255.
    const std::string level(200, 'd');
    constexpr int kLevels = 24;
    constexpr int kMiddle = 5;
    std::string path = top;
    Names expected;
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Each level is made relative to its parent's descriptor, so no call sees the long path. If
    // openat fails, fd turns negative, the loop ends and the check after it reports this.
    for (int depth = 1; depth <= kLevels && fd >= 0; ++depth) {
        QVERIFY(::mkdirat(fd, level.c_str(), 0755) == 0);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        path += '/' + level;
        // middle.png is added first, matching the walk, which lists a folder's files before going
        // deeper.
        if (depth == kMiddle || depth == kLevels) {
            const char* name = depth == kLevels ? "deep.png" : "middle.png";
            const int file = ::openat(fd, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(file >= 0 && ::close(file) == 0);
            expected.push_back(path + '/' + name);
        }
    }
    QVERIFY(fd >= 0);
    ::close(fd);
    // Guards the premise: with smaller constants the walk could pass without ever meeting an
    // overlong path.
    QVERIFY(expected.back().size() > PATH_MAX);

    const ProbeWalk walk = RunProbe({"--open-files", "10", folder.path()}, false);
    QVERIFY2(walk.ran, walk.failure.constData());
    QCOMPARE(walk.error, 0);
    QCOMPARE(walk.unreadableFolders, 0);
    QCOMPARE(walk.names, expected);
}

// The stop is requested before the walk begins, so the result does not depend on timing. The top
// folder's files are still listed, and only sub is left unwalked: a stopped walk keeps the names
// it has.
void TestFolderWalk::stoppedBetweenFolders() {
    const TreeFolder folder({"a.png", "sub/", "sub/b.png"});
    QVERIFY2(folder.failure().empty(), folder.failure().c_str());
    const std::string top = folder.top();
    std::stop_source stop;
    stop.request_stop();
    const zembrot::FolderWalk walk =
        zembrot::FilesBelowFolder(top, zembrot::NamePattern(), stop.get_token());
    QVERIFY(walk.stopped);
    QCOMPARE(Listed(walk.names), Below(top, {"a.png"}));
}

// Needs no display, as it sets up a QCoreApplication. The moc file is included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
