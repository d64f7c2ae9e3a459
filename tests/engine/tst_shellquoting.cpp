/*
 * Tests which quoting state a shell script is in when a value is put at its end, and which
 * character of that value the shell would act on there. Each test has a data slot that fills a
 * table of rows and a slot of the same name that Qt Test runs once for each row. The first pair
 * pins down the context after a piece of script, for sh and cmd rules. The second feeds such a
 * script and then checks a value against the context it left, so its expectations build on the
 * first. The last covers the wording for a character.
 */
#include "engine/ShellQuoting.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

using zembrot::PathStyle;
using zembrot::QuoteContext;

// Qt's meta-type system has to know both enums before addColumn can store them in a row and QFETCH
// can read them back. The macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(zembrot::PathStyle)
Q_DECLARE_METATYPE(zembrot::QuoteContext)

namespace {

// A character the shell acts on where the script puts a value, and why.
struct Trouble {
    // Goes into the row name after the group's name, so it is what a failing row shows.
    const char* why;
    char character;
};

// One row for each: a value with the character between two plain ones, and
// the character as the problem found.
void AddRows(const char* where, PathStyle style, const QByteArray& script,
             std::initializer_list<Trouble> troubles) {
    // With '|' the row holds the value "a|b" and expects "|". The plain letters on both sides put
    // the character inside a word, not at its start or end.
    for (const Trouble& trouble : troubles) {
        QTest::addRow("%s: %s", where, trouble.why)
            << style << script << QByteArray("a") + trouble.character + "b"
            << QByteArray(1, trouble.character);
    }
}

} // namespace

// Because a class with Q_OBJECT is defined in a .cpp, its moc output has to be included at the end
// of the same file.
class TestShellQuoting final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table for the other. Renaming
    // just one of them breaks the pair.
    void contextAfterScript_data();
    void contextAfterScript();
    void valueProblems_data();
    void valueProblems();
    void characterTexts_data();
    void characterTexts();
};

void TestShellQuoting::contextAfterScript_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script"); // the script up to the token
    QTest::addColumn<QuoteContext>("context");

    const auto sh = PathStyle::Posix;
    QTest::newRow("sh: start of the script") << sh << QByteArray("") << QuoteContext::Unquoted;
    QTest::newRow("sh: after a word") << sh << QByteArray("cp ") << QuoteContext::Unquoted;
    QTest::newRow("sh: inside double quotes")
        << sh << QByteArray("cp \"") << QuoteContext::DoubleQuoted;
    QTest::newRow("sh: double quotes closed")
        << sh << QByteArray("cp \"a\" ") << QuoteContext::Unquoted;
    QTest::newRow("sh: inside single quotes")
        << sh << QByteArray("cp '") << QuoteContext::SingleQuoted;
    QTest::newRow("sh: single quotes closed")
        << sh << QByteArray("cp 'a'") << QuoteContext::Unquoted;
    // If the inner double quote counted, the result would not be SingleQuoted; only another single
    // quote ends this state.
    QTest::newRow("sh: a double quote inside single quotes is plain")
        << sh << QByteArray("echo '\"") << QuoteContext::SingleQuoted;
    QTest::newRow("sh: a single quote inside double quotes is plain")
        << sh << QByteArray("echo \"it's ") << QuoteContext::DoubleQuoted;
    // The script text is echo "a\" and a blank. The second quote follows a backslash, so it does
    // not close the first.
    QTest::newRow("sh: an escaped double quote stays inside")
        << sh << QByteArray("echo \"a\\\" ") << QuoteContext::DoubleQuoted;
    QTest::newRow("sh: an escaped quote outside opens nothing")
        << sh << QByteArray("echo \\' ") << QuoteContext::Unquoted;
    // The script text is echo 'a\' and a blank. The backslash is an ordinary character here, so
    // the quote after it closes the string; treating it as an escape would give SingleQuoted.
    QTest::newRow("sh: a backslash inside single quotes escapes nothing")
        << sh << QByteArray("echo 'a\\' ") << QuoteContext::Unquoted;
    QTest::newRow("sh: a quote opened on one line closes on a later one")
        << sh << QByteArray("echo \"one\r\ntwo\" ") << QuoteContext::Unquoted;
    QTest::newRow("sh: still open on the next line")
        << sh << QByteArray("echo 'one\r\n") << QuoteContext::SingleQuoted;
    QTest::newRow("sh: a comment") << sh << QByteArray("# it's ") << QuoteContext::Comment;
    // The line break ends the comment, and cp starts in a fresh unquoted state. Had the apostrophe
    // in don't been counted, the result would be SingleQuoted.
    QTest::newRow("sh: a quote in a comment opens nothing")
        << sh << QByteArray("# don't\r\ncp ") << QuoteContext::Unquoted;
    QTest::newRow("sh: a hash inside a word is no comment")
        << sh << QByteArray("echo a#") << QuoteContext::Unquoted;
    // The semicolon ends the word before it, so the hash starts a new one without a blank; in a#
    // it is part of the word.
    QTest::newRow("sh: a hash after a semicolon is a comment")
        << sh << QByteArray("true;#") << QuoteContext::Comment;
    QTest::newRow("sh: a hash inside quotes is no comment")
        << sh << QByteArray("echo \"#") << QuoteContext::DoubleQuoted;

    const auto cmd = PathStyle::Dos;
    QTest::newRow("cmd: start") << cmd << QByteArray("copy ") << QuoteContext::Unquoted;
    QTest::newRow("cmd: inside double quotes")
        << cmd << QByteArray("copy \"") << QuoteContext::DoubleQuoted;
    QTest::newRow("cmd: double quotes closed")
        << cmd << QByteArray("copy \"a\" ") << QuoteContext::Unquoted;
    QTest::newRow("cmd: single quotes are plain")
        << cmd << QByteArray("echo '") << QuoteContext::Unquoted;
    QTest::newRow("cmd: a caret escapes the quote")
        << cmd << QByteArray("echo ^\"") << QuoteContext::Unquoted;
    // The caret loses its escaping role inside quotes, so the second quote closes them. If it
    // still escaped, the result would be DoubleQuoted.
    QTest::newRow("cmd: a caret inside quotes is plain")
        << cmd << QByteArray("echo \"^\"") << QuoteContext::Unquoted;
    // The opposite of sh, where an open quote carries over to the next line.
    QTest::newRow("cmd: a quote ends with its line")
        << cmd << QByteArray("echo \"a\r\ncopy ") << QuoteContext::Unquoted;
    QTest::newRow("cmd: a hash is plain") << cmd << QByteArray("# ") << QuoteContext::Unquoted;
}

