// SPDX-License-Identifier: MIT
// How a value is written at each kind of point, and what the check says of
// it with escaping on and off. The sh rows are proved against dash by
// tst_shelldifferential; the cmd rows stand here until a real cmd.exe can
// run them.
#include "engine/NameEscaper.h"
#include "engine/ShellContextText.h"
#include "engine/ShellLexer.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

using zembrot::PathStyle;
using zembrot::ProblemKind;

// QTest keeps each cell of a data table by its meta-type, so this lets addColumn<PathStyle> and
// QFETCH carry the style. The macro specialises a Qt template and therefore stands at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

// The names belong to this test alone; the wording that users read is checked by problemTexts. The
// switch has no default label, so a compiler that warns of unhandled enumerators points at a kind
// added without a name here. Until it has one, it comes out as "?" and a row that expects its name
// fails.
QString KindName(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::ActsOn:
        return "acts on";
    case ProblemKind::ReservedWord:
        return "reserved word";
    case ProblemKind::CmdCommandWord:
        return "command word";
    case ProblemKind::LineBreak:
        return "line break";
    case ProblemKind::EndsHereDocument:
        return "ends the here-document";
    case ProblemKind::TabStripped:
        return "tab stripped";
    case ProblemKind::NotANumber:
        return "no number";
    case ProblemKind::ParameterName:
        return "parameter name";
    case ProblemKind::Delimiter:
        return "delimiter";
    case ProblemKind::AfterDollar:
        return "after a dollar";
    case ProblemKind::ContinuedLine:
        return "continued line";
    case ProblemKind::EscapeInBackquotes:
        return "escape in backquotes";
    case ProblemKind::TooDeep:
        return "too deep";
    case ProblemKind::CmdDoubleQuote:
        return "double quote";
    case ProblemKind::CmdFinalBackslash:
        return "final backslash";
    case ProblemKind::CmdAfterQuote:
        return "after quote";
    case ProblemKind::CmdBeforeQuote:
        return "before quote";
    case ProblemKind::ForVariable:
        return "for variable";
    case ProblemKind::CmdSetName:
        return "set name";
    case ProblemKind::CmdForHeader:
        return "for header";
    }
    return "?";
}

// Turns a check's answer into text that a row can state, such as "none", "reserved word" or "acts
// on a blank". The character is added for ActsOn alone; for the other kinds the rows do not tell
// which character was reported.
QString Verdict(const std::optional<zembrot::EscapeProblem>& problem) {
    if (!problem)
        return "none";
    QString text = KindName(problem->kind);
    if (problem->kind == ProblemKind::ActsOn)
        text += ' ' + QString::fromStdString(zembrot::CharacterName(problem->character));
    return text;
}

// The context is whatever state the lexer is in once the script is read, so the script of a row
// must stop at the very byte where the value begins: "cp " leaves it between words, "cp \"" inside
// open double quotes. A new lexer is made each time, so no row inherits quotes or here-documents
// from another.
zembrot::SlotContext ContextAfter(PathStyle style, const QByteArray& script) {
    zembrot::ShellLexer lexer(style);
    lexer.feedScript(View(script));
    return lexer.slot();
}

} // namespace

// QTest pairs each test with the slot of the same name plus _data and runs it once for each row.
// escapes checks the written bytes and the kind of problem, problemTexts the sentence made from a
// problem.
class TestNameEscaper final : public QObject {
    Q_OBJECT

private slots:
    void escapes_data();
    void escapes();
    void problemTexts_data();
    void problemTexts();
};

