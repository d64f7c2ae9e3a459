// SPDX-License-Identifier: MIT
#include "core/NameSplit.h"

#include <QtTest>

#include <string>
#include <string_view>
#include <vector>

using Names = std::vector<std::string>;
Q_DECLARE_METATYPE(Names)

namespace {

// The plain way: every piece between two separators that is not empty.
Names SplitOneByOne(std::string_view list, char separator) {
    Names names;
    std::size_t from = 0;
    while (from < list.size()) {
        const std::size_t end = std::min(list.find(separator, from), list.size());
        if (end > from)
            names.emplace_back(list.substr(from, end - from));
        from = end + 1;
    }
    return names;
}

// The list's blocks of blockBytes each, as a reader of a list file gives them:
// the byte before the block, and the rest of the list behind it.
zembrot::ListBlock BlockOf(std::string_view list, std::size_t k, std::size_t blockBytes,
                           char separator) {
    zembrot::ListBlock block;
    block.separator = separator;
    block.begin = k * blockBytes;
    block.end = std::min(list.size(), block.begin + blockBytes);
    block.from = block.begin > 0 ? block.begin - 1 : 0;
    block.bytes = list.substr(block.from);
    return block;
}

} // namespace

// A list read block by block, each block finding the names that start in it,
// gives every name once, in order, whatever the size of the blocks; the first
// look counts them and sees what cannot be run.
class TestNameSplit final : public QObject {
    Q_OBJECT

private slots:
    void blocks_data();
    void blocks();
};

void TestNameSplit::blocks_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<char>("separator");
    QTest::addColumn<Names>("names");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("nul");

    QTest::newRow("nothing") << QByteArray() << '\n' << Names{} << false << false;
    QTest::newRow("one name without its line end") << QByteArray("/a b") << '\n'
                                                   << Names{"/a b"} << false << false;
    QTest::newRow("line ends after every name") << QByteArray("/a\n/b\n") << '\n'
                                                << Names{"/a", "/b"} << false << false;
    QTest::newRow("empty lines are no names") << QByteArray("\n\n/a\n\n\n/bc\n\n") << '\n'
                                              << Names{"/a", "/bc"} << false << false;
    QTest::newRow("only empty lines") << QByteArray("\n\n\n") << '\n' << Names{} << false << false;
    QTest::newRow("a CR stays part of the name") << QByteArray("/a\r\n/b") << '\n'
                                                 << Names{"/a\r", "/b"} << false << false;
    QTest::newRow("a relative name, seen wherever it starts")
        << QByteArray("/a\n/bb\nc/d\n/e") << '\n'
        << Names{"/a", "/bb", "c/d", "/e"} << true << false;
    QTest::newRow("the first name relative") << QByteArray("./x\n/y") << '\n'
                                             << Names{"./x", "/y"} << true << false;
    QTest::newRow("a NUL inside a line")
        << QByteArray("/a\n/b\0c\n/d", 10) << '\n'
        << Names{"/a", QByteArray("/b\0c", 4).toStdString(), "/d"} << false << true;
    QTest::newRow("a NUL as the last byte") << QByteArray("/a\n/b\0", 6) << '\n'
                                            << Names{"/a", std::string("/b\0", 3)} << false << true;
    QTest::newRow("NUL-separated, a line break inside a name")
        << QByteArray("/a\nb\0/c\0\0/d", 11) << '\0' << Names{"/a\nb", "/c", "/d"} << false
        << false;
}

void TestNameSplit::blocks() {
    QFETCH(QByteArray, list);
    QFETCH(char, separator);
    QFETCH(Names, names);
    QFETCH(bool, relative);
    QFETCH(bool, nul);
    const std::string_view bytes(list.constData(), static_cast<std::size_t>(list.size()));
    QCOMPARE(SplitOneByOne(bytes, separator), names);

    // Blocks of every size from a byte to the whole list, so that a block
    // starts at, just before and just after every separator.
    for (std::size_t blockBytes = 1; blockBytes <= std::max<std::size_t>(bytes.size(), 1);
         ++blockBytes) {
        Names found;
        std::size_t counted = 0;
        bool anyRelative = false;
        bool anyNul = false;
        const std::size_t blocks = (bytes.size() + blockBytes - 1) / blockBytes;
        for (std::size_t k = 0; k < blocks; ++k) {
            const zembrot::ListBlock block = BlockOf(bytes, k, blockBytes, separator);
            const zembrot::BlockCount count = zembrot::CountNames(block);
            const std::size_t visited = zembrot::ForEachName(
                block, [&](std::string_view name) { found.emplace_back(name); });
            QCOMPARE(count.names, visited);
            counted += count.names;
            anyRelative |= count.relative;
            anyNul |= count.nul;
        }
        QCOMPARE(found, names);
        QCOMPARE(counted, names.size());
        QCOMPARE(anyRelative, relative);
        QCOMPARE(anyNul, nul);
    }
}

QTEST_GUILESS_MAIN(TestNameSplit)
#include "tst_namesplit.moc"