void TestShellQuoting::contextAfterScript() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QuoteContext, context);

    // A new object for each row, so no quoting state is carried from one script to the next.
    zembrot::ShellQuoting quoting(style);
    quoting.feed(Std(script));
    QCOMPARE(quoting.context(), context);
}

void TestShellQuoting::valueProblems_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script"); // the script up to the token
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("problem"); // the character acted on, empty for none

    const auto sh = PathStyle::Posix;
    const QByteArray out = "cp ";
    QTest::newRow("sh unquoted: a plain name")
        << sh << out << QByteArray("/a/b-c_d.e+f@g%h") << QByteArray();
    QTest::newRow("sh unquoted: an empty value") << sh << out << QByteArray() << QByteArray();
    // Every character that splits, changes or ends an unquoted word.
    AddRows("sh unquoted", sh, out,
            {{"a blank splits the word", ' '},
             {"a tab splits the word", '\t'},
             {"a line break ends the command", '\n'},
             {"a vertical bar starts a pipe", '|'},
             {"an ampersand starts a background command", '&'},
             {"a semicolon ends the command", ';'},
             {"a less-than sign redirects", '<'},
             {"a greater-than sign redirects", '>'},
             {"an opening parenthesis starts a subshell", '('},
             {"a closing parenthesis ends one", ')'},
             {"a dollar sign expands", '$'},
             {"a backquote substitutes a command", '`'},
             {"a backslash escapes", '\\'},
             {"a double quote quotes", '"'},
             {"a single quote quotes", '\''},
             {"an asterisk matches names", '*'},
             {"a question mark matches names", '?'},
             {"an opening bracket matches names", '['},
             {"a hash sign starts a comment", '#'},
             {"a tilde names a home folder", '~'}});
    // Both the blank and the apostrophe are trouble here; the blank comes first in the value, so
    // it is the one expected.
    QTest::newRow("sh unquoted: the first troublemaker is named")
        << sh << out << QByteArray("beach day's.png") << QByteArray(" ");

    const QByteArray dq = "cp \"";
    QTest::newRow("sh double quotes: a blank is fine")
        << sh << dq << QByteArray("beach day 09.png") << QByteArray();
    QTest::newRow("sh double quotes: a line break stays in the word")
        << sh << dq << QByteArray("two\nlines") << QByteArray();
    QTest::newRow("sh double quotes: a single quote is fine")
        << sh << dq << QByteArray("it's") << QByteArray();
    QTest::newRow("sh double quotes: globs are fine")
        << sh << dq << QByteArray("*?[~#") << QByteArray();
    // Of the characters in the unquoted table, these four still act inside double quotes.
    AddRows("sh double quotes", sh, dq,
            {{"a dollar sign expands", '$'},
             {"a backquote substitutes a command", '`'},
             {"a backslash escapes", '\\'},
             {"a double quote ends them", '"'}});

    const QByteArray sq = "cp '";
    // Holds each character of the unquoted table except the single quote, all in one value, and
    // expects no report.
    QTest::newRow("sh single quotes: everything but a single quote")
        << sh << sq << QByteArray(" \t\n|&;<>()$`\\\"*?[#~") << QByteArray();
    // The blank in this value is plain inside the quotes, so the apostrophe is what gets reported.
    QTest::newRow("sh single quotes: a single quote ends them")
        << sh << sq << QByteArray("it's mine 11.png") << QByteArray("'");

    QTest::newRow("sh comment: a blank is harmless")
        << sh << QByteArray("# ") << QByteArray("a b") << QByteArray();
    // After the line break the comment is over, and "rm x" would stand as a command of its own.
    QTest::newRow("sh comment: a line break ends it and runs the rest")
        << sh << QByteArray("# ") << QByteArray("a\nrm x") << QByteArray("\n");

    const auto cmd = PathStyle::Dos;
    const QByteArray cmdOut = "copy ";
    // The backslash is a path separator here and passes, while the sh table reports it.
    QTest::newRow("cmd unquoted: a plain name")
        << cmd << cmdOut << QByteArray("C:\\DOS\\EDIT.COM") << QByteArray();
    QTest::newRow("cmd unquoted: quotes and dollars are plain")
        << cmd << cmdOut << QByteArray("a'$b") << QByteArray();
    AddRows("cmd unquoted", cmd, cmdOut,
            {{"a blank splits the word", ' '},
             {"a tab splits the word", '\t'},
             {"an ampersand starts another command", '&'},
             {"a vertical bar starts a pipe", '|'},
             {"a less-than sign redirects", '<'},
             {"a greater-than sign redirects", '>'},
             {"a caret escapes", '^'},
             {"an opening parenthesis starts a block", '('},
             {"a closing parenthesis ends one", ')'},
             {"a percent sign expands", '%'},
             {"an exclamation mark expands when delayed", '!'},
             {"a comma splits the word", ','},
             {"a semicolon splits the word", ';'},
             {"an equals sign splits the word", '='},
             {"a carriage return ends the command", '\r'},
             {"a line break ends the command", '\n'}});
    const QByteArray cmdDq = "copy \"";
    QTest::newRow("cmd double quotes: blanks and specials are fine")
        << cmd << cmdDq << QByteArray("a b&c|d<e>f^g(h)i!j,k;l=m") << QByteArray();
    // The percent sign is in this table as well as the unquoted one, since cmd expands variables
    // inside quotes too.
    AddRows("cmd double quotes", cmd, cmdDq,
            {{"a double quote ends them", '"'},
             {"a percent sign expands", '%'},
             {"a carriage return ends the command", '\r'},
             {"a line break ends the command", '\n'}});
}

