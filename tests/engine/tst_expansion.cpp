// SPDX-License-Identifier: MIT
#include "engine/ScriptTemplate.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

#include <string>

using zembrot::PathStyle;

// Checks, row by row, that a script compiled into a template and filled with one file name gives
// exactly the expected batch bytes. Most tests go through Expanded, which compiles the script,
// splits the name into fields, picks the variant that suits those fields, sizes a buffer and
// writes into it; the piece test walks the same template with forEachPiece instead. The tests
// differ in the expansion options they pass: values raw, with the further tokens, or escaped for
// the shell. They share no state, so each row stands alone.
Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

// The design's expansion: every value as it is, "$1" ... "$5" the only tokens.
constexpr zembrot::ExpansionOptions kDesigned{false, false};

// What one name adds to the batch, written the way a run writes it.
QByteArray Expanded(const QByteArray& script, const QByteArray& name, PathStyle style,
                    const zembrot::ExpansionOptions& options = kDesigned) {
    // The steps depend on each other: the fields come from the compiled template, the variant is
    // chosen by the fields, and both size and write need those same fields. The name is kept in a
    // local so that it outlives the fields, whichever way they hold its bytes.
    const zembrot::ScriptTemplate compiled(Std(script), style, options);
    const std::string fullName = Std(name);
    const zembrot::FileFields fields = compiled.fieldsOf(fullName);
    const zembrot::TemplateVariant& variant = compiled.variantFor(fields);
    std::string bytes(variant.size(fields), '\0');
    char* const end = variant.write(fields, bytes.data());
    // The buffer has exactly the size announced, so a shorter write would leave zero bytes at its
    // end. The marker text returned instead equals no expected value, so the row fails with a
    // readable reason.
    if (end != bytes.data() + bytes.size())
        return "<size differs from what was written>";
    return Bytes(bytes);
}

