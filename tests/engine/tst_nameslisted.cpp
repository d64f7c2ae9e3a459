// SPDX-License-Identifier: MIT
#include "core/DesignedTexts.h"
#include "core/NameList.h"
#include "engine/BatchWriter.h"
#include "engine/NamesListed.h"
#include "platform/FileContents.h"
#include "tests/support/Errors.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The plain way: every piece between two separators that is not empty, made
// absolute.
Names ListedOneByOne(const QByteArray& list, char separator, const std::string& folder) {
    Names names;
    for (const QByteArray& piece : list.split(separator)) {
        // split also gives an empty piece after a final separator. Dropping empty pieces makes a
        // list with and without its last line break give the same names.
        if (!piece.isEmpty())
            names.push_back(zembrot::AbsoluteName(View(piece), folder));
    }
    return names;
}

// Names read from the list in ranges of a few, in turn, as a run's threads
// take them.
Names ReadInRanges(const zembrot::NameSource& source, std::size_t count, std::mt19937& random) {
    Names names;
    // One reader serves all ranges, which follow each other without gaps, so what it keeps between
    // calls is tested too.
    const std::unique_ptr<zembrot::NameReader> reader = source.reader();
    for (std::size_t first = 0; first < count;) {
        // From one to nine names, cut to what is left, so the last range never asks for names past
        // the count.
        const std::size_t n = std::min<std::size_t>(count - first, 1 + random() % 9);
        // The reader hands out views. They are copied into strings before the next range is asked
        // for, so the result does not depend on how long the views stay valid.
        for (const std::string_view name : reader->names(first, n))
            names.emplace_back(name);
        first += n;
    }
    return names;
}

} // namespace

// A list file read where it lies, block by block, by several threads: the
// same names in the same order as the plain way gives, whatever the blocks;
// what cannot be run is refused before anything is written, and a list that
// changes under a run ends it with an error instead of a wrong batch.
class TestNamesListed final : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each row, so every row starts with an empty folder. Replacing the
    // pointer destroys the former QTemporaryDir, which removes its files.
    void init();
    void sameNames_data();
    void sameNames();
    void refused_data();
    void refused();
    void listChangedDuringTheRun_data();
    void listChangedDuringTheRun();

private:
    QString listFile() const { return m_dir->filePath("list.txt"); }
    std::string listName() const { return Std(QFile::encodeName(listFile())); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestNamesListed::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestNamesListed::sameNames_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<char>("separator");
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<bool>("throughAPipe");

    // Gives 300 names. Every 7th is preceded by an empty line, every 5th is relative and holds a
    // blank, and every 11th is 300 bytes longer. For i = 0 all three meet: an empty line, then
    // "./rel 0" and 300 times x.
    QByteArray mixed;
    for (int i = 0; i < 300; ++i) {
        mixed += i % 7 == 0 ? QByteArray("\n") : QByteArray();
        mixed += i % 5 == 0 ? "./rel " + QByteArray::number(i) : "/abs/" + QByteArray::number(i);
        mixed += i % 11 == 0 ? QByteArray(300, 'x') : QByteArray();
        mixed += '\n';
    }
    const QByteArray unended = mixed + "/the last without its end";
    QByteArray nulSeparated = mixed;
    // The separators are swapped first and the line breaks put into names afterwards. The other
    // way round, those breaks would become separators as well.
    nulSeparated.replace('\n', '\0');
    nulSeparated.replace("/abs/1", "/abs/\n1");

    // With blocks of one byte every name runs over several blocks, so the joining of pieces is
    // tested at each position.
    QTest::newRow("blocks of a byte") << mixed << '\n' << 1 << false;
    QTest::newRow("blocks of a few bytes, the last name without its end") << unended << '\n'
                                                                          << 7 << false;
    QTest::newRow("blocks shorter than some names") << mixed << '\n' << 100 << false;
    QTest::newRow("the usual blocks") << unended << '\n'
                                      << int(zembrot::NamesListed::kBlockBytes) << false;
    QTest::newRow("NUL-separated, line breaks inside names") << nulSeparated << '\0' << 13 << false;
    QTest::newRow("through a pipe, read whole first") << unended << '\n' << 7 << true;
}

void TestNamesListed::sameNames() {
    QFETCH(QByteArray, list);
    QFETCH(char, separator);
    QFETCH(int, blockBytes);
    QFETCH(bool, throughAPipe);

    zembrot::FileContents contents;
    if (throughAPipe) {
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        // The whole list is written before anything reads it, so it must fit into the pipe's
        // buffer or this call would wait for ever. The list is about 11 KB; a much larger one
        // would need a writing thread.
        QVERIFY(::write(pipe[1], list.constData(), std::size_t(list.size())) == list.size());
        ::close(pipe[1]);
        QCOMPARE(contents.open(pipe[0]), 0);
        ::close(pipe[0]);
        // Together with the opposite check for a file, this makes sure that the two rows really
        // take different ways through FileContents.
        QVERIFY(contents.inMemory());
    } else {
        QVERIFY(writeFile(listFile(), list));
        QCOMPARE(contents.openFile(listName()), 0);
        QVERIFY(!contents.inMemory());
    }
    const std::string folder = "/the current folder";
    const Names expected = ListedOneByOne(list, separator, folder);
    // A fixed seed gives the same ranges in every run, so a failure can be repeated. The generator
    // runs on from one thread count to the next, so each gets ranges of its own.
    std::mt19937 random(19);
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
        zembrot::NamesListed listed(contents, listName(), separator, folder,
                                    static_cast<std::size_t>(blockBytes));
        const std::size_t count = listed.count(threads);
        // Compared before any name is read: the count bounds the ranges below, and a mismatch
        // leaves the function here.
        QCOMPARE(count, expected.size());
        QCOMPARE(ReadInRanges(listed, count, random), expected);
        QCOMPARE(listed.first(5), Names(expected.begin(), expected.begin() + 5));
    }
}