// A row states the written bytes even where the check finds a problem with escaping on, since the
// escaper gives a result for those too. Thus a verdict with "none" first means that escaping
// settles the matter, and the same problem on both sides means that it does not.
void TestNameEscaper::escapes_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script"); // the script up to the value
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QString>("verdict"); // with escaping on, then off

    const auto sh = PathStyle::Posix;
    const QByteArray arg = "cp ";
    QTest::newRow("sh: a plain name stays")
        << sh << arg << QByteArray("/home/ann/IMG_1000.jpeg")
        << QByteArray("/home/ann/IMG_1000.jpeg") << "none, none";
    // The last two bytes are not valid UTF-8 together. The row holds the escaper to working on
    // bytes, with no decoding that could change or refuse such a name.
    QTest::newRow("sh: letters, digits, _./+-,:@% and bytes from 0x80 stay")
        << sh << arg << QByteArray("aZ09_./+-,:@%\xe9\xff") << QByteArray("aZ09_./+-,:@%\xe9\xff")
        << "none, none";
    QTest::newRow("sh: a blank") << sh << arg << QByteArray("beach day.png")
                                 << QByteArray("'beach day.png'") << "none, acts on a blank";
    // Nothing can escape a single quote inside single quotes. So the quotes are closed, the quote
    // is written with a backslash, and they are opened again: 'O' then \' then 'Brien'.
    QTest::newRow("sh: a single quote")
        << sh << arg << QByteArray("O'Brien") << QByteArray("'O'\\''Brien'")
        << "none, acts on a single quote";
    // With escaping off the check names the first byte that acts: here the double quote, which
    // comes before the single quote. Rows with several such bytes depend on that order.
    QTest::newRow("sh: both kinds of quote")
        << sh << arg << QByteArray("a\"b'c") << QByteArray("'a\"b'\\''c'")
        << "none, acts on a double quote";
    QTest::newRow("sh: a command substitution")
        << sh << arg << QByteArray("x$(rm -rf ~).png") << QByteArray("'x$(rm -rf ~).png'")
        << "none, acts on a dollar sign";
    // A line break is kept by single quotes but not by a backslash, which would join the two lines
    // and lose it.
    QTest::newRow("sh: a line break")
        << sh << arg << QByteArray("a\nb") << QByteArray("'a\nb'") << "none, acts on a line break";
    // At a command's first word a=b would be an assignment. The row expects the quotes in an
    // argument as well.
    QTest::newRow("sh: an equals sign")
        << sh << arg << QByteArray("a=b") << QByteArray("'a=b'") << "none, acts on an equals sign";
    QTest::newRow("sh: a tilde") << sh << arg << QByteArray("~x") << QByteArray("'~x'")
                                 << "none, acts on a tilde";
    // Quotes would change nothing here: the shell takes them off, and the command gets -x either
    // way.
    QTest::newRow("sh: a leading hyphen stays")
        << sh << arg << QByteArray("-x") << QByteArray("-x") << "none, none";
    QTest::newRow("sh: a reserved word as an argument stays")
        << sh << arg << QByteArray("done") << QByteArray("done") << "none, none";
    QTest::newRow("sh: a reserved word as a command's first word")
        << sh << QByteArray("cp a; ") << QByteArray("done") << QByteArray("'done'")
        << "none, reserved word";
    // The word is judged as a whole: the script's d and the value's one make done. Quoting a part
    // is enough, since the shell takes d'one' for an ordinary word.
    QTest::newRow("sh: part of a reserved word as a command's first word")
        << sh << QByteArray("d") << QByteArray("one") << QByteArray("'one'")
        << "none, reserved word";
    QTest::newRow("sh: an empty value stays empty, even at a first word")
        << sh << QByteArray() << QByteArray() << QByteArray() << "none, none";
    QTest::newRow("sh: a plain command name stays")
        << sh << QByteArray() << QByteArray("convert") << QByteArray("convert") << "none, none";
    QTest::newRow("sh: after a backslash the first byte is raw")
        << sh << QByteArray("cp \\") << QByteArray(" b c") << QByteArray(" 'b c'")
        << "none, acts on a blank";
    // The shell drops a backslash together with the line break after it. As the backslash is the
    // script's own, no way of writing the value keeps its first byte.
    QTest::newRow("sh: after a backslash a first line break joins the lines")
        << sh << QByteArray("cp \\") << QByteArray("\nx") << QByteArray("\nx")
        << "continued line, continued line";
    QTest::newRow("sh: after a dollar a letter stays")
        << sh << QByteArray("cp $") << QByteArray("abc") << QByteArray("abc")
        << "after a dollar, after a dollar";
    // The first byte gets a backslash instead of quotes, because some shells read a dollar and a
    // single quote together as quotes of another kind. $\('x)' starts no substitution, but the
    // problem is still reported.
    QTest::newRow("sh: after a dollar a parenthesis opens nothing")
        << sh << QByteArray("cp $") << QByteArray("(x)") << QByteArray("\\('x)'")
        << "after a dollar, after a dollar";

    // Here the script has opened the quotes, so the value cannot bring its own. Inside them each
    // of the four bytes that keep a meaning gets a backslash.
    const QByteArray dq = "cp \"";
    QTest::newRow("sh double quotes: dollar, backquote, quote and backslash")
        << sh << dq << QByteArray("a$b`c\"d\\e") << QByteArray("a\\$b\\`c\\\"d\\\\e")
        << "none, acts on a dollar sign";
    QTest::newRow("sh double quotes: blanks, single quotes and line breaks stay")
        << sh << dq << QByteArray("it's a\nb") << QByteArray("it's a\nb") << "none, none";
    QTest::newRow("sh double quotes: after a backslash a special first byte")
        << sh << QByteArray("cp \"\\") << QByteArray("$x") << QByteArray("\\\\$x")
        << "none, acts on a dollar sign";
    // Inside double quotes a backslash before an ordinary letter is itself kept, so \ax already
    // reads as the script's backslash and the value.
    QTest::newRow("sh double quotes: after a backslash a plain first byte")
        << sh << QByteArray("cp \"\\") << QByteArray("ax") << QByteArray("ax") << "none, none";
    // The two quotes close the string and open it again, which parts the script's dollar from the
    // parenthesis: "$""(x" reads as $(x without starting a substitution.
    QTest::newRow("sh double quotes: after a dollar")
        << sh << QByteArray("cp \"$") << QByteArray("(x") << QByteArray("\"\"(x")
        << "after a dollar, after a dollar";
    QTest::newRow("sh single quotes: a single quote")
        << sh << QByteArray("cp '") << QByteArray("it's \"$x\"") << QByteArray("it'\\''s \"$x\"")
        << "none, acts on a single quote";
    // A bare closing brace would end the expansion early. The single quote is plain text in this
    // place, as the double quotes around the expansion hold for the word too.
    QTest::newRow("sh parameter word in double quotes: a closing brace")
        << sh << QByteArray("cp \"${U:-") << QByteArray("a}b'c") << QByteArray("a\\}b'c")
        << "none, acts on a closing brace";
    // Unlike the word after :-, a pattern after # or % is not quoted by the double quotes around
    // the expansion. Globs and single quotes act in it, so each gets a backslash.
    QTest::newRow("sh parameter pattern in double quotes: globs and a single quote")
        << sh << QByteArray("cp \"${X#") << QByteArray("*?['") << QByteArray("\\*\\?\\[\\'")
        << "none, acts on an asterisk";
    QTest::newRow("sh parameter word: quoted like an argument")
        << sh << QByteArray("cp ${U:-") << QByteArray("a}b") << QByteArray("'a}b'")
        << "none, acts on a closing brace";
    QTest::newRow("sh parameter pattern: quoted like an argument")
        << sh << QByteArray("cp ${X%%") << QByteArray("a*") << QByteArray("'a*'")
        << "none, acts on an asterisk";

    // The delimiter is unquoted, so the shell expands the text: dollar, backquote and backslash
    // act in it, while both kinds of quote are plain text and stay.
    const QByteArray doc = "cat <<EOF\n";
    QTest::newRow("sh here-document: dollar, backquote and backslash")
        << sh << doc << QByteArray("a$b`c\\d\"e'f") << QByteArray("a\\$b\\`c\\\\d\"e'f")
        << "none, acts on a dollar sign";
    QTest::newRow("sh here-document: a line break")
        << sh << doc << QByteArray("a\nb") << QByteArray("a\nb") << "line break, line break";
    QTest::newRow("sh here-document: its delimiter line")
        << sh << doc << QByteArray("EOF") << QByteArray("EOF")
        << "ends the here-document, ends the here-document";
    // The context ends where the value begins, so what the script puts after it is not known here.
    // EO could still grow into the line EOF and is reported; EOFX can no longer become it,
    // whatever follows.
    QTest::newRow("sh here-document: the start of its delimiter")
        << sh << doc << QByteArray("EO") << QByteArray("EO")
        << "ends the here-document, ends the here-document";
    QTest::newRow("sh here-document: more than its delimiter")
        << sh << doc << QByteArray("EOFX") << QByteArray("EOFX") << "none, none";
    // Only a whole line ends the here-document, and the x and blank before the value already rule
    // that out.
    QTest::newRow("sh here-document: the delimiter inside a line")
        << sh << QByteArray("cat <<EOF\nx ") << QByteArray("EOF") << QByteArray("EOF")
        << "none, none";
    // With a quoted delimiter the shell expands nothing in the text. A backslash added here would
    // show up in the output.
    QTest::newRow("sh quoted here-document: nothing changes")
        << sh << QByteArray("cat <<'EOF'\n") << QByteArray("$a`b\\") << QByteArray("$a`b\\")
        << "none, none";
    QTest::newRow("sh quoted here-document: a line break")
        << sh << QByteArray("cat <<'EOF'\nx") << QByteArray("a\nb") << QByteArray("a\nb")
        << "line break, line break";
    // <<- takes all tabs off the start of a line. The script's own tab leaves the value still at
    // that start, so the value's first tab would be lost as well.
    QTest::newRow("sh here-document without tabs: a tab at a line's start")
        << sh << QByteArray("cat <<-EOF\n\t") << QByteArray("\tx") << QByteArray("\tx")
        << "tab stripped, tab stripped";

    // Written in two steps. For the inner command the value becomes 'a b'\''c$d'; then its
    // backslash and its dollar each get a backslash, because the shell takes one off when it reads
    // the text between the backquotes.
    QTest::newRow("sh backquotes: escaped again for their reading")
        << sh << QByteArray("cp `cat ") << QByteArray("a b'c$d") << QByteArray("'a b'\\\\''c\\$d'")
        << "none, acts on a blank";
    QTest::newRow("sh backquotes in double quotes: a double quote too")
        << sh << QByteArray("cp \"`cat ") << QByteArray("a\"b") << QByteArray("'a\\\"b'")
        << "none, acts on a double quote";
    // One more step for each level: the inner command needs '`', the reading around it '\`', and
    // the outermost '\\\`', where the earlier backslash is doubled and the backquote gets its own.
    QTest::newRow("sh nested backquotes: a backquote")
        << sh << QByteArray("cp `cat \\`cat ") << QByteArray("`") << QByteArray("'\\\\\\`'")
        << "none, acts on a backquote";
    QTest::newRow("sh backquotes: a backslash right before is carried inwards")
        << sh << QByteArray("cp `cat \\") << QByteArray("$x") << QByteArray("\\\\$x")
        << "none, acts on a dollar sign";
    // A backquote ends the substitution even within a comment, so it alone needs a backslash.
    QTest::newRow("sh backquotes: a comment's backquote")
        << sh << QByteArray("cp `cat # ") << QByteArray("a`b") << QByteArray("a\\`b")
        << "none, acts on a backquote";
    QTest::newRow("sh arithmetic: digits")
        << sh << QByteArray("cp $((1+") << QByteArray("12") << QByteArray("12") << "none, none";
    // Only digits pass. 1+1 would be reckoned as part of the script's own expression, and the
    // value goes out unchanged.
    QTest::newRow("sh arithmetic: anything else")
        << sh << QByteArray("cp $((1+") << QByteArray("1+1") << QByteArray("1+1")
        << "no number, no number";
    QTest::newRow("sh comment: nothing changes")
        << sh << QByteArray("# ") << QByteArray("a$b 'c") << QByteArray("a$b 'c") << "none, none";
    QTest::newRow("sh comment: a line break") << sh << QByteArray("cp a # ") << QByteArray("a\nb")
                                              << QByteArray("a\nb") << "line break, line break";
    // The value would choose which variable is read, so it is reported even when it would make a
    // valid name.
    QTest::newRow("sh parameter name") << sh << QByteArray("cp ${") << QByteArray("X")
                                       << QByteArray("X") << "parameter name, parameter name";
    QTest::newRow("sh here-document delimiter") << sh << QByteArray("cat <<") << QByteArray("EOF")
                                                << QByteArray("EOF") << "delimiter, delimiter";

    // From here on the rows follow cmd's rules: double quotes around the whole value, percent
    // signs doubled, and carets where quotes would end up in the result.
    const auto cmd = PathStyle::Dos;
    const QByteArray copy = "copy ";
    QTest::newRow("cmd: a plain name stays") << cmd << copy << QByteArray("C:\\DIR\\A.TXT")
                                             << QByteArray("C:\\DIR\\A.TXT") << "none, none";
    QTest::newRow("cmd: a blank") << cmd << copy << QByteArray("C:\\MY DIR\\A.TXT")
                                  << QByteArray("\"C:\\MY DIR\\A.TXT\"") << "none, acts on a blank";
    QTest::newRow("cmd: an ampersand") << cmd << copy << QByteArray("a&b") << QByteArray("\"a&b\"")
                                       << "none, acts on an ampersand";
    QTest::newRow("cmd: a caret and parentheses")
        << cmd << copy << QByteArray("a^(1)") << QByteArray("\"a^(1)\"") << "none, acts on a caret";
    QTest::newRow("cmd: comma, semicolon and equals sign")
        << cmd << copy << QByteArray("a,b;c=d") << QByteArray("\"a,b;c=d\"")
        << "none, acts on a comma";
    // Quotes would not help, as cmd expands percent signs inside them too. In a batch file %%
    // stands for one percent sign, so doubling is enough, and a name with no other special byte
    // gets no quotes.
    QTest::newRow("cmd: a percent sign is doubled")
        << cmd << copy << QByteArray("100%.TXT") << QByteArray("100%%.TXT")
        << "none, acts on a percent sign";
    QTest::newRow("cmd: a percent sign in quotes")
        << cmd << copy << QByteArray("50% OFF") << QByteArray("\"50%% OFF\"")
        << "none, acts on a percent sign";
    QTest::newRow("cmd: single quotes and dollars stay")
        << cmd << copy << QByteArray("it's$1") << QByteArray("it's$1") << "none, none";
    // Nothing is written to protect a double quote: the value goes out as it is and the check
    // reports it with escaping on too. The written bytes alone therefore do not tell whether a
    // value can be used.
    QTest::newRow("cmd: a double quote")
        << cmd << copy << QByteArray("a\"b") << QByteArray("a\"b") << "double quote, double quote";
    QTest::newRow("cmd: a line break")
        << cmd << copy << QByteArray("a\r\nb") << QByteArray("a\r\nb") << "line break, line break";
    // cmd ignores case in its command words, so Rem has to be caught like rem. In quotes it is no
    // longer taken for the built-in command.
    QTest::newRow("cmd: rem as the first word") << cmd << QByteArray() << QByteArray("Rem")
                                                << QByteArray("\"Rem\"") << "none, command word";
    // The value may be only the middle of a word: EnableDelayedEx and pan can go on to
    // EnableDelayedExpansion. That would change how exclamation marks are read from there on.
    QTest::newRow("cmd: part of setlocal's argument")
        << cmd << QByteArray("setlocal EnableDelayedEx") << QByteArray("pan")
        << QByteArray("\"pan\"") << "none, command word";
    // A first word that begins with a colon makes the line a label, which cmd skips.
    QTest::newRow("cmd: a label as the first word")
        << cmd << QByteArray() << QByteArray("::x") << QByteArray("\"::x\"")
        << "none, command word";
    // A program's C runtime reads "\\\"" as "\\" and the end of the quotes.
    QTest::newRow("cmd: a final backslash doubled in the quotes it gets")
        << cmd << copy << QByteArray("C:\\MY DIR\\") << QByteArray("\"C:\\MY DIR\\\\\"")
        << "none, acts on a blank";
    QTest::newRow("cmd: a rem that a name's byte ends")
        << cmd << QByteArray() << QByteArray("rem.x") << QByteArray("\"rem.x\"")
        << "none, command word";
    // The caret takes away the blank's meaning for cmd only. The program then gets a bare blank in
    // its command line and splits its arguments there, unlike sh, where a backslash before a blank
    // keeps the word together.
    QTest::newRow("cmd: a blank after a caret splits a program's arguments")
        << cmd << QByteArray("copy ^") << QByteArray(" b") << QByteArray(" b")
        << "acts on a blank, acts on a blank";
    // A backslash matters to the C runtime only before a double quote, so without added quotes
    // there is nothing to double.
    QTest::newRow("cmd: a final backslash without quotes stays")
        << cmd << copy << QByteArray("C:\\DIR\\") << QByteArray("C:\\DIR\\") << "none, none";
    const QByteArray cmdDq = "copy \"";
    QTest::newRow("cmd double quotes: specials stay")
        << cmd << cmdDq << QByteArray("a&b c") << QByteArray("a&b c") << "none, none";
    QTest::newRow("cmd double quotes: percent signs")
        << cmd << cmdDq << QByteArray("%x%") << QByteArray("%%x%%")
        << "none, acts on a percent sign";
    // Only the script's own closing quote right after it makes it doubled:
    // see the expansion's tests.
    QTest::newRow("cmd double quotes: a final backslash")
        << cmd << cmdDq << QByteArray("C:\\DIR\\") << QByteArray("C:\\DIR\\") << "none, none";
    // Delayed expansion is switched on by an earlier line, so the lexer has to carry it over to
    // the command that holds the value. An unquoted exclamation mark then passes two readings: the
    // first makes ^^! into ^!, the second makes that into !.
    const QByteArray delayed = "setlocal EnableDelayedExpansion\r\ncopy ";
    QTest::newRow("cmd delayed expansion: an exclamation mark")
        << cmd << delayed << QByteArray("a!b") << QByteArray("a^^!b")
        << "none, acts on an exclamation mark";
    // Inside quotes the first reading leaves carets alone, so one caret is enough for the second.
    QTest::newRow("cmd delayed expansion: in the quotes it gets")
        << cmd << delayed << QByteArray("a !b") << QByteArray("\"a ^!b\"")
        << "none, acts on a blank";
    QTest::newRow("cmd delayed expansion: in double quotes")
        << cmd << delayed + '"' << QByteArray("a!b") << QByteArray("a^!b")
        << "none, acts on an exclamation mark";
    QTest::newRow("cmd: without delayed expansion an exclamation mark stays")
        << cmd << copy << QByteArray("a!b") << QByteArray("a!b") << "none, none";
    // cmd would store quotes as part of the variable's value. Carets are taken off before the
    // value is stored, and the blanks need none.
    QTest::newRow("cmd set value: carets instead of quotes")
        << cmd << QByteArray("set A=") << QByteArray("a&b (c) 5%") << QByteArray("a^&b ^(c^) 5%%")
        << "none, acts on an ampersand";
    QTest::newRow("cmd echo: carets, since echo prints quotes")
        << cmd << QByteArray("echo ") << QByteArray("a&b (c)  5%") << QByteArray("a^&b ^(c^)  5%%")
        << "none, acts on an ampersand";
    QTest::newRow("cmd echo: a blank is printed as it is")
        << cmd << QByteArray("echo ") << QByteArray("a b") << QByteArray("a b") << "none, none";
    QTest::newRow("cmd echo: in its quotes")
        << cmd << QByteArray("echo \"") << QByteArray("a&b") << QByteArray("a&b") << "none, none";
    QTest::newRow("cmd set name") << cmd << QByteArray("set ") << QByteArray("a b")
                                  << QByteArray("a b") << "set name, set name";
    QTest::newRow("cmd for header") << cmd << QByteArray("for %%") << QByteArray("i")
                                    << QByteArray("i") << "for header, for header";
    // Percent signs are expanded before cmd looks at the command, so they act even on a rem line;
    // the ampersand does not and stays.
    QTest::newRow("cmd rem: percent signs")
        << cmd << QByteArray("rem ") << QByteArray("100% a&b") << QByteArray("100%% a&b")
        << "none, acts on a percent sign";
    QTest::newRow("cmd rem: a line break") << cmd << QByteArray("rem ") << QByteArray("a\nb")
                                           << QByteArray("a\nb") << "line break, line break";
    // In a for loop's body doubling is not enough. cmd reads a%%ib as a%ib, and the loop then puts
    // its own value in place of %i, so the problem remains with escaping on.
    const QByteArray body = "for %%i in (*) do copy ";
    QTest::newRow("cmd for body: a percent sign before the loop's letter")
        << cmd << body << QByteArray("a%ib") << QByteArray("a%%ib") << "for variable, for variable";
    // The loop has no variable b, so %b is left as it stands once the doubled sign is read.
    QTest::newRow("cmd for body: a percent sign before another letter")
        << cmd << body << QByteArray("a%b") << QByteArray("a%%b") << "none, acts on a percent sign";
    // What follows the value is not known here: a letter i in the script right after it would
    // complete the loop's variable.
    QTest::newRow("cmd for body: a final percent sign")
        << cmd << body << QByteArray("a%") << QByteArray("a%%") << "for variable, for variable";
    // The caret already covers the ampersand, so it goes out bare and the quotes start with the
    // next byte. A quote put first would be taken as plain text by that caret.
    QTest::newRow("cmd: after a caret the first byte is raw")
        << cmd << QByteArray("copy ^") << QByteArray("&b c") << QByteArray("&\"b c\"")
        << "none, acts on a blank";
}