// Gives the label that the rows of pieces_data put before the colon. The caller reads the result
// as a C string, so what TokenOf returns must point to zero-terminated text that outlives this
// call.
const char* SourceName(zembrot::PieceSource source) {
    switch (source) {
    case zembrot::PieceSource::Script:
        return "script";
    case zembrot::PieceSource::Version:
        return "$0";
    default:
        return zembrot::TokenOf(source).data();
    }
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data", so the two must
// keep matching names, and the columns must match the QFETCH names and types.
class TestExpansion final : public QObject {
    Q_OBJECT

private slots:
    void expansion_data();
    void expansion();
    void lineEnds_data();
    void lineEnds();
    void moreTokens_data();
    void moreTokens();
    void quotedNames_data();
    void quotedNames();
    void pieces_data();
    void pieces();
};

void TestExpansion::expansion_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected"); // the batch lines

    const auto dos = PathStyle::Dos;
    const auto posix = PathStyle::Posix;
    const QByteArray autoexec = "C:\\AUTOEXEC.BAT";
    const QByteArray version = "Zembrot Version 1.00 BETA";

    // The drive comes without its colon and the folder without its final backslash, so a script
    // has to supply both itself. The script has no line break of its own at the end, hence the
    // added CR LF.
    QTest::newRow("all tokens") << dos << QByteArray("C:\\DOS\\EDIT.COM")
                                << QByteArray("$1|$2|$3|$4|$5|$0")
                                << "C:\\DOS\\EDIT.COM|C|\\DOS|EDIT|COM|" + version + "\r\n";
    QTest::newRow("script of only the full name")
        << dos << autoexec << QByteArray("$1") << QByteArray("C:\\AUTOEXEC.BAT\r\n");
    QTest::newRow("token at the very end without line break")
        << dos << autoexec << QByteArray("type $1\r\ndel $4")
        << QByteArray("type C:\\AUTOEXEC.BAT\r\ndel AUTOEXEC\r\n");
    // "$6" to "$8" are plain text here because kDesigned leaves the further tokens off;
    // moreTokens_data covers them switched on.
    QTest::newRow("other dollar sequences stay")
        << dos << autoexec << QByteArray("$6 $7 $8 $9 $$ $ $a $")
        << QByteArray("$6 $7 $8 $9 $$ $ $a $\r\n");
    // A file in the root folder has an empty "$3", not a backslash. The blank after "cd" is the
    // script's own and stays.
    QTest::newRow("empty path removes its token")
        << dos << autoexec << QByteArray("cd $3\r\n$4.$5") << QByteArray("cd \r\nAUTOEXEC.BAT\r\n");
    QTest::newRow("repeated tokens on one line")
        << dos << QByteArray("C:\\X\\A.TXT") << QByteArray("copy $1 $1.OLD $4$4")
        << QByteArray("copy C:\\X\\A.TXT C:\\X\\A.TXT.OLD AA\r\n");

    // Inserted values are never searched again: a name reaches the batch as it is.
    for (const char* token : {"$0", "$1", "$2", "$3", "$4", "$5"}) {
        // In the design the name goes in during the pass of "$1", so the passes of "$2" to "$5"
        // and "$0" all run over text that already holds it. A name such as "/d/x$4y.txt" would
        // change if they searched it.
        const QByteArray name = "/d/x" + QByteArray(token) + "y.txt";
        QTest::addRow("name holding %s is unchanged", token)
            << posix << name << QByteArray("[$1]") << "[" + name + "]\n";
    }
    QTest::newRow("the price of a picture stays in its name")
        << posix << QByteArray("/p/cost $5 12.png") << QByteArray("cp \"$1\" \"$3/$4.bak\"")
        << QByteArray("cp \"/p/cost $5 12.png\" \"/p/cost $5 12.bak\"\n");
    QTest::newRow("dos name holding a token is unchanged")
        << dos << QByteArray("C:\\PAY$2.DAT") << QByteArray("copy $1")
        << QByteArray("copy C:\\PAY$2.DAT\r\n");
    // "$4" is "0" here, so the script's "$" and the value's "0" stand side by side as "$0". That
    // is no token, since only text made wholly of the script's characters is searched.
    QTest::newRow("dollar before a value that starts with a digit stays")
        << posix << QByteArray("/d/0.x") << QByteArray("$$4") << QByteArray("$0\n");
    // The mirror case: "$4" is "a$", and the script's "0" behind it completes a "$0" that must not
    // be replaced.
    QTest::newRow("value ending in dollar before a script digit stays")
        << posix << QByteArray("/d/a$.txt") << QByteArray("$40") << QByteArray("a$0\n");

    // The script's own characters that meet across an empty value are one text.
    QTest::newRow("empty drive joins its neighbours into the version token")
        << posix << QByteArray("/d/a.txt") << QByteArray("$$20") << version + "\n";
    // With "C" in place of "$2" the script's "$" and "0" remain apart. In POSIX style the same
    // script gives the version text, because the drive is empty there.
    QTest::newRow("dos drive is never empty, so nothing joins")
        << dos << QByteArray("C:\\A.TXT") << QByteArray("$$20") << QByteArray("$C0\r\n");
    // "/d/a." ends in its dot, so "$5" is empty and "$$50" shrinks to "$0". The pass of "$0" comes
    // last and still finds it.
    QTest::newRow("empty extension joins its neighbours into the version token")
        << posix << QByteArray("/d/a.") << QByteArray("$$50") << version + "\n";
    // The empty name makes "$1" empty, but the two sides are joined only once the pass of "$1" is
    // over, so the new "$1" is not seen again.
    QTest::newRow("token joined in its own pass stays")
        << posix << QByteArray() << QByteArray("$$11") << QByteArray("$1\n");
    // "$$21" loses its empty "$2" and becomes "$1", whose pass has already gone by.
    QTest::newRow("token of an earlier pass joined later stays")
        << posix << QByteArray("/d/a.txt") << QByteArray("$$21") << QByteArray("$1\n");
    // "$$35" loses the empty folder and becomes "$5", whose pass is still to come, so the
    // extension "txt" is written. This row and the one before pin down the order of the passes.
    QTest::newRow("token of a later pass joined earlier is replaced")
        << posix << QByteArray("/a.txt") << QByteArray("$$35") << QByteArray("txt\n");

    // No length limit and no change of bytes.
    const QByteArray longName = "/d/" + QByteArray(5000, 'n') + ".x";
    QTest::newRow("name of 5000 bytes") << posix << longName << QByteArray("$1") << longName + "\n";
    QTest::newRow("name that is not utf-8 keeps its bytes")
        << posix << QByteArray("/d/caf\xE9 \xFF.png") << QByteArray("'$4'")
        << QByteArray("'caf\xE9 \xFF'\n");
}