void TestNamesListed::refused_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("error");

    // The length is given because the literal holds a NUL, at which QByteArray would otherwise
    // stop. The error shows the name up to its end, with the NUL written as \0.
    QTest::newRow("a NUL inside a line: no file has such a name")
        << QByteArray("/a\n/b\0c\n/d", 10) << QByteArray("/here")
        << QByteArray("Invalid filename: /b\\0c");
    // With the 64-byte blocks used by refused(), this name runs over more than a thousand blocks.
    // The message still has to show it whole from its start, up to the NUL.
    QTest::newRow("a NUL in a name longer than a block")
        << "/a\n/" + QByteArray(70000, 'n') + QByteArray("\0\n", 2) << QByteArray("/here")
        << "Invalid filename: /" + QByteArray(70000, 'n') + "\\0";
    QTest::newRow("a relative name and no current folder")
        << QByteArray("/a\nb\n") << QByteArray()
        << QByteArray(zembrot::kNoCurrentFolderText.data(),
                      qsizetype(zembrot::kNoCurrentFolderText.size()));
}

void TestNamesListed::refused() {
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, error);

    QVERIFY(writeFile(listFile(), list));
    zembrot::FileContents contents;
    QCOMPARE(contents.openFile(listName()), 0);
    zembrot::NamesListed listed(contents, listName(), '\n', Std(folder), 64);
    // The error has to come from count() itself, which runs before any batch could be written.
    QCOMPARE(ErrorOf([&] { listed.count(4); }), QString::fromUtf8(error));
}

// The run reads the list again after its first look: a list cut short, or
// written anew, meanwhile ends the run with an error (a list that was mapped
// would end the program with SIGBUS), the old batch whole and nothing beside
// it. Names added at the end are not the run's.
void TestNamesListed::listChangedDuringTheRun_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fails");

    QTest::newRow("cut short") << "cut" << true;
    QTest::newRow("written anew, as long as before") << "rewritten" << true;
    QTest::newRow("grown") << "grown" << false;
}

void TestNamesListed::listChangedDuringTheRun() {
    QFETCH(QString, change);
    QFETCH(bool, fails);

    // Each line is 34 bytes long, so the list has 1,700,000 bytes.
    QByteArray names;
    for (int i = 0; i < 50000; ++i)
        names += "/pictures/holiday/IMG_" + QByteArray::number(100000 + i) + ".jpeg\n";
    QVERIFY(writeFile(listFile(), names));
    const std::string batch = Std(QFile::encodeName(m_dir->filePath("run.bat")));
    QVERIFY(writeFile(batch, "the old batch\n"));
    zembrot::FileContents contents;
    QCOMPARE(contents.openFile(listName()), 0);
    zembrot::NamesListed listed(contents, listName(), '\n', "/");
    // Taken before the list changes; the run below is held to this number of names.
    const std::size_t count = listed.count(4);

    if (change == "cut") {
        // Half of the list is 850,000 bytes, exactly 25,000 lines. The cut falls between two
        // names, so no broken name gives it away, only the missing ones.
        QCOMPARE(::truncate(listName().c_str(), names.size() / 2), 0);
    } else if (change == "rewritten") {
        // Other names of other lengths, the file as long as before.
        QByteArray other = QByteArray(names).replace("IMG_", "I_").replace(".jpeg", ".jpeg.bak");
        // The new lines have 36 bytes instead of 34, so in the same length fewer than 50,000 names
        // fit. The size of the file alone would not show the change.
        other.truncate(names.size());
        QFile file(listFile());
        // ReadWrite does not empty the file, so the bytes are written over in place, in the very
        // file that contents has open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(other), names.size());
    } else {
        // The file object closes at the end of this block, which writes out its buffer before the
        // run starts.
        QFile file(listFile());
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("/added/later.txt\n") > 0);
    }
    QString error;
    std::string failedFile;
    try {
        zembrot::WriteBatchFile(batch, "echo \"$1\"", count, listed, zembrot::PathStyle::Posix);
    } catch (const zembrot::Error& failure) {
        error = QString::fromUtf8(failure.what());
        failedFile = failure.path();
    }
    if (fails) {
        QCOMPARE(error, QString("Read beyond end of file"));
        // The error names the list that changed, not the batch being written.
        QCOMPARE(failedFile, listName());
        QCOMPARE(readAll(batch), QByteArray("the old batch\n"));
    } else {
        QCOMPARE(error, QString());
        // The script gives one line for each name, so the line breaks count the names: 50,000,
        // without the one added later.
        QCOMPARE(readAll(batch).count('\n'), qsizetype(count));
    }
    // Checked for success and failure alike: no half-written file may stay beside the batch.
    QCOMPARE(Entries(m_dir->path()), (QStringList{"list.txt", "run.bat"}));
}

QTEST_GUILESS_MAIN(TestNamesListed)
#include "tst_nameslisted.moc"
