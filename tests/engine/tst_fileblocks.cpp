// SPDX-License-Identifier: MIT
#include "engine/BatchWriter.h"
#include "engine/FileBlocks.h"
#include "engine/NamesInMemory.h"
#include "engine/NamesListed.h"
#include "platform/FileContents.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using zembrot::PathStyle;

// Checks the offsets at which each file's block ends in a batch against the batch the writer
// really writes, and the reverse step from a read position to a number of files. Written gives the
// writer's bytes and Ends the computed offsets, so the two must agree for any script and name used
// here. The offsets are also compared across thread counts and between names in memory and names
// read from a list file.
Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

// What the writer writes for these names, read back from its file.
QByteArray Written(const QTemporaryDir& folder, const QByteArray& script,
                   const std::vector<std::string>& names, PathStyle style) {
    // Each call uses the same path again. The bytes are returned to the caller, so a batch read
    // earlier stays usable after the next call has replaced the file.
    const std::string path = folder.filePath("batch").toStdString();
    zembrot::WriteBatchFile(path, Std(script), names.size(), zembrot::NamesInMemory(names), style);
    return readAll(path);
}

// Entry i is the offset just behind the block of file i, counted from the start of the batch. No
// expansion options are given here or in Written, so the comparison relies on both having the same
// defaults.
std::vector<std::uint64_t> Ends(const QByteArray& script, const std::vector<std::string>& names,
                                PathStyle style, std::size_t threads) {
    const zembrot::ScriptTemplate compiled(Std(script), style);
    return zembrot::FileBlockEnds(compiled, names.size(), zembrot::NamesInMemory(names), threads);
}

} // namespace

class TestFileBlocks final : public QObject {
    Q_OBJECT

private slots:
    void blocksAreTheWritersBytes_data();
    void blocksAreTheWritersBytes();
    void longListOnThreads();
    void filesReadUpTo_data();
    void filesReadUpTo();
};

void TestFileBlocks::blocksAreTheWritersBytes_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArrayList>("names");

    // Chosen to give values of different kinds: a dot file, no extension, two dots, bytes that are
    // not UTF-8, a line break and a token inside a name.
    const QByteArrayList mixed = {"/data/a.txt",      "/b",
                                  "/dir/.hidden",     "/dir/no extension",
                                  "/x/\xe9t\xe9.png", "/l/line\nbreak.c",
                                  "/cost $5 12.png",  "/x/y/z.tar.gz"};
    QTest::newRow("every token, names with and without parts")
        << PathStyle::Posix << QByteArray("cp \"$1\" \"$3/$4.$5.bak\"\r\necho $0 $2\r\n") << mixed;
    // For "/b" nothing at all is written, so its end equals the end before it.
    QTest::newRow("expansion empty for names without an extension")
        << PathStyle::Posix << QByteArray("$5") << mixed;
    // The drive is empty for all these names, but the extension only for some: "/b" gives the
    // version text twice, "/data/a.txt" gives it once and then "$txt0". Block lengths thus depend
    // on which values are empty.
    QTest::newRow("empty values that join into the version token")
        << PathStyle::Posix << QByteArray("$$20 $$50\r\n") << mixed;
    QTest::newRow("DOS names and CR LF lines")
        << PathStyle::Dos << QByteArray("copy $1 $2:\\BAK\\$4.$5\r\nrem $3")
        << QByteArrayList{"C:\\DOS\\EDIT.COM", "D:README", "A:\\X\\Y\\LONGNAME.HTML"};
}

// Each file's block holds exactly what the writer writes for that file alone,
// at the place the ends give, whether counted on one thread or several.
void TestFileBlocks::blocksAreTheWritersBytes() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QByteArrayList, names);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    std::vector<std::string> list;
    for (const QByteArray& name : names)
        list.push_back(Std(name));
    const QByteArray batch = Written(folder, script, list, style);

    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
        const std::vector<std::uint64_t> ends = Ends(script, list, style, threads);
        // Comes first because a failed QCOMPARE leaves the test, which keeps back() and the
        // indexing below within bounds.
        QCOMPARE(ends.size(), list.size());
        QCOMPARE(ends.back(), static_cast<std::uint64_t>(batch.size()));
        std::uint64_t begin = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QByteArray block =
                batch.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(ends[i] - begin));
            QCOMPARE(block, Written(folder, script, {list[i]}, style));
            begin = ends[i];
        }
    }
}