void TestExpansion::expansion() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);

    QCOMPARE(Expanded(script, name, style), expected);
}

void TestExpansion::lineEnds_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected");

    // One name and script with the result for both styles. The name is split by each style's
    // rules, so these rows use only values that come out alike in both, such as the "$5" of
    // "/d/x.a"; the drive does not, and has rows of its own below.
    struct Row {
        const char* what;
        QByteArray name;
        QByteArray script;
        QByteArray dos;   // with CR LF line ends
        QByteArray posix; // with LF line ends
    };
    // Only a CR LF of the script counts as a line break: in "a\r\r\nb" the first CR is ordinary
    // text and survives. A closing line end is added unless the expanded text is empty or ends
    // with the script's own break, so a value ending in CR LF still gets one more.
    const Row rows[] = {
        {"script's line breaks become the line ends", "/d/a", "a\r\nb", "a\r\nb\r\n", "a\nb\n"},
        {"script ending with its line break gets no other", "/d/a", "a\r\n", "a\r\n", "a\n"},
        {"two line breaks at the end keep an empty last line", "/d/a", "a\r\n\r\n", "a\r\n\r\n",
         "a\n\n"},
        {"only a line break is one empty line", "/d/a", "\r\n", "\r\n", "\n"},
        {"lone LF and CR of the script stay", "/d/a", "a\nb\rc", "a\nb\rc\r\n", "a\nb\rc\n"},
        {"CR before the line break stays", "/d/a", "a\r\r\nb", "a\r\r\nb\r\n", "a\r\nb\n"},
        {"script ending in a value gets a line end", "/d/x.a", "x $5", "x a\r\n", "x a\n"},
        {"line break inside a value is kept and is no line end", "/d/a.b\r\n", "x $5",
         "x b\r\n\r\n", "x b\r\n\n"},
        {"lone LF inside a value is kept", "/d/x.a\nb", "echo '$5'", "echo 'a\nb'\r\n",
         "echo 'a\nb'\n"},
        {"script that expands to nothing writes nothing", "a", "$3", "", ""},
        {"empty value at the end after the line break adds none", "a", "a\r\n$5", "a\r\n", "a\n"},
    };
    for (const Row& row : rows) {
        QTest::addRow("dos: %s", row.what) << PathStyle::Dos << row.name << row.script << row.dos;
        QTest::addRow("posix: %s", row.what)
            << PathStyle::Posix << row.name << row.script << row.posix;
    }
    // Only in POSIX style is the drive empty.
    QTest::newRow("posix: line break made across an empty value")
        << PathStyle::Posix << QByteArray("/d/a") << QByteArray("a\r$2\nb") << QByteArray("a\nb\n");
    // The "C" keeps the script's CR and LF apart, so both stay as lone bytes and only the closing
    // CR LF is a line end.
    QTest::newRow("dos: no line break across a value")
        << PathStyle::Dos << QByteArray("C:\\A") << QByteArray("a\r$2\nb")
        << QByteArray("a\rC\nb\r\n");
}

void TestExpansion::lineEnds() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);

    QCOMPARE(Expanded(script, name, style), expected);
}

