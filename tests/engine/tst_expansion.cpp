#include "engine/ScriptExpansion.h"
#include "engine/WorkBuffer.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

#include <string>

using zembrot::PathStyle;

Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

// The buffer's lines as the batch file holds them, each with its CR LF.
QByteArray BatchLines(const zembrot::WorkBuffer& buffer) {
    QByteArray lines;
    for (std::size_t j = 0; j < buffer.lineCount(); ++j) {
        const std::string_view line = buffer.line(j);
        lines.append(line.data(), static_cast<qsizetype>(line.size()));
        lines.append("\r\n");
    }
    return lines;
}

} // namespace

class TestExpansion final : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void selectionEdits();
    void search_data();
    void search();
    void searchEditText();
    void expansion_data();
    void expansion();
};

void TestExpansion::lines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected"); // the lines, each followed by CR LF

    QTest::newRow("empty text has no lines") << QByteArray() << QByteArray();
    QTest::newRow("one line without break") << QByteArray("a") << QByteArray("a\r\n");
    QTest::newRow("trailing CR LF adds no line") << QByteArray("a\r\n") << QByteArray("a\r\n");
    QTest::newRow("double CR LF gives an empty last line")
        << QByteArray("a\r\n\r\n") << QByteArray("a\r\n\r\n");
    QTest::newRow("only CR LF is one empty line") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("lone LF and CR do not break")
        << QByteArray("a\nb\rc\r\nd") << QByteArray("a\nb\rc\r\nd\r\n");
    QTest::newRow("LF CR is no line break") << QByteArray("a\n\rb") << QByteArray("a\n\rb\r\n");
    QTest::newRow("CR before CR LF stays in the line")
        << QByteArray("a\r\r\nb") << QByteArray("a\r\r\nb\r\n");
}

void TestExpansion::lines() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    zembrot::WorkBuffer buffer;
    buffer.setText(Std(text));
    QCOMPARE(BatchLines(buffer), expected);
    QCOMPARE(buffer.line(buffer.lineCount()), std::string_view());
}

void TestExpansion::selectionEdits() {
    zembrot::WorkBuffer buffer;
    buffer.setText("copy $1 x");
    buffer.setSelectionStart(5);
    buffer.setSelectionLength(2);
    QCOMPARE(buffer.selectionStart(), 5u);
    QCOMPARE(buffer.selectionLength(), 2u);
    buffer.replaceSelection("long value");
    QCOMPARE(buffer.text(), std::string("copy long value x"));
    QCOMPARE(buffer.selectionStart(), 15u);
    QCOMPARE(buffer.selectionLength(), 0u);

    // A length past the end is clipped, as the edit control does.
    buffer.setSelectionStart(16);
    buffer.setSelectionLength(100);
    QCOMPARE(buffer.selectionLength(), 1u);
    buffer.replaceSelection("");
    QCOMPARE(buffer.text(), std::string("copy long value "));
}

void TestExpansion::search_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("expected"); // -1: no match

    QTest::newRow("first match") << QByteArray("a $1 $1") << 0 << 0 << QByteArray("$1") << 2;
    QTest::newRow("searches behind the selection")
        << QByteArray("a $1 $1") << 2 << 2 << QByteArray("$1") << 5;
    QTest::newRow("token at the very end") << QByteArray("x$1") << 0 << 0 << QByteArray("$1") << 1;
    QTest::newRow("no room for the token") << QByteArray("x$1") << 2 << 0 << QByteArray("$1") << -1;
    QTest::newRow("start beyond the text") << QByteArray("$1") << 3 << 0 << QByteArray("$1") << -1;
    QTest::newRow("negative start") << QByteArray("$1") << -1 << 0 << QByteArray("$1") << -1;
    QTest::newRow("empty text") << QByteArray() << 0 << 0 << QByteArray("$1") << -1;
    QTest::newRow("upper-case token finds lower-case text")
        << QByteArray("echo abc") << 0 << 0 << QByteArray("ABC") << 5;
    QTest::newRow("letter case is ignored")
        << QByteArray("echo Abc") << 0 << 0 << QByteArray("aBC") << 5;
    QTest::newRow("no match") << QByteArray("$$ $6 $") << 0 << 0 << QByteArray("$1") << -1;
}

void TestExpansion::search() {
    QFETCH(QByteArray, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QByteArray, token);
    QFETCH(int, expected);

    const std::optional<std::size_t> match =
        zembrot::SearchTextBuffer(text.constData(), text.size(), selStart, selLength, Std(token));
    QCOMPARE(match ? static_cast<int>(*match) : -1, expected);
}

