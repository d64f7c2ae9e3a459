// SPDX-License-Identifier: MIT
#include "core/NaturalOrder.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

using Names = std::vector<std::string>;
using RowList = std::vector<std::size_t>;
// The tables below hold whole lists of names and rows in their columns, which Qt can only store
// for declared meta-types.
Q_DECLARE_METATYPE(Names)
Q_DECLARE_METATYPE(RowList)

namespace {

// The order as the rules read, with nothing skipped: the names cut into
// numbers and bytes, compared as a whole on each level in turn.
int ReferenceCompare(const std::string& a, const std::string& b) {
    using Token = std::tuple<unsigned char, std::size_t, std::string>;
    // The first two levels of the comparison; the third is the raw name itself. "A07" gives the
    // tokens "a" and ("0", 1, "7"), and the digits entry 2.
    struct Levels {
        std::vector<Token> tokens;       // a number is ("0", its length, its digits)
        std::vector<std::size_t> digits; // the lengths of the numbers as written
    };
    // Written out rather than taken from std::isdigit, which is undefined for the negative values
    // that bytes beyond ASCII have where char is signed.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto levels = [&digit](const std::string& name) {
        Levels out;
        for (std::size_t i = 0; i < name.size();) {
            if (digit(name[i])) {
                std::size_t end = i;
                while (end < name.size() && digit(name[end]))
                    ++end;
                std::string value = name.substr(i, end - i);
                out.digits.push_back(value.size());
                // For a run of zeros alone find_first_not_of returns npos, which min() cuts to the
                // size. The value becomes empty with length 0, so zero sorts below every other
                // number.
                value.erase(0, std::min(value.find_first_not_of('0'), value.size()));
                // The length stands before the digits, so 9 (length 1) comes before 10 (length 2)
                // without converting to an integer that could overflow. The leading '0' places a
                // number among other bytes: after a dot, before an underscore or a letter.
                out.tokens.emplace_back('0', value.size(), value);
                i = end;
            } else {
                // As unsigned values, bytes beyond ASCII sort after the letters; as signed ones
                // they would be negative and sort before them.
                auto byte = static_cast<unsigned char>(name[i++]);
                // Folding to lower case also settles where the underscore goes: 0x5F is below "a"
                // at 0x61, though it is above "Z" at 0x5A.
                if (byte >= 'A' && byte <= 'Z')
                    byte = static_cast<unsigned char>(byte + 32);
                out.tokens.emplace_back(byte, 0, std::string());
            }
        }
        return out;
    };
    const Levels x = levels(a);
    const Levels y = levels(b);
    // Vectors compare entry by entry, and one that is the beginning of the other is less, so
    // "img1" comes before "img1.png".
    if (x.tokens != y.tokens)
        return x.tokens < y.tokens ? -1 : 1;
    // Reached only when the values and the folded letters agree. "a01b1" has the lengths 2, 1 and
    // "a1b01" has 1, 2, so the first number decides and "a1b01" comes first.
    if (x.digits != y.digits)
        return x.digits < y.digits ? -1 : 1;
    // What can still differ here is the case of ASCII letters, and capitals have the smaller
    // bytes. The result is 0 only for identical bytes.
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// Brings any comparison result to -1, 0 or 1, so that results can be tested against a table,
// negated and compared with each other.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Names made of pieces chosen to meet each other's edges: digit runs with
// and without zeros, letters of both cases, punctuation on either side of
// "0", and bytes beyond ASCII.
std::string RandomName(std::mt19937& random) {
    static const char* const kPieces[] = {"0",  "00", "1",    "7",        "007", "10", "9",
                                          "99", "a",  "A",    "b",        "Z",   "_",  ".",
                                          "/",  " ",  "\xe9", "\xc3\xa9", "\xff"};
    // Zero pieces is a possible draw, so empty names take part as well.
    std::uniform_int_distribution<std::size_t> pieces(0, 5);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::string name;
    for (std::size_t i = pieces(random); i > 0; --i)
        name += kPieces[piece(random)];
    return name;
}

zembrot::NameList ListOf(const Names& names) {
    zembrot::NameList list;
    for (const std::string& name : names)
        list.push_back(name);
    return list;
}

} // namespace

class TestNaturalOrder final : public QObject {
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void strictWeakOrderOnRandomNames();
    void orderOfAList_data();
    void orderOfAList();
    void longListsSortAsOneSortDoes_data();
    void longListsSortAsOneSortDoes();
};