void TestShellQuoting::valueProblems() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, problem);

    zembrot::ShellQuoting quoting(style);
    quoting.feed(Std(script));
    const std::optional<zembrot::QuotingProblem> found = quoting.check(Std(value));
    // Folds the optional into a byte array: no problem becomes an empty one, which equals the
    // empty column, and a found character becomes one byte. A mismatch returns from the slot here.
    QCOMPARE(found ? QByteArray(1, found->character) : QByteArray(), problem);
    // Without a finding there is nothing to dereference. Otherwise the report has to carry the
    // same context the object itself gives.
    if (found)
        QCOMPARE(found->context, quoting.context());
}

void TestShellQuoting::characterTexts_data() {
    QTest::addColumn<char>("character");
    QTest::addColumn<QString>("text");

    QTest::newRow("blank") << ' ' << "a blank";
    QTest::newRow("line break") << '\n' << "a line break";
    QTest::newRow("single quote") << '\'' << "a single quote";
    QTest::newRow("ampersand") << '&' << "an ampersand";
    // The fallback wording puts the character itself in double quotes.
    QTest::newRow("a character without a name is shown") << '@' << "a \"@\"";
}

void TestShellQuoting::characterTexts() {
    QFETCH(char, character);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(zembrot::CharacterText(character)), text);
}

// Supplies main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestShellQuoting)
#include "tst_shellquoting.moc"
