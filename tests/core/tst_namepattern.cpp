// SPDX-License-Identifier: MIT
#include "core/NamePattern.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

// Matches file names against patterns made of globs with blanks between them, where one fitting
// glob is enough. matches_data() gives each rule a row with a pattern, a name and the answer, and
// matches() runs once per row on a pattern built afresh, so no state passes between rows. Patterns
// and names are raw bytes, because names need not be UTF-8.
class TestNamePattern final : public QObject {
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
};

void TestNamePattern::matches_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("expected");

    QTest::newRow("an empty pattern matches every name")
        << QByteArray() << QByteArray("/a/b") << true;
    QTest::newRow("blanks alone match every name")
        << QByteArray(" \t ") << QByteArray("/a/b") << true;
    QTest::newRow("the extension") << QByteArray("*.png") << QByteArray("/pics/x.png") << true;
    QTest::newRow("another extension") << QByteArray("*.png") << QByteArray("/pics/x.gif") << false;
    QTest::newRow("more after the extension")
        << QByteArray("*.png") << QByteArray("/pics/x.png.txt") << false;
    QTest::newRow("ASCII letters in either case")
        << QByteArray("*.PnG") << QByteArray("/pics/X.pNg") << true;
    QTest::newRow("the second of two globs")
        << QByteArray("*.png *.jpg") << QByteArray("/pics/y.JPG") << true;
    // Leading, trailing and doubled blanks must not yield an empty glob.
    QTest::newRow("globs apart by tabs and several blanks")
        << QByteArray("\t*.png  \t *.jpg ") << QByteArray("/pics/y.jpg") << true;
    // The part after the last slash is "readme"; the ".png" belongs to the folder.
    QTest::newRow("only the last part of the name")
        << QByteArray("*.png") << QByteArray("/pics.png/readme") << false;
    QTest::newRow("a glob does not match a folder above")
        << QByteArray("pics*") << QByteArray("/pics/a.png") << false;
    QTest::newRow("a name without a folder") << QByteArray("a*") << QByteArray("abc") << true;
    QTest::newRow("a star matches nothing too") << QByteArray("x*") << QByteArray("/x") << true;
    // The second star has to stretch over "xxa" before the final "b" fits, so giving up at the
    // first byte after an "a" would fail here.
    QTest::newRow("stars that must try further")
        << QByteArray("*a*b") << QByteArray("/xaxxab") << true;
    // The "c" fits at the third byte, but a "b" is left over, and a glob has to cover the name to
    // its end.
    QTest::newRow("stars that cannot match") << QByteArray("a*b*c") << QByteArray("/abcb") << false;
    QTest::newRow("a question mark is one byte of ASCII")
        << QByteArray("?.png") << QByteArray("/ab.png") << false;
    QTest::newRow("a question mark is one character of UTF-8")
        << QByteArray("?.png") << QByteArray("/\xc3\xa9.png") << true;
    QTest::newRow("a question mark is one byte where the name is not UTF-8")
        << QByteArray("?.png") << QByteArray("/\xe9.png") << true;
    // The star takes nothing and the question mark takes all three bytes of the one character.
    QTest::newRow("a star before a question mark, beyond ASCII")
        << QByteArray("*?") << QByteArray("/\xe2\x82\xac") << true;
    QTest::newRow("two question marks are no one character")
        << QByteArray("??") << QByteArray("/\xc3\xa9") << false;
    // The two letters differ only in case, as C3 89 and C3 A9, but case is ignored for ASCII
    // letters alone.
    QTest::newRow("bytes beyond ASCII only match themselves")
        << QByteArray("\xc3\xa9*") << QByteArray("/\xc3\x89t\xc3\xa9") << false;
    QTest::newRow("a name beyond ASCII in the pattern")
        << QByteArray("caf\xc3\xa9.*") << QByteArray("/caf\xc3\xa9.png") << true;
    QTest::newRow("a bracket is an ordinary byte")
        << QByteArray("[1].png") << QByteArray("/[1].png") << true;
    QTest::newRow("no character classes") << QByteArray("[1].png") << QByteArray("/1.png") << false;
    QTest::newRow("a star matches a leading dot") << QByteArray("*") << QByteArray("/.x") << true;
    // Nothing follows the slash, so the question mark has no character to take.
    QTest::newRow("an empty name matches only a star")
        << QByteArray("?") << QByteArray("/") << false;
}

void TestNamePattern::matches() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, name);
    QFETCH(bool, expected);
    QCOMPARE(zembrot::NamePattern(View(pattern)).matches(View(name)), expected);
}

QTEST_GUILESS_MAIN(TestNamePattern)
#include "tst_namepattern.moc"
