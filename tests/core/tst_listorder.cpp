// SPDX-License-Identifier: MIT
#include "core/ListOrder.h"

#include <QtTest>

#include <random>
#include <set>
#include <string>
#include <vector>

using Names = std::vector<std::string>;
using RowList = std::vector<std::size_t>;
// addColumn and QFETCH look a column's type up in Qt's meta-type system, so both vector types are
// declared before any test table uses them.
Q_DECLARE_METATYPE(Names)
Q_DECLARE_METATYPE(RowList)

namespace {

zembrot::NameList ListOf(const Names& names) {
    zembrot::NameList list;
    for (const std::string& name : names)
        list.push_back(name);
    return list;
}

// Copies each entry into a string of its own, so the result no longer depends on the list behind
// the view. gathered() relies on this, because it passes a view of a temporary list.
Names NamesOf(zembrot::NameListView list) {
    Names names;
    for (std::size_t i = 0; i < list.size(); ++i)
        names.emplace_back(list[i]);
    return names;
}

} // namespace

class TestListOrder final : public QObject {
    Q_OBJECT

private slots:
    void reversed_data();
    void reversed();
    void laterRepeats_data();
    void laterRepeats();
    void laterRepeatsInALongList();
    void gathered_data();
    void gathered();
};

void TestListOrder::reversed_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<RowList>("expected");
    QTest::newRow("no names") << 0 << RowList{};
    QTest::newRow("one name") << 1 << RowList{0};
    QTest::newRow("three names") << 3 << RowList{2, 1, 0};
}

void TestListOrder::reversed() {
    QFETCH(int, count);
    QFETCH(RowList, expected);
    QCOMPARE(zembrot::ReversedRows(static_cast<std::size_t>(count)), expected);
}

void TestListOrder::laterRepeats_data() {
    QTest::addColumn<Names>("names");
    QTest::addColumn<RowList>("expected");

    QTest::newRow("no names") << Names{} << RowList{};
    QTest::newRow("later repeats go, the first of each stays")
        << Names{"/b", "/a", "/b", "/c", "/a", "/a"} << RowList{2, 4, 5};
    QTest::newRow("another case is another file") << Names{"/a.png", "/A.png"} << RowList{};
    QTest::newRow("the same letters in another encoding are another file")
        << Names{"/caf\xe9", "/caf\xc3\xa9"} << RowList{};
    // The length 3 is given because a bare literal would end at its NUL. All three names would
    // then read "/a", and row 1 would be a repeat as well as row 2.
    QTest::newRow("a name and a name it starts")
        << Names{"/a", std::string("/a\0", 3), "/a"} << RowList{2};
    QTest::newRow("empty names repeat too") << Names{"", "/x", ""} << RowList{2};
}

void TestListOrder::laterRepeats() {
    QFETCH(Names, names);
    QFETCH(RowList, expected);
    QCOMPARE(zembrot::LaterRepeats(ListOf(names).view()), expected);
}

// Enough names that their hashes meet in the table, most of them once and
// some again, against a plain search.
void TestListOrder::laterRepeatsInALongList() {
    // The seed is fixed, so a failure comes back on the next run with the same standard library.
    std::mt19937 random(18);
    // Drawing 100000 times from 150000 numbers leaves about 73000 different names, so roughly
    // 27000 rows are later repeats.
    std::uniform_int_distribution<int> number(0, 149999);
    Names names;
    for (int i = 0; i < 100000; ++i)
        names.push_back("/pics/" + std::to_string(number(random)) + ".png");
    RowList expected;
    std::set<std::string> seen;
    for (std::size_t row = 0; row < names.size(); ++row) {
        // insert() reports false when the name is already in the set, which makes this row a later
        // repeat. Rows are visited in ascending order, so expected is ascending too.
        if (!seen.insert(names[row]).second)
            expected.push_back(row);
    }
    QVERIFY(zembrot::LaterRepeats(ListOf(names).view()) == expected);
}

void TestListOrder::gathered_data() {
    QTest::addColumn<Names>("names");
    QTest::addColumn<RowList>("rows");
    QTest::addColumn<Names>("expected");

    // Entry i of the result is names[rows[i]]: the rows 2, 0, 1 pick "/ccc", then "/a", then
    // "/bb".
    QTest::newRow("a new order") << Names{"/a", "/bb", "/ccc"} << RowList{2, 0, 1}
                                 << Names{"/ccc", "/a", "/bb"};
    QTest::newRow("some of them") << Names{"/a", "/bb", "/ccc"} << RowList{1} << Names{"/bb"};
    // An empty name has no bytes but still takes a row. Reversed, this list reads the same, so
    // both empty names must come through at its ends.
    QTest::newRow("empty names in between")
        << Names{"", "/a", ""} << RowList{2, 1, 0} << Names{"", "/a", ""};
    QTest::newRow("none") << Names{"/a"} << RowList{} << Names{};
}

void TestListOrder::gathered() {
    QFETCH(Names, names);
    QFETCH(RowList, rows);
    QFETCH(Names, expected);
    const zembrot::NameList list = ListOf(names);
    QCOMPARE(NamesOf(zembrot::Gathered(list.view(), rows).view()), expected);
}

QTEST_GUILESS_MAIN(TestListOrder)
#include "tst_listorder.moc"
