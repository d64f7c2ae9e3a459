// SPDX-License-Identifier: MIT
#include "engine/TerminalText.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

#include <string>

namespace {

// What a view of the text shows: the ended lines, then the line being written
// after a "|".
QByteArray Shown(const zembrot::TerminalText& text) {
    QByteArray shown;
    for (std::uint64_t line = text.droppedLines(); line < text.endedLines(); ++line)
        shown += Bytes(text.line(line)) + '\n';
    return shown + '|' + Bytes(text.currentLine());
}

// One text takes all the pieces in order, so a sequence or character begun in one piece has to be
// finished by the next.
QByteArray Fed(const QList<QByteArray>& pieces) {
    zembrot::TerminalText text;
    for (const QByteArray& piece : pieces)
        text.feed(View(piece));
    return Shown(text);
}

} // namespace

class TestTerminalText final : public QObject {
    Q_OBJECT

private slots:
    void shows_data();
    void shows();
    void keepsTheLastLines();
};

void TestTerminalText::shows_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("shown");

    // Longer than the 4096 at which a line breaks, so the long row below leaves 904 bytes for its
    // second line.
    const QByteArray longLine(5000, 'x');
    const QByteArray e = "\xc3\xa9"; // é

    QTest::newRow("LF ends a line") << QByteArray("a\nb\n") << QByteArray("a\nb\n|");
    QTest::newRow("CR LF is one line end") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n|");
    QTest::newRow("a line not yet ended") << QByteArray("a\r\nbc") << QByteArray("a\n|bc");
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx\r\n") << QByteArray("\n\nx\n|");
    QTest::newRow("colour codes") << QByteArray("\x1b[1;31mred\x1b[0m plain\r\n")
                                  << QByteArray("red plain\n|");
    QTest::newRow("256 colours and true colour")
        << QByteArray("\x1b[38;5;196mx\x1b[38;2;10;20;30my\x1b[m\n") << QByteArray("xy\n|");
    QTest::newRow("cursor moves and screen clears")
        << QByteArray("\x1b[2J\x1b[Htop\x1b[3A\x1b[10;5H\n") << QByteArray("top\n|");
    QTest::newRow("private modes")
        << QByteArray("\x1b[?25lno cursor\x1b[?25h\x1b[>4;1m\n") << QByteArray("no cursor\n|");
    QTest::newRow("title ended by BEL")
        << QByteArray("\x1b]0;a title\x07text\n") << QByteArray("text\n|");
    // Only the label between the two sequences shows; the address belongs to the string that ESC
    // backslash ends.
    QTest::newRow("hyperlink ended by ST")
        << QByteArray("\x1b]8;;https://example.org/\x1b\\link\x1b]8;;\x1b\\\n")
        << QByteArray("link\n|");
    // The LF closes the string as well as the line: "lost" disappears, but its line still counts,
    // hence the empty one before "kept".
    QTest::newRow("unended string hides one line at most")
        << QByteArray("\x1b]lost\nkept\n") << QByteArray("\nkept\n|");
    // The literals are split because a hex escape takes every hex digit that follows: "\x1b7"
    // would be read as one number.
    QTest::newRow("two-byte escapes") << QByteArray("\x1b(Bx\x1b"
                                                    "7y\x1b"
                                                    "8z\x1b=\x1b>\n")
                                      << QByteArray("xyz\n|");
    QTest::newRow("escape that starts none is dropped with its byte") << QByteArray("a\x1b\x7f"
                                                                                    "b\n")
                                                                      << QByteArray("ab\n|");
    // CR only moves the cursor to the start. Each text is four characters wide and so covers the
    // one before, and the CR of the final CR LF erases nothing.
    QTest::newRow("progress line rewritten with CR")
        << QByteArray(" 10%\r 20%\r100%\r\n") << QByteArray("100%\n|");
    // "5%" covers the "10" of "100%", and "0%" stays.
    QTest::newRow("shorter rewrite leaves the rest, as on a terminal")
        << QByteArray("100%\r5%\n") << QByteArray("5%0%\n|");
    QTest::newRow("rewrite that erases the rest")
        << QByteArray("100%\r5%\x1b[K\n") << QByteArray("5%\n|");
    // The erase leaves the cursor after "abc", so the line is three blanks; "xy" then covers two
    // of them and the third remains.
    QTest::newRow("line erased, cursor kept")
        << QByteArray("abc\x1b[2K\rxy\n") << QByteArray("xy \n|");
    // Columns count from 1, so the cursor stands on "c", and the erase includes the character
    // under it.
    QTest::newRow("erase up to the cursor")
        << QByteArray("abcd\x1b[3G\x1b[1K\n") << QByteArray("   d\n|");
    QTest::newRow("column move") << QByteArray("abcdef\x1b[3GX\n") << QByteArray("abXdef\n|");
    QTest::newRow("move past the end pads with blanks")
        << QByteArray("ab\x1b[5Gc\n") << QByteArray("ab  c\n|");
    // From the end, four back lands on "c", which X replaces; one forward skips "d", so Y replaces
    // "e".
    QTest::newRow("back and forward")
        << QByteArray("abcdef\x1b[4DX\x1b[CY\n") << QByteArray("abXdYf\n|");
    QTest::newRow("backspace writes over") << QByteArray("abc\b\bX\n") << QByteArray("aXc\n|");
    QTest::newRow("spinner") << QByteArray("|\b/\b-\b\\\bdone\n") << QByteArray("done\n|");
    QTest::newRow("backspace at the line's start") << QByteArray("\b\bab\n") << QByteArray("ab\n|");
    // One backspace steps over the whole character, and "o" replaces both of its bytes.
    QTest::newRow("backspace over a two-byte character") << "x" + e + "\bo\n"
                                                         << QByteArray("xo\n|");
    // Writing replaces a character, not a byte, so the line shrinks from four bytes to three; the
    // next two rows make it grow.
    QTest::newRow("ASCII over two-byte characters") << e + e + "\rx\n"
                                                    << "x" + e + "\n|";
    QTest::newRow("two-byte character over ASCII") << QByteArray("ab\r") + e + "\n" << e + "b\n|";
    QTest::newRow("three-byte character over ASCII") << QByteArray("abc\r\xe2\x82\xac\n")
                                                     << QByteArray("\xe2\x82\xac"
                                                                   "bc\n|");
    // The size is given because a QByteArray made from the literal alone would stop at the NUL.
    QTest::newRow("bell, NUL, shifts and DEL dropped") << QByteArray("a\x07\0b\x0e\x0f\x7f"
                                                                     "c\n",
                                                                     10)
                                                       << QByteArray("abc\n|");
    QTest::newRow("tab kept") << QByteArray("a\tb\n") << QByteArray("a\tb\n|");
    // 0xE9 would start a three-byte character, but a blank follows it; neither it nor 0xFF may be
    // swallowed or replaced.
    QTest::newRow("bytes that are not UTF-8 kept")
        << QByteArray("caf\xe9 \xff\n") << QByteArray("caf\xe9 \xff\n|");
    QTest::newRow("form feed ends a line") << QByteArray("a\fb\n") << QByteArray("a\nb\n|");
    QTest::newRow("long line goes on in the next")
        << longLine + "\n"
        << longLine.left(4096) + "\n" + longLine.mid(4096) + "\n|";
    // The two-byte character starts at byte 4096 and stays whole, so the first line holds 4097
    // bytes and "y" opens the next.
    QTest::newRow("wrap never cuts a character") << QByteArray(4095, 'x') + e + "y\n"
                                                 << QByteArray(4095, 'x') + e + "\ny\n|";
}