// The same ends on any number of threads, and for the same names read from a
// list file block by block, as the command line reads them.
void TestFileBlocks::longListOnThreads() {
    std::vector<std::string> names;
    std::string list;
    for (int i = 0; i < 200000; ++i) {
        // The run of "n" changes length with a period of 37 and every fifth name lacks an
        // extension, so blocks differ in length and a share of the list counted wrongly would
        // shift the ends after it.
        names.push_back("/photos/" + std::string(static_cast<std::size_t>(i % 37), 'n') +
                        (i % 5 == 0 ? "" : ".jpg"));
        list += names.back() + '\n';
    }
    const QByteArray script = "convert \"$1\" \"$3/$4.png\"\r\n";
    const std::vector<std::uint64_t> one = Ends(script, names, PathStyle::Posix, 1);
    QCOMPARE(Ends(script, names, PathStyle::Posix, 0), one);
    QCOMPARE(Ends(script, names, PathStyle::Posix, 7), one);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The runs above only compare the counting with itself; this ties the last end to the size of
    // a real batch.
    QCOMPARE(one.back(),
             static_cast<std::uint64_t>(Written(folder, script, names, PathStyle::Posix).size()));

    const std::string listFile = folder.filePath("names.txt").toStdString();
    QVERIFY(writeFile(listFile, QByteArray::fromStdString(list)));
    zembrot::FileContents contents;
    QCOMPARE(contents.openFile(listFile), 0);
    // contents is declared before listed and so is destroyed after it. The separator matches the
    // line feed put behind each name when the list was built.
    zembrot::NamesListed listed(contents, listFile, '\n', "/", 4000);
    // Settles that the list yields as many names as the vector before that number is passed on to
    // FileBlockEnds.
    QCOMPARE(listed.count(4), names.size());
    const zembrot::ScriptTemplate compiled(Std(script), PathStyle::Posix);
    QCOMPARE(zembrot::FileBlockEnds(compiled, names.size(), listed, 5), one);
}

// A file counts as read once the position lies beyond the start of its block. With ends 10, 20,
// 20, 30 the blocks start at 0, 10, 20 and 20: position 20 is beyond two of them, position 21
// beyond all four.
void TestFileBlocks::filesReadUpTo_data() {
    QTest::addColumn<QList<quint64>>("ends");
    QTest::addColumn<quint64>("position");
    QTest::addColumn<qsizetype>("files");

    // The third file's block is empty.
    const QList<quint64> ends = {10, 20, 20, 30};
    QTest::newRow("nothing read") << ends << quint64{0} << qsizetype{0};
    QTest::newRow("first byte") << ends << quint64{1} << qsizetype{1};
    QTest::newRow("first block exactly") << ends << quint64{10} << qsizetype{1};
    QTest::newRow("one byte into the second") << ends << quint64{11} << qsizetype{2};
    QTest::newRow("up to an empty block") << ends << quint64{20} << qsizetype{2};
    QTest::newRow("past an empty block") << ends << quint64{21} << qsizetype{4};
    QTest::newRow("all of it") << ends << quint64{30} << qsizetype{4};
    QTest::newRow("beyond the end") << ends << quint64{99} << qsizetype{4};
    QTest::newRow("no files") << QList<quint64>{} << quint64{5} << qsizetype{0};
}

void TestFileBlocks::filesReadUpTo() {
    QFETCH(QList<quint64>, ends);
    QFETCH(quint64, position);
    QFETCH(qsizetype, files);
    // Copied element by element, since quint64 and std::uint64_t are different types on some
    // platforms even though both have 64 bits.
    const std::vector<std::uint64_t> offsets(ends.begin(), ends.end());
    QCOMPARE(static_cast<qsizetype>(zembrot::FilesReadUpTo(offsets, position)), files);
}

QTEST_GUILESS_MAIN(TestFileBlocks)
#include "tst_fileblocks.moc"