void TestExpansion::moreTokens_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected");

    const auto posix = PathStyle::Posix;
    const QByteArray trip = "/p/trip.2023.png";
    // "$4" stops at the first dot and "$7" at the last one, which is why they differ for a name
    // with two dots.
    QTest::newRow("the whole name and the name to its last dot")
        << posix << trip << QByteArray("$6|$7|$4|$5")
        << QByteArray("trip.2023.png|trip.2023|trip|png\n");
    QTest::newRow("$7.$5 gives $6")
        << posix << trip << QByteArray("$7.$5") << QByteArray("trip.2023.png\n");
    // The leading dot does not start an extension: "$5" is empty and "$7" is the whole name. Here
    // "$7.$5" would therefore give ".bashrc." and not "$6".
    QTest::newRow("a dot file is all name in $7 too")
        << posix << QByteArray("/h/.bashrc") << QByteArray("[$6][$7][$5]")
        << QByteArray("[.bashrc][.bashrc][]\n");
    QTest::newRow("$9 and other dollar sequences stay")
        << posix << trip << QByteArray("$9 $$ $a") << QByteArray("$9 $$ $a\n");
    QTest::newRow("a name holding $6 stays as it is")
        << posix << QByteArray("/d/x$6y.$7") << QByteArray("[$1]") << QByteArray("[/d/x$6y.$7]\n");
    // Their passes come after "$5": an empty extension joins "$" and "6".
    QTest::newRow("empty extension joins its neighbours into $6")
        << posix << QByteArray("/d/a.") << QByteArray("$$56") << QByteArray("a.\n");
    // Nothing follows the last slash of "/d/", so "$7" is empty and "$$70" becomes "$0" in time
    // for the last pass.
    QTest::newRow("and before $0: an empty stem joins into the version token")
        << posix << QByteArray("/d/") << QByteArray("$$70")
        << QByteArray("Zembrot Version 1.00 BETA\n");
    // In DOS style "$5" is cut to three characters, "TEX", while "$6" still ends in "TEXT".
    QTest::newRow("dos: $6 and $7 keep the extension uncut")
        << PathStyle::Dos << QByteArray("C:\\DOCS\\ARCHIVE.TEXT") << QByteArray("$6|$7|$5")
        << QByteArray("ARCHIVE.TEXT|ARCHIVE|TEX\r\n");
}

// With more tokens; names as they are.
void TestExpansion::moreTokens() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);

    QCOMPARE(Expanded(script, name, style, {false, true}), expected);
}

// The further tokens are a column here because "$6" and "$7" would otherwise stay in the script as
// plain text.
void TestExpansion::quotedNames_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<bool>("moreTokens");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("a plain name is written as the design writes it")
        << PathStyle::Posix << false << QByteArray("/p/a-1.png") << QByteArray("cp $1 /b/$4.jpg")
        << QByteArray("cp /p/a-1.png /b/a-1.jpg\n");
    // The quotes enclose the value alone, so "/b/" and ".jpg" stay outside; the shell joins the
    // adjoining parts into one argument.
    QTest::newRow("a blank unquoted: the value in single quotes")
        << PathStyle::Posix << false << QByteArray("/p/a b.png") << QByteArray("cp $1 /b/$4.jpg")
        << QByteArray("cp '/p/a b.png' /b/'a b'.jpg\n");
    // Inside double quotes the apostrophe is harmless and "$" needs a backslash. Inside single
    // quotes it is the reverse: the quote is closed, an escaped apostrophe follows and the quote
    // opens again, while "$" stays bare.
    QTest::newRow("each slot escaped for its own place")
        << PathStyle::Posix << false << QByteArray("/p/it's $5.png") << QByteArray("cp \"$1\" '$4'")
        << QByteArray("cp \"/p/it's \\$5.png\" 'it'\\''s $5'\n");
    // An empty value is not turned into a pair of quotes, so text around it meets just as it does
    // without escaping.
    QTest::newRow("an empty value stays empty")
        << PathStyle::Posix << false << QByteArray("/a b.txt") << QByteArray("echo [$3]")
        << QByteArray("echo []\n");
    QTest::newRow("the version text is never escaped")
        << PathStyle::Posix << false << QByteArray("/p/a b") << QByteArray("echo $0")
        << QByteArray("echo Zembrot Version 1.00 BETA\n");
    QTest::newRow("the tokens beyond the design are escaped too")
        << PathStyle::Posix << true << QByteArray("/p/a b.png") << QByteArray("mv $6 $7.old")
        << QByteArray("mv 'a b.png' 'a b'.old\n");
    // cmd.exe hands backslashes on to a program, whose C runtime reads 2n of
    // them before a '"' as n and an odd one as escaping it, and a '"' right
    // after a closing one as a quote mark of the argument.
    const auto dos = PathStyle::Dos;
    // With one backslash the program would take the script's closing quote as an escaped one, and
    // " /b" would run into the argument.
    QTest::newRow("cmd: a folder's final backslash before the script's quote is doubled")
        << dos << false << QByteArray("C:\\MY DIR\\") << QByteArray("dir \"$1\" /b")
        << QByteArray("dir \"C:\\MY DIR\\\\\" /b\r\n");
    // Here "*" follows the backslash, and backslashes not followed by a quote are read literally.
    QTest::newRow("cmd: a final backslash before the script's text stays")
        << dos << false << QByteArray("C:\\MY DIR\\") << QByteArray("dir \"$1*.TXT\" /b")
        << QByteArray("dir \"C:\\MY DIR\\*.TXT\" /b\r\n");
    // The quote that opens "A B" comes from the escaping, yet it makes the script's own backslash
    // before it need doubling. The program reads C:\MY DIR\A B.TXT.
    QTest::newRow("cmd: the script's backslash before a quoted value is doubled")
        << dos << false << QByteArray("C:\\MY DIR\\A B.TXT") << QByteArray("copy $2:$3\\$4.$5 x")
        << QByteArray("copy C:\"\\MY DIR\"\\\\\"A B\".TXT x\r\n");
    // Quoting all of "A B" would put two quotes side by side, read as a quote mark. With "A"
    // between them the program gets \XA B.
    QTest::newRow("cmd: after the script's closing quote the first byte goes before the quotes")
        << dos << false << QByteArray("C:\\X\\A B.TXT") << QByteArray("copy \"$3\"$4")
        << QByteArray("copy \"\\X\"A\" B\"\r\n");
    // The same at the other end: "B" moves behind the closing quote, so that it does not touch the
    // script's opening one.
    QTest::newRow("cmd: before the script's opening quote the last byte goes after the quotes")
        << dos << false << QByteArray("C:\\X\\A B.TXT") << QByteArray("copy $4\"$5\"")
        << QByteArray("copy \"A \"B\"TXT\"\r\n");
}