// Each output is also fed cut in two at every byte, and byte by byte: a
// read may end anywhere, inside a sequence or a character.
void TestTerminalText::shows() {
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, shown);

    QCOMPARE(Fed({output}), shown);
    // From 1 to size - 1, so neither piece is ever empty.
    for (qsizetype cut = 1; cut < output.size(); ++cut) {
        const QByteArray split = Fed({output.left(cut), output.mid(cut)});
        // Compared by hand so that the failure can name the cut; percent-encoding makes control
        // bytes readable while blanks, "|" and line ends stay as they are.
        if (split != shown)
            QFAIL(qPrintable(QStringLiteral("cut at %1 shows %2")
                                 .arg(cut)
                                 .arg(QString::fromLatin1(split.toPercentEncoding(" |\n")))));
    }
    // Single bytes also spread one sequence over more than two feeds, which no single cut does.
    QList<QByteArray> bytes;
    for (const char byte : output)
        bytes << QByteArray(1, byte);
    QCOMPARE(Fed(bytes), shown);
}

void TestTerminalText::keepsTheLastLines() {
    // The limit counts ended lines only: "3", "4" and "5" are kept, and "part" comes on top of
    // them.
    zembrot::TerminalText text(3);
    text.feed("1\n2\n3\n4\n");
    text.feed("5\r\npart");
    QCOMPARE(text.endedLines(), std::uint64_t{5});
    QCOMPARE(text.droppedLines(), std::uint64_t{2});
    QCOMPARE(Shown(text), QByteArray("3\n4\n5\n|part"));
    QCOMPARE(Bytes(text.line(1)), QByteArray()); // dropped

    // Many more lines than are kept: the count goes on, the last ones stay.
    for (int line = 6; line <= 100000; ++line) {
        // The LF comes first, so it ends the line of the round before (at first "part") and the
        // newest number stays unended. After 99995 rounds 100000 lines have ended, and 99997 of
        // them are dropped.
        text.feed("\n");
        text.feed(std::to_string(line));
    }
    QCOMPARE(text.droppedLines(), std::uint64_t{99997});
    QCOMPARE(Shown(text), QByteArray("99997\n99998\n99999\n|100000"));
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