void TestNameEscaper::escapes() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, escaped);
    QFETCH(QString, verdict);

    const zembrot::NameEscaper escaper(ContextAfter(style, script));
    const std::string written = escaper.escaped(View(value));
    QCOMPARE(Bytes(written), escaped);
    // The size comes from a call of its own, so each row compares it with the length really
    // written. A change to one that is not made in the other fails here.
    QCOMPARE(escaper.escapedSize(View(value)), written.size());
    // The flag tells the check whether the value will be escaped. Both answers are joined into one
    // text, so a row states the two in a single cell.
    QCOMPARE(Verdict(escaper.problem(View(value), true)) + ", " +
                 Verdict(escaper.problem(View(value), false)),
             verdict);
}

// The token is the script's placeholder as the message quotes it. It is not part of the script
// column, which stops right before it.
void TestNameEscaper::problemTexts_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("value");
    // Each row needs a setting under which a problem is found. "done" at a first word has one only
    // with escaping off; with it on, quotes settle it and there would be no text to compare.
    QTest::addColumn<bool>("escaping");
    QTest::addColumn<QString>("text");

    const auto sh = PathStyle::Posix;
    QTest::newRow("unquoted, as the preview said before")
        << sh << QByteArray("cp ") << QByteArray("$1") << QByteArray("beach day 09.png") << false
        << "\"$1\" unquoted, \"beach day 09.png\" holds a blank";
    // The text names the innermost place first and then what it lies in.
    QTest::newRow("inside backquotes")
        << sh << QByteArray("cp `cat \"") << QByteArray("$1") << QByteArray("a$b") << false
        << "\"$1\" in double quotes inside backquotes, \"a$b\" holds a dollar sign";
    QTest::newRow("inside a command substitution")
        << sh << QByteArray("cp $(cat ") << QByteArray("$3") << QByteArray("a b") << false
        << "\"$3\" unquoted inside \"$(\u2026)\", \"a b\" holds a blank";
    // The message shows a line break, a tab and a control byte as \n, \t and \x01, so a value with
    // several lines still gives a message of one line.
    QTest::newRow("a line break in a here-document, shown escaped")
        << sh << QByteArray("cat <<EOF\n") << QByteArray("$4") << QByteArray("a\nb\tc\x01") << true
        << "\"$4\" in a here-document, \"a\\nb\\tc\\x01\" holds a line break";
    QTest::newRow("the delimiter line")
        << sh << QByteArray("cat <<EOF\n") << QByteArray("$4") << QByteArray("EOF") << true
        << "\"$4\" in a here-document, \"EOF\" could make the line \"EOF\" that ends the "
           "here-document";
    QTest::newRow("arithmetic") << sh << QByteArray("cp $((1+") << QByteArray("$5")
                                << QByteArray("1+1") << true
                                << "\"$5\" in a \"$((\u2026))\", \"1+1\" is no number";
    QTest::newRow("a pattern")
        << sh << QByteArray("cp \"${X#") << QByteArray("$4") << QByteArray("a*") << false
        << "\"$4\" in the pattern of a \"${\u2026}\" in double quotes, \"a*\" holds an asterisk";
    QTest::newRow("after the script's dollar")
        << sh << QByteArray("cp $") << QByteArray("$4") << QByteArray("abc") << true
        << "\"$4\" right after the script's own \"$\", \"abc\" would be read with that \"$\"";
    QTest::newRow("a reserved word")
        << sh << QByteArray() << QByteArray("$4") << QByteArray("done") << false
        << "\"$4\" at a command's first word, \"done\" is a reserved word";
    // A byte without a name of its own is given by its number in hex, 0x01 here, both in the shown
    // value and as the reason.
    QTest::newRow("a byte without a name")
        << sh << QByteArray("cp ") << QByteArray("$1") << QByteArray("a\x01") << false
        << "\"$1\" unquoted, \"a\\x01\" holds the byte 0x01";
    const auto cmd = PathStyle::Dos;
    QTest::newRow("cmd: a for loop's variable")
        << cmd << QByteArray("for %%i in (*) do copy ") << QByteArray("$1") << QByteArray("a%ib")
        << true
        << "\"$1\" unquoted in a for loop's body, \"a%ib\" holds a percent sign that meets the "
           "loop's variable";
}

void TestNameEscaper::problemTexts() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, value);
    QFETCH(bool, escaping);
    QFETCH(QString, text);

    // Kept in a variable because both steps need the same context: the check to find the problem,
    // ProblemText to say where the value stands.
    const zembrot::SlotContext where = ContextAfter(style, script);
    const std::optional<zembrot::EscapeProblem> problem =
        zembrot::NameEscaper(where).problem(View(value), escaping);
    // Dereferencing an empty optional is undefined. QVERIFY leaves the function on failure, so the
    // line below is reached only with a problem to describe.
    QVERIFY(problem);
    QCOMPARE(
        QString::fromStdString(zembrot::ProblemText(View(token), View(value), *problem, where)),
        text);
}

// The main function made here needs no display. The .moc file has to be included after the class,
// since Q_OBJECT is used in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNameEscaper)
#include "tst_nameescaper.moc"