void TestNaturalOrder::compare_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("expected"); // -1: a comes first

    QTest::newRow("numbers by value") << QByteArray("img2.png") << QByteArray("img10.png") << -1;
    QTest::newRow("a number in a folder")
        << QByteArray("/pics/9/z") << QByteArray("/pics/10/a") << -1;
    QTest::newRow("the names differ inside a number")
        << QByteArray("a12") << QByteArray("a13") << -1;
    QTest::newRow("one number goes on where the other ends")
        << QByteArray("a1b") << QByteArray("a10b") << -1;
    QTest::newRow("a longer number is larger though its first digit is smaller")
        << QByteArray("x19") << QByteArray("x2") << 1;
    // The first number is the largest that 64 unsigned bits hold. The second is one more and would
    // wrap to 0 in such an integer.
    QTest::newRow("numbers beyond 64 bits")
        << QByteArray("x18446744073709551615") << QByteArray("x18446744073709551616") << -1;
    QTest::newRow("long numbers that differ in their last digit")
        << QByteArray("v123456789012345678901234567890")
        << QByteArray("v123456789012345678901234567891") << -1;
    // Both numbers are 7, so the comparison goes on to "b" and "c"; the extra zeros would count
    // only if the rest were equal.
    QTest::newRow("leading zeros: the value comes first")
        << QByteArray("a007b") << QByteArray("a7c") << -1;
    QTest::newRow("leading zeros: of one value, the shorter first")
        << QByteArray("a7b") << QByteArray("a007b") << -1;
    QTest::newRow("leading zeros: the first number of another length decides")
        << QByteArray("a01b1") << QByteArray("a1b01") << 1;
    QTest::newRow("zero and two zeros") << QByteArray("0") << QByteArray("00") << -1;
    // By case alone "A01" would come first, but its number is two digits long against one, and
    // that level is asked earlier.
    QTest::newRow("the lengths of numbers decide before the case")
        << QByteArray("A01") << QByteArray("a1") << 1;
    QTest::newRow("a dot before a number") << QByteArray("a.png") << QByteArray("a1.png") << -1;
    QTest::newRow("a number before an underscore")
        << QByteArray("a1.png") << QByteArray("a_1.png") << -1;
    QTest::newRow("a blank before a number") << QByteArray("a 1") << QByteArray("a1") << -1;
    QTest::newRow("letters whatever their case")
        << QByteArray("apple") << QByteArray("Banana") << -1;
    QTest::newRow("lower case does not follow all capitals")
        << QByteArray("Zebra") << QByteArray("apple") << 1;
    QTest::newRow("case alone: capitals first") << QByteArray("A.png") << QByteArray("a.png") << -1;
    // With case folded this is "ab" against "aa", so the second letter decides before the capital
    // "A" is looked at.
    QTest::newRow("a later letter outweighs an earlier case")
        << QByteArray("Ab") << QByteArray("aA") << 1;
    QTest::newRow("an underscore before letters") << QByteArray("_x") << QByteArray("a") << -1;
    QTest::newRow("not UTF-8: a byte beyond ASCII after every letter")
        << QByteArray("caf\xe9") << QByteArray("cafe") << 1;
    // Neither byte is decoded: E9 is simply larger than C3.
    QTest::newRow("not UTF-8 beside the same name in UTF-8")
        << QByteArray("caf\xe9") << QByteArray("caf\xc3\xa9") << 1;
    QTest::newRow("no case beyond ASCII")
        << QByteArray("\xc3\x89t\xc3\xa9") << QByteArray("\xc3\xa9t\xc3\xa9") << -1;
    QTest::newRow("a NUL byte is a byte like another") << Raw("a\0b") << Raw("a\0c") << -1;
    QTest::newRow("the same bytes") << QByteArray("a10.png") << QByteArray("a10.png") << 0;
    QTest::newRow("two empty names") << QByteArray() << QByteArray() << 0;
    QTest::newRow("the empty name first") << QByteArray() << QByteArray("a") << -1;
    QTest::newRow("a name before the names it starts")
        << QByteArray("img1") << QByteArray("img1.png") << -1;
}

void TestNaturalOrder::compare() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, expected);
    QCOMPARE(Sign(zembrot::NaturalCompare(View(a), View(b))), expected);
    // Swapping the names must turn the sign round, so each row checks both directions.
    QCOMPARE(Sign(zembrot::NaturalCompare(View(b), View(a))), -expected);
}