void TestExpansion::quotedNames() {
    QFETCH(PathStyle, style);
    QFETCH(bool, moreTokens);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);

    QCOMPARE(Expanded(script, name, style, {true, moreTokens}), expected);
}

// Each expected entry is a label, a colon and the piece's bytes, in the order of the output. The
// closing line end belongs to the script, even where the script has none.
void TestExpansion::pieces_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("values and the script's own bytes")
        << QByteArray("cp \"$1\" \"$3/$4.old\" # $0") << QByteArray("/d/a b.txt")
        << QStringList{
               "script:cp \"", "$1:/d/a b.txt", "script:\" \"",     "$3:/d",
               "script:/",     "$4:a b",        "script:.old\" # ", "$0:Zembrot Version 1.00 BETA",
               "script:\n"};
    // The script's text on both sides of the empty drive arrives as one piece, with its CR LF
    // already turned into LF.
    QTest::newRow("an empty value leaves no piece")
        << QByteArray("[$2]\r\n") << QByteArray("/d/a") << QStringList{"script:[]\n"};
    QTest::newRow("a value holding a token is one piece")
        << QByteArray("$4$5") << QByteArray("/d/$1.$0")
        << QStringList{"$4:$1", "$5:$0", "script:\n"};
}

void TestExpansion::pieces() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, name);
    QFETCH(QStringList, pieces);

    const zembrot::ScriptTemplate compiled(Std(script), PathStyle::Posix, kDesigned);
    const std::string fullName = Std(name);
    QStringList seen;
    // The temporary fields live until the whole call is over, so they are valid for each piece.
    // The bytes are taken with their length, as a piece need not end in a zero byte.
    compiled.forEachPiece(
        compiled.fieldsOf(fullName), [&seen](const zembrot::ExpansionPiece& piece) {
            seen << QString::fromLatin1(SourceName(piece.source)) + ":" +
                        QString::fromUtf8(piece.bytes.data(),
                                          static_cast<qsizetype>(piece.bytes.size()));
        });
    QCOMPARE(seen, pieces);
}

QTEST_GUILESS_MAIN(TestExpansion)
#include "tst_expansion.moc"