void TestExpansion::searchEditText() {
    zembrot::WorkBuffer buffer;
    buffer.setText("a $1 b $1");
    QVERIFY(zembrot::SearchEditText(buffer, "$1"));
    QCOMPARE(buffer.selectionStart(), 2u);
    QCOMPARE(buffer.selectionLength(), 2u);
    QVERIFY(zembrot::SearchEditText(buffer, "$1"));
    QCOMPARE(buffer.selectionStart(), 7u);
    // A failed search leaves the selection as it was; an empty token finds nothing.
    QVERIFY(!zembrot::SearchEditText(buffer, "$1"));
    QCOMPARE(buffer.selectionStart(), 7u);
    QCOMPARE(buffer.selectionLength(), 2u);
    QVERIFY(!zembrot::SearchEditText(buffer, ""));
}

void TestExpansion::expansion_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected"); // the batch lines

    const auto dos = PathStyle::Dos;
    const auto posix = PathStyle::Posix;
    const QByteArray autoexec = "C:\\AUTOEXEC.BAT";

    QTest::newRow("all tokens") << dos << QByteArray("C:\\DOS\\EDIT.COM")
                                << QByteArray("$1|$2|$3|$4|$5|$0")
                                << QByteArray("C:\\DOS\\EDIT.COM|C|\\DOS|EDIT|COM|"
                                              "Zembrot Version 1.00 BETA\r\n");
    QTest::newRow("script of only the full name")
        << dos << autoexec << QByteArray("$1") << QByteArray("C:\\AUTOEXEC.BAT\r\n");
    QTest::newRow("token at the very end without line break")
        << dos << autoexec << QByteArray("type $1\r\ndel $4")
        << QByteArray("type C:\\AUTOEXEC.BAT\r\ndel AUTOEXEC\r\n");
    QTest::newRow("trailing CR LF yields no extra line")
        << dos << autoexec << QByteArray("echo $4\r\n") << QByteArray("echo AUTOEXEC\r\n");
    QTest::newRow("double CR LF yields one empty last line")
        << dos << autoexec << QByteArray("echo $4\r\n\r\n") << QByteArray("echo AUTOEXEC\r\n\r\n");
    QTest::newRow("other dollar sequences stay")
        << dos << autoexec << QByteArray("$6 $7 $8 $9 $$ $ $a $")
        << QByteArray("$6 $7 $8 $9 $$ $ $a $\r\n");
    QTest::newRow("empty path removes its token")
        << dos << autoexec << QByteArray("cd $3\r\n$4.$5") << QByteArray("cd \r\nAUTOEXEC.BAT\r\n");
    QTest::newRow("repeated tokens on one line")
        << dos << QByteArray("C:\\X\\A.TXT") << QByteArray("copy $1 $1.OLD $4$4")
        << QByteArray("copy C:\\X\\A.TXT C:\\X\\A.TXT.OLD AA\r\n");
    QTest::newRow("later pass replaces a token inside a file name")
        << dos << QByteArray("C:\\PAY$2.DAT") << QByteArray("copy $1")
        << QByteArray("copy C:\\PAYC.DAT\r\n");
    QTest::newRow("value holding its own token is not scanned again")
        << posix << QByteArray("/d/$1") << QByteArray("[$1]") << QByteArray("[/d/$1]\r\n");
    QTest::newRow("version token inside a value is replaced last")
        << posix << QByteArray("/d/x$0") << QByteArray("$4")
        << QByteArray("xZembrot Version 1.00 BETA\r\n");
    QTest::newRow("earlier token made by a later value stays")
        << posix << QByteArray("/d/$1.z") << QByteArray("$4") << QByteArray("$1\r\n");
    QTest::newRow("dollar before a slot joins the value's digit")
        << posix << QByteArray("/d/0.x") << QByteArray("$$4")
        << QByteArray("Zembrot Version 1.00 BETA\r\n");
    QTest::newRow("empty value joins its neighbours into a token")
        << posix << QByteArray("/d/a.") << QByteArray("$$50")
        << QByteArray("Zembrot Version 1.00 BETA\r\n");
    QTest::newRow("value ending in CR LF ends the line")
        << posix << QByteArray("/d/a.b\r\n") << QByteArray("x $5") << QByteArray("x b\r\n");
}

void TestExpansion::expansion() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);

    zembrot::WorkBuffer buffer;
    zembrot::ExpandScriptForFile(buffer, Std(script), zembrot::DeriveFileFields(Std(name), style));
    QCOMPARE(BatchLines(buffer), expected);
}

QTEST_GUILESS_MAIN(TestExpansion)
#include "tst_expansion.moc"
