#include "core/NameSplit.h"

#include <QtTest>

#include <string>
#include <string_view>
#include <vector>

using Pieces = std::vector<std::string>;
Q_DECLARE_METATYPE(Pieces)

namespace {

Pieces Strings(const zembrot::NameViews& views) {
    return Pieces(views.begin(), views.end());
}

std::vector<std::string_view> Views(const zembrot::NameViews& views) {
    return std::vector<std::string_view>(views.begin(), views.end());
}

// The plain way, one separator after the other.
std::vector<std::string_view> SplitOneByOne(std::string_view list, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (from < list.size()) {
        const std::size_t end = std::min(list.find(separator, from), list.size());
        pieces.push_back(list.substr(from, end - from));
        from = end + 1;
    }
    return pieces;
}

} // namespace

class TestNameSplit final : public QObject {
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void longListsSplitAlike_data();
    void longListsSplitAlike();
};

void TestNameSplit::pieces_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<char>("separator");
    QTest::addColumn<Pieces>("expected");

    QTest::newRow("nothing") << QByteArray() << '\n' << Pieces{};
    QTest::newRow("one name without its line end") << QByteArray("/a b") << '\n' << Pieces{"/a b"};
    QTest::newRow("line ends after every name") << QByteArray("/a\n/b\n") << '\n'
                                                << Pieces{"/a", "/b"};
    QTest::newRow("the last without one") << QByteArray("/a\n/b") << '\n' << Pieces{"/a", "/b"};
    QTest::newRow("empty lines are kept") << QByteArray("\n/a\n\n") << '\n' << Pieces{"", "/a", ""};
    QTest::newRow("NUL-separated, a line break inside a name")
        << QByteArray("/a\nb\0/c\0", 8) << '\0' << Pieces{"/a\nb", "/c"};
    QTest::newRow("a CR stays part of the name") << QByteArray("/a\r\n") << '\n' << Pieces{"/a\r"};
}

void TestNameSplit::pieces() {
    QFETCH(QByteArray, list);
    QFETCH(char, separator);
    QFETCH(Pieces, expected);
    const std::string_view bytes(list.constData(), std::size_t(list.size()));
    QCOMPARE(Strings(zembrot::SplitNames(bytes, separator)), expected);
}

// Lists long enough for several threads, with a separator just at and around
// the places where the threads' parts meet.
void TestNameSplit::longListsSplitAlike_data() {
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("lastEnded");
    QTest::newRow("short names") << 1 << true;
    QTest::newRow("names of 63 bytes, the last without its end") << 63 << false;
    QTest::newRow("names of a mebibyte") << (1 << 20) << true;
    QTest::newRow("empty names only") << 0 << true;
}

void TestNameSplit::longListsSplitAlike() {
    QFETCH(int, nameLength);
    QFETCH(bool, lastEnded);
    std::string names;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        names.append(std::size_t(nameLength), letter).push_back('\n');
    std::string list;
    while (list.size() < (std::size_t{9} << 20))
        list += names;
    if (!lastEnded)
        list += "/last";
    // Views compared as they are: millions of strings would make the test slow.
    QVERIFY(Views(zembrot::SplitNames(list, '\n')) == SplitOneByOne(list, '\n'));
}

QTEST_GUILESS_MAIN(TestNameSplit)
#include "tst_namesplit.moc"