// What std::sort needs (irreflexive, transitive, equal only for the same
// bytes), and the same answers as the rules read plainly, over random names
// whose pieces meet at every kind of edge.
void TestNaturalOrder::strictWeakOrderOnRandomNames() {
    std::mt19937 random(18);
    for (int round = 0; round < 100000; ++round) {
        const std::string a = RandomName(random);
        const std::string b = RandomName(random);
        const std::string c = RandomName(random);
        const int ab = Sign(zembrot::NaturalCompare(a, b));
        const int bc = Sign(zembrot::NaturalCompare(b, c));
        const int ac = Sign(zembrot::NaturalCompare(a, c));
        QVERIFY2(zembrot::NaturalCompare(a, a) == 0, a.c_str());
        QVERIFY2(ab == -Sign(zembrot::NaturalCompare(b, a)), (a + " | " + b).c_str());
        // A tie between different names would leave their order to the place they had in the list,
        // so only identical bytes may compare equal.
        QVERIFY2((ab == 0) == (a == b), (a + " | " + b).c_str());
        // Transitivity says something only when both steps go the same way; for other triples the
        // order of a and c is open.
        if (ab < 0 && bc < 0)
            QVERIFY2(ac < 0, (a + " | " + b + " | " + c).c_str());
        if (ab > 0 && bc > 0)
            QVERIFY2(ac > 0, (a + " | " + b + " | " + c).c_str());
        QVERIFY2(ab == ReferenceCompare(a, b), (a + " | " + b).c_str());
    }
}

void TestNaturalOrder::orderOfAList_data() {
    QTest::addColumn<Names>("names");
    QTest::addColumn<RowList>("expected");

    QTest::newRow("no names") << Names{} << RowList{};
    // A dot sorts before a digit, so img.png leads. The numbers 1, 2 and 10 follow by value, with
    // IMG2 folded, and the underscore comes last.
    QTest::newRow("as a file manager shows them")
        << Names{"img10.png", "IMG2.png", "img1.png", "img_1.png", "img.png"}
        << RowList{4, 2, 1, 0, 3};
    // Both "a" rows come first as 1, 3, then both "b" rows as 0, 2, each pair in its old order.
    QTest::newRow("equal names keep their order")
        << Names{"b", "a", "b", "a"} << RowList{1, 3, 0, 2};
}

void TestNaturalOrder::orderOfAList() {
    QFETCH(Names, names);
    QFETCH(RowList, expected);
    QCOMPARE(zembrot::NaturalOrder(ListOf(names).view()), expected);
}

// Lists long enough for two and for many parts, sorted on one thread and on
// several, whose sorted parts are merged, give what one stable sort of the
// whole list gives.
void TestNaturalOrder::longListsSortAsOneSortDoes_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("distinct"); // how many different names at most
    QTest::newRow("one part") << 1000 << 1000000;
    QTest::newRow("two parts") << 70000 << 1000000;
    QTest::newRow("many parts") << 300000 << 1000000;
    QTest::newRow("many parts, mostly repeats") << 300000 << 50;
}

void TestNaturalOrder::longListsSortAsOneSortDoes() {
    QFETCH(int, count);
    QFETCH(int, distinct);
    // Each row of the table gets a seed of its own that stays the same between runs.
    std::mt19937 random(static_cast<unsigned>(count + distinct));
    std::vector<std::string> pool;
    // Two random names may come out alike, so distinct is an upper bound. The common folder makes
    // the names agree over their first bytes, and the comparison has to get past those.
    for (int i = 0; i < std::min(count, distinct); ++i)
        pool.push_back("/home/ann/" + RandomName(random) + RandomName(random));
    // The upper bound needs a pool that is not empty, so count and distinct must both be at least
    // 1.
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    Names names;
    for (int i = 0; i < count; ++i)
        names.push_back(pool[pick(random)]);

    RowList expected(names.size());
    std::iota(expected.begin(), expected.end(), std::size_t{0});
    // Sorts row numbers, not names, and keeps equal names in ascending row order. It uses the
    // library's own NaturalLess, so this test checks the splitting and merging, while the rules
    // themselves are checked by the tests above.
    std::stable_sort(expected.begin(), expected.end(), [&names](std::size_t x, std::size_t y) {
        return zembrot::NaturalLess(names[x], names[y]);
    });
    // Held in a variable because both calls below read through views of it.
    const zembrot::NameList list = ListOf(names);
    QVERIFY(zembrot::NaturalOrder(list.view()) == expected);
    // Up to eight parts at once, each on a thread of its own, whatever the
    // machine has.
    const zembrot::PartRunner onThreads = [](std::size_t parts,
                                             const std::function<void(std::size_t)>& work) {
        // A jthread joins when it is destroyed, so leaving the lambda waits for every part.
        // Without that wait, the caller could go on to merge parts that are still being sorted.
        std::vector<std::jthread> threads;
        // Starts at 1 because part 0 runs on the calling thread; with a single part no thread is
        // started.
        for (std::size_t part = 1; part < parts; ++part)
            threads.emplace_back(work, part);
        work(0);
    };
    QVERIFY(zembrot::NaturalOrder(list.view(), 8, onThreads) == expected);
}

QTEST_GUILESS_MAIN(TestNaturalOrder)
#include "tst_naturalorder.moc"
