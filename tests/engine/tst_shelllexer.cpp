// SPDX-License-Identifier: MIT
// Where a value lands, for each shape of the shells' quoting: the script is
// expanded by the template, and the point asked about is its last token.
#include "engine/ScriptTemplate.h"
#include "engine/ShellContextText.h"
#include "engine/ShellLexer.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

#include <optional>
#include <string>

using zembrot::ContextKind;
using zembrot::PathStyle;

// Each test row pairs a short script with text the lexer's answer must equal: the context of the
// last token, the construct still open at the end, or the list of words. The context tests let
// ScriptTemplate cut the script into literal pieces and values, feed both to a ShellLexer in
// script order, ask for the slot just before each value and turn the last slot into one line with
// Describe. The other tests feed the lexer directly. Rows share no state, as a new lexer is built
// for each. The macro lets PathStyle be a column of a data table, which keeps its cells as
// QVariant.
Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

// The labels are what the expected texts of the context tables are built from, so changing one
// means changing its rows. The switch has no default, which lets a compiler warn when a kind is
// added to the enum and not here.
QString KindName(ContextKind kind) {
    switch (kind) {
    case ContextKind::Unquoted:
        return "unquoted";
    case ContextKind::DoubleQuoted:
        return "double";
    case ContextKind::SingleQuoted:
        return "single";
    case ContextKind::CommandSubstitution:
        return "$(";
    case ContextKind::Backquoted:
        return "`";
    case ContextKind::ParameterName:
        return "${name";
    case ContextKind::ParameterWord:
        return "${word";
    case ContextKind::ParameterPattern:
        return "${pattern";
    case ContextKind::Arithmetic:
        return "$((";
    case ContextKind::HereDocument:
        return "here-document";
    case ContextKind::QuotedHereDocument:
        return "quoted here-document";
    case ContextKind::HereDocumentDelimiter:
        return "delimiter";
    case ContextKind::Comment:
        return "comment";
    // Several kinds of cmd share a label with their sh counterpart. The expected text alone does
    // not tell the two apart, which does no harm because a table is run with one style throughout.
    case ContextKind::CmdUnquoted:
        return "unquoted";
    case ContextKind::CmdQuoted:
        return "double";
    case ContextKind::CmdComment:
        return "comment";
    case ContextKind::CmdSetName:
        return "set name";
    case ContextKind::CmdSetValue:
        return "set value";
    case ContextKind::CmdEchoText:
        return "echo text";
    case ContextKind::CmdForHeader:
        return "for header";
    case ContextKind::CmdBlock:
        return "block";
    case ContextKind::CmdForBody:
        return "for body";
    }
    // Reached only by a value outside the cases above; no row expects this text, so such a kind
    // shows up as a failed comparison.
    return "?";
}

// The context as one line: what encloses the point, outermost first, and
// what else the escaping needs to know about it.
QString Describe(const zembrot::SlotContext& where) {
    QStringList parts;
    for (const ContextKind kind : where.stack)
        parts << KindName(kind);
    // The stack is joined in its own order, so cp "$(cat $1 reads "double > $( > unquoted": the
    // double quotes enclose the substitution, and the value itself lands unquoted.
    QString text = parts.join(" > ");
    if (where.firstWord)
        text += ", first word";
    if (where.afterEscape)
        text += ", after an escape";
    if (where.afterDollar)
        text += ", after a dollar";
    // The two masks hold one bit for each level of backquotes, and the shift picks the bit of the
    // level being printed. With one level and a mask of 1 the text is ", backquotes in double
    // quotes"; with two levels and a mask of 0 it is ", backquotes" twice.
    for (unsigned level = 0; level < where.backquotes; ++level) {
        text += (where.backquotesInDoubleQuotes >> level & 1u) ? ", backquotes in double quotes"
                                                               : ", backquotes";
        // Added without a comma, to tie it to this level. It thus differs from ", after an escape"
        // above, which speaks of a backslash that the innermost text itself sees.
        if (where.backquotesAfterEscape >> level & 1u)
            text += " after an escape";
    }
    // Testing the landing as well as the delimiter keeps this part in the text when a
    // here-document's delimiter is empty. For a value in a substitution inside a here-document the
    // tables expect no such part, because the value does not stand in the body's own text.
    if (!where.delimiter.empty() || where.landing == ContextKind::HereDocument ||
        where.landing == ContextKind::QuotedHereDocument) {
        text += ", ends at " + QString::fromStdString(where.delimiter);
        if (where.stripsTabs)
            text += " without tabs";
        // A line start takes precedence, so a match count is shown only further into a line. After
        // EO in a document that ends at EOF the count is 2, since a value of F would complete the
        // delimiter; after "ab " the line can no longer be the delimiter and nothing is added.
        if (where.lineStart)
            text += ", line start";
        else if (where.delimiterMatched != zembrot::SlotContext::kNoMatch)
            text += QString(", matched %1").arg(where.delimiterMatched);
    }
    if (where.delayedExpansion)
        text += ", delayed expansion";
    if (!where.loopVariables.empty())
        text += ", loop " + QString::fromStdString(where.loopVariables);
    return text;
}

// The context of the last "$1" of the script, with every earlier value fed
// as a value.
QString ContextOfLastToken(const QByteArray& script, PathStyle style) {
    const zembrot::ScriptTemplate compiled(Std(script), style);
    // The path only has to give the token a value that is not empty. Its bytes never reach the
    // lexer, because feedValue takes none, so the context cannot depend on them.
    const zembrot::FileFields fields =
        compiled.fieldsOf(style == PathStyle::Dos ? "C:\\V.TXT" : "/v");
    zembrot::ShellLexer lexer(style);
    // Overwritten at each value, so the last token wins. It stays empty for a script without a
    // token, and the text returned then matches no row.
    std::optional<zembrot::SlotContext> last;
    compiled.forEachPiece(fields, [&](const zembrot::ExpansionPiece& piece) {
        if (zembrot::IsLiteral(piece.source)) {
            lexer.feedScript(piece.bytes);
            return;
        }
        // The slot is asked for before the value is fed: afterwards the lexer would stand behind
        // the value, where for example a first word has already begun. Feeding the value still
        // matters for later tokens, as in cp $1#$1, where it keeps the hash from starting a
        // comment.
        last = lexer.slot();
        lexer.feedValue();
    });
    return last ? Describe(*last) : QString("no token");
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name plus "_data" adds. The
// pairs are found by name and the columns by the names given to QFETCH, so both have to be renamed
// together. A failed row does not keep the following rows from running.
class TestShellLexer final : public QObject {
    Q_OBJECT

private slots:
    void shContexts_data();
    void shContexts();
    void cmdContexts_data();
    void cmdContexts();
    void openAtEnd_data();
    void openAtEnd();
    void deepNesting_data();
    void deepNesting();
    void words_data();
    void words();
};

// The scripts are wrapped in QByteArray because a bare literal streamed into a row is stored as a
// QString, which fits the second column but not the first. The "first word" flag marks more than
// the place of a command name: it is expected where the value could still be read as, or complete,
// a reserved word.
void TestShellLexer::shContexts_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("context");

    QTest::newRow("start of the script") << QByteArray("$1") << "unquoted, first word";
    QTest::newRow("an argument") << QByteArray("cp $1") << "unquoted";
    QTest::newRow("inside a word") << QByteArray("cp x$1") << "unquoted";
    QTest::newRow("after a semicolon") << QByteArray("cp a;$1") << "unquoted, first word";
    QTest::newRow("after && and a blank") << QByteArray("cp a && $1") << "unquoted, first word";
    QTest::newRow("after a pipe") << QByteArray("cp a|$1") << "unquoted, first word";
    QTest::newRow("on the next line") << QByteArray("cp a\r\n$1") << "unquoted, first word";
    QTest::newRow("after a reserved word that opens")
        << QByteArray("if $1") << "unquoted, first word";
    QTest::newRow("after then, do and !")
        << QByteArray("if a; then while b; do ! $1") << "unquoted, first word";
    // A value of "o" or "one" after the d would make do or done, so the flag must stay set inside
    // the word. In the next row no reserved word begins with cp, so the flag is gone before the
    // value.
    QTest::newRow("inside a first word that could still be a reserved word")
        << QByteArray("d$1") << "unquoted, first word";
    QTest::newRow("inside a first word that cannot be one") << QByteArray("cp$1") << "unquoted";
    QTest::newRow("after a reserved word that closes")
        << QByteArray("while a; do b; done $1") << "unquoted";
    // After an assignment or a redirection a command name may still follow, yet sh no longer
    // recognizes reserved words there. This row and the next hold the flag to that narrower
    // meaning.
    QTest::newRow("a reserved word is none after an assignment")
        << QByteArray("A=1 $1") << "unquoted";
    QTest::newRow("a reserved word is none after a redirection")
        << QByteArray(">f $1") << "unquoted";
    QTest::newRow("the word after a value's blank is no first word")
        << QByteArray("$1 $1") << "unquoted";
    // The backslash and the whole CR LF vanish together, so the token still stands at the start of
    // the command after the semicolon. Taking the line break as a blank or as part of a word would
    // lose the flag.
    QTest::newRow("after a line continued at a word's start")
        << QByteArray("cp a;\\\r\n$1") << "unquoted, first word";

    QTest::newRow("single quotes") << QByteArray("cp '$1") << "single";
    QTest::newRow("double quotes") << QByteArray("cp \"$1") << "double";
    QTest::newRow("a single quote inside double quotes is plain")
        << QByteArray("cp \"it's $1") << "double";
    QTest::newRow("a double quote inside single quotes is plain")
        << QByteArray("cp '\"' $1") << "unquoted";
    QTest::newRow("an escaped double quote stays inside")
        << QByteArray("cp \"a\\\" $1") << "double";
    // The quote after the backslash closes the string, so the token stands outside. If the
    // backslash counted as an escape here, the answer would be "single".
    QTest::newRow("a backslash inside single quotes escapes nothing")
        << QByteArray("cp 'a\\' $1") << "unquoted";
    QTest::newRow("a backslash right before")
        << QByteArray("cp \\$1") << "unquoted, after an escape";
    // The template takes $1 as the token and leaves the first dollar in the script. A value that
    // begins with ( or { would then form the opener of an expansion with it, so the lexer has to
    // report the dollar.
    QTest::newRow("a dollar right before") << QByteArray("cp $$1") << "unquoted, after a dollar";
    QTest::newRow("a dollar right before in double quotes")
        << QByteArray("cp \"$$1") << "double, after a dollar";
    QTest::newRow("a dollar in single quotes is plain") << QByteArray("cp '$$1") << "single";

    QTest::newRow("command substitution") << QByteArray("cp $($1") << "$( > unquoted, first word";
    QTest::newRow("command substitution in double quotes")
        << QByteArray("cp \"$(cat $1") << "double > $( > unquoted";
    QTest::newRow("quotes inside a command substitution are its own")
        << QByteArray("cp \"$(cat '$1") << "double > $( > single";
    QTest::newRow("a quoted parenthesis does not close it")
        << QByteArray("cp $(cat \")\" $1") << "$( > unquoted";
    // The lexer has to know it is in a case item, or the pattern's parenthesis would end the
    // substitution and the answer would be "unquoted". The first word expected here is that of the
    // item's commands.
    QTest::newRow("a case pattern's parenthesis does not close it")
        << QByteArray("cp $(case x in x) $1") << "$( > unquoted, first word";
    QTest::newRow("a parenthesis in a comment does not close it")
        << QByteArray("cp $(cat # )\r\n$1") << "$( > unquoted, first word";
    QTest::newRow("after a command substitution") << QByteArray("cp $(cat) $1") << "unquoted";
    // The blank between the two parentheses decides: $(( opens arithmetic, while $( ( opens a
    // substitution with a subshell in it. The subshell starts a new command but adds no level to
    // the stack.
    QTest::newRow("a subshell in a command substitution is no arithmetic")
        << QByteArray("cp $( ($1") << "$( > unquoted, first word";

    QTest::newRow("backquotes") << QByteArray("cp `$1") << "` > unquoted, first word, backquotes";
    QTest::newRow("backquotes in double quotes")
        << QByteArray("cp \"`cat $1") << "double > ` > unquoted, backquotes in double quotes";
    // The inner backquote carries a backslash; a bare one would close the outer pair. Each level
    // then appears once in the stack and once in the list of backquotes.
    QTest::newRow("nested backquotes")
        << QByteArray("cp `cat \\`cat $1") << "` > ` > unquoted, backquotes, backquotes";
    QTest::newRow("double quotes in backquotes in double quotes")
        << QByteArray("cp \"`cat \\\"$1") << "double > ` > double, backquotes in double quotes";
    // The second backquote closes the substitution although a single quote was opened inside it.
    // The quote after it therefore belongs to the outer command and opens a string there, which is
    // where the token lands.
    QTest::newRow("a backquote ends its text even inside single quotes")
        << QByteArray("cp `cat '`'$1") << "single";
    // Backquotes remove one layer of backslashes before their text is read as a command. A single
    // backslash before the token is used up by that layer and is reported with the backquotes; of
    // the two in the next row one is left for the inner text, so the escape is reported there
    // instead.
    QTest::newRow("a backslash before the token inside backquotes")
        << QByteArray("cp `cat \\$1") << "` > unquoted, backquotes after an escape";
    QTest::newRow("two backslashes reach the inner text as one")
        << QByteArray("cp `cat \\\\$1") << "` > unquoted, after an escape, backquotes";
    QTest::newRow("backquotes in a command substitution")
        << QByteArray("cp $(cat `cat $1") << "$( > ` > unquoted, backquotes";

    QTest::newRow("parameter name") << QByteArray("cp ${$1") << "${name";
    QTest::newRow("parameter name after its first letters") << QByteArray("cp ${X$1") << "${name";
    QTest::newRow("parameter word") << QByteArray("cp ${X:-$1") << "${word";
    QTest::newRow("parameter word in double quotes")
        << QByteArray("cp \"${X-$1") << "double > ${word";
    QTest::newRow("parameter pattern") << QByteArray("cp ${X#$1") << "${pattern";
    QTest::newRow("longest prefix pattern") << QByteArray("cp ${X##$1") << "${pattern";
    QTest::newRow("suffix patterns") << QByteArray("cp ${X%a} ${X%%$1") << "${pattern";
    QTest::newRow("parameter pattern in double quotes")
        << QByteArray("cp \"${X#$1") << "double > ${pattern";
    // These two rows differ only in the operator. Within double quotes a single quote in the word
    // of :- is an ordinary character and adds no level, whereas in the pattern of # it opens a
    // real quoted string.
    QTest::newRow("a single quote in a double-quoted word is plain")
        << QByteArray("cp \"${X:-'$1") << "double > ${word";
    QTest::newRow("a single quote in a double-quoted pattern quotes")
        << QByteArray("cp \"${X#'$1") << "double > ${pattern > single";
    QTest::newRow("double quotes in a parameter word")
        << QByteArray("cp ${X:-\"$1") << "${word > double";
    QTest::newRow("a quoted brace does not close it") << QByteArray("cp ${X:-'}' $1") << "${word";
    QTest::newRow("after a parameter") << QByteArray("cp ${X:-a} $1") << "unquoted";
    // A hash right after the opening brace asks for the length of X. Read as a pattern operator it
    // would give a different state from the one wanted here, where the brace closes and the token
    // is outside.
    QTest::newRow("a length is no pattern") << QByteArray("cp ${#X} $1") << "unquoted";

    QTest::newRow("arithmetic") << QByteArray("cp $((1+$1") << "$((";
    QTest::newRow("arithmetic with parentheses") << QByteArray("cp $(((1)+($1") << "$((";
    QTest::newRow("after arithmetic") << QByteArray("cp $((1)) $1") << "unquoted";
    // Arithmetic ends at two adjacent closing parentheses. The first value stands between them, so
    // they do not form that pair, and the second token is still inside.
    QTest::newRow("a value between two parentheses is no end of arithmetic")
        << QByteArray("cp $((1)$1) $1") << "$((";

    QTest::newRow("here-document")
        << QByteArray("cat <<EOF\r\n$1") << "here-document, ends at EOF, line start";
    QTest::newRow("here-document inside a line")
        << QByteArray("cat <<EOF\r\nab $1") << "here-document, ends at EOF";
    QTest::newRow("here-document after part of the delimiter")
        << QByteArray("cat <<EOF\r\nEO$1") << "here-document, ends at EOF, matched 2";
    QTest::newRow("the body starts on the next line") << QByteArray("cat <<EOF $1") << "unquoted";
    QTest::newRow("quoted delimiter")
        << QByteArray("cat <<'EOF'\r\n$1") << "quoted here-document, ends at EOF, line start";
    QTest::newRow("a delimiter partly quoted")
        << QByteArray("cat <<\"E\"OF\r\n$1") << "quoted here-document, ends at EOF, line start";
    QTest::newRow("a delimiter with a backslash")
        << QByteArray("cat <<\\EOF\r\n$1") << "quoted here-document, ends at EOF, line start";
    // With <<- the leading tabs are dropped before a line is compared with the delimiter, so after
    // two tabs the value is still at the line's start and could be the delimiter.
    QTest::newRow("tabs stripped") << QByteArray("cat <<-EOF\r\n\t\t$1")
                                   << "here-document, ends at EOF without tabs, line start";
    QTest::newRow("after the body")
        << QByteArray("cat <<EOF\r\nx\r\nEOF\r\n$1") << "unquoted, first word";
    // The backslash joins x and EOF into one line, so that EOF does not end the body. The token is
    // at the start of the next line, still in the document.
    QTest::newRow("a continued line is no delimiter")
        << QByteArray("cat <<EOF\r\nx\\\r\nEOF\r\n$1") << "here-document, ends at EOF, line start";
    // The bodies follow in the order of their operators. The line A ends the first one at once,
    // with nothing in it, and the token then begins the second, whose delimiter was quoted.
    QTest::newRow("two on one line: the second body")
        << QByteArray("cat <<A; cat <<'B'\r\nA\r\n$1")
        << "quoted here-document, ends at B, line start";
    QTest::newRow("a line break inside a substitution does not start the body")
        << QByteArray("cat <<EOF $(cat\r\n) $1") << "unquoted";
    QTest::newRow("a here-document inside a command substitution")
        << QByteArray("x=$(cat <<EOF\r\n$1") << "$( > here-document, ends at EOF, line start";
    QTest::newRow("command substitution in a here-document")
        << QByteArray("cat <<EOF\r\n$(cat $1") << "here-document > $( > unquoted";
    // An unquoted here-document treats backslashes much as double quotes do, so backquotes in it
    // are reported as being in double quotes although no such quote is open.
    QTest::newRow("backquotes in a here-document")
        << QByteArray("cat <<EOF\r\n`cat $1")
        << "here-document > ` > unquoted, backquotes in double quotes";
    QTest::newRow("parameter word in a here-document")
        << QByteArray("cat <<EOF\r\n${X:-$1") << "here-document > ${word";
    QTest::newRow("no expansion in a quoted here-document")
        << QByteArray("cat <<'EOF'\r\n$(cat $1") << "quoted here-document, ends at EOF";
    QTest::newRow("the delimiter") << QByteArray("cat <<$1") << "delimiter";
    QTest::newRow("the delimiter after a blank") << QByteArray("cat << $1") << "delimiter";

    QTest::newRow("comment") << QByteArray("# $1") << "comment";
    QTest::newRow("comment after a command") << QByteArray("cp a # $1") << "comment";
    QTest::newRow("comment after a semicolon") << QByteArray("cp a;#$1") << "comment";
    QTest::newRow("a hash inside a word is none") << QByteArray("cp a#$1") << "unquoted";
    QTest::newRow("a hash after a quote is in the word") << QByteArray("cp \"a\"#$1") << "unquoted";
    // A hash starts a comment only at the beginning of a word. The value before it is part of the
    // word, whatever its bytes are, so the second token is an ordinary argument.
    QTest::newRow("a hash after a value is in the word") << QByteArray("cp $1#$1") << "unquoted";
    QTest::newRow("a quote in a comment opens nothing")
        << QByteArray("# don't\r\ncp $1") << "unquoted";
    QTest::newRow("a comment inside backquotes")
        << QByteArray("cp `cat # $1") << "` > comment, backquotes";

    QTest::newRow("case subject") << QByteArray("case $1") << "unquoted";
    QTest::newRow("case: where in stands") << QByteArray("case x $1") << "unquoted, first word";
    // esac may stand where a pattern starts, so the flag is set here. After a bar or an opening
    // parenthesis, as in the next two rows, only a pattern can follow and it is not.
    QTest::newRow("case: a pattern's start")
        << QByteArray("case x in $1") << "unquoted, first word";
    QTest::newRow("case: after a bar") << QByteArray("case x in a|$1") << "unquoted";
    QTest::newRow("case: after an opening parenthesis")
        << QByteArray("case x in ($1") << "unquoted";
    QTest::newRow("case: an item's commands")
        << QByteArray("case x in a) $1") << "unquoted, first word";
    QTest::newRow("case: the next pattern")
        << QByteArray("case x in a) cp;;\r\n$1") << "unquoted, first word";
    QTest::newRow("case: after esac") << QByteArray("case x in a) cp;; esac $1") << "unquoted";
    QTest::newRow("for: where in or do stands") << QByteArray("for x $1") << "unquoted, first word";
    QTest::newRow("for: its words") << QByteArray("for x in a $1") << "unquoted";
    QTest::newRow("for: after its words") << QByteArray("for x in a; $1") << "unquoted, first word";
}

void TestShellLexer::shContexts() {
    QFETCH(QByteArray, script);
    QFETCH(QString, context);
    QCOMPARE(ContextOfLastToken(script, PathStyle::Posix), context);
}

// The expected texts reuse the labels of the sh table, but the rules are those of cmd: a caret
// escapes, single quotes mean nothing, and a double quote does not outlive its line.
void TestShellLexer::cmdContexts_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("context");

    QTest::newRow("an argument") << QByteArray("copy $1") << "unquoted";
    QTest::newRow("the first word") << QByteArray("$1") << "unquoted, first word";
    QTest::newRow("after an @") << QByteArray("@$1") << "unquoted, first word";
    // A value of "em" would complete rem and turn the rest of the line into a comment, so the flag
    // stays set inside the word.
    QTest::newRow("inside a first word that could still be rem")
        << QByteArray("r$1") << "unquoted, first word";
    QTest::newRow("after &") << QByteArray("copy a & $1") << "unquoted, first word";
    QTest::newRow("double quotes") << QByteArray("copy \"$1") << "double";
    QTest::newRow("double quotes closed") << QByteArray("copy \"a\" $1") << "unquoted";
    QTest::newRow("a quote ends with its line") << QByteArray("copy \"a\r\ncopy $1") << "unquoted";
    QTest::newRow("single quotes are plain") << QByteArray("copy '$1") << "unquoted";
    QTest::newRow("a caret right before") << QByteArray("copy ^$1") << "unquoted, after an escape";
    QTest::newRow("a caret makes a quote plain") << QByteArray("copy ^\"$1") << "unquoted";
    QTest::newRow("a caret inside quotes is plain") << QByteArray("copy \"^\" $1") << "unquoted";
    // The caret takes the line break with it, so the token is one more argument of copy and not
    // the first word of a new command.
    QTest::newRow("a caret at a line's end continues it")
        << QByteArray("copy a ^\r\n$1") << "unquoted";
    QTest::newRow("rem") << QByteArray("rem $1") << "comment";
    QTest::newRow("rem in capitals, after @") << QByteArray("@REM $1") << "comment";
    QTest::newRow("a double colon") << QByteArray(":: $1") << "comment";
    QTest::newRow("a label") << QByteArray("  :label $1") << "comment";
    QTest::newRow("rem as an argument is none") << QByteArray("copy rem $1") << "unquoted";
    QTest::newRow("after a rem line") << QByteArray("rem a\r\n$1") << "unquoted, first word";
    QTest::newRow("set's value") << QByteArray("set A=$1") << "set value";
    QTest::newRow("set's name") << QByteArray("set $1") << "set name";
    // The quote comes before the name, and being inside it decides the context: the answer is
    // "double", not "set value" as in the row without quotes.
    QTest::newRow("set in quotes") << QByteArray("set \"A=$1") << "double";
    QTest::newRow("a set value ends at &") << QByteArray("set A=x & copy $1") << "unquoted";
    // echo prints its quotes: its text is escaped by carets.
    QTest::newRow("echo's text") << QByteArray("@echo a $1") << "echo text";
    QTest::newRow("echo's text in quotes") << QByteArray("echo \"$1") << "double";
    QTest::newRow("echo's text ends at &") << QByteArray("echo a & copy $1") << "unquoted";
    // The closing parenthesis ends echo's text only because a block is open around it. Otherwise
    // everything after echo, the token included, would still be text to print.
    QTest::newRow("echo's text ends with its block")
        << QByteArray("if x (echo a) else copy $1") << "unquoted";
    QTest::newRow("echo as an argument is none") << QByteArray("copy echo $1") << "unquoted";
    QTest::newRow("delayed expansion after setlocal")
        << QByteArray("setlocal EnableDelayedExpansion\r\ncopy $1")
        << "unquoted, delayed expansion";
    // A value there could still add a word to setlocal's line.
    QTest::newRow("not on the setlocal line itself")
        << QByteArray("setlocal enabledelayedexpansion & copy $1") << "unquoted, first word";
    QTest::newRow("endlocal ends it")
        << QByteArray("setlocal EnableDelayedExpansion\r\nendlocal\r\ncopy $1") << "unquoted";
    QTest::newRow("a for body") << QByteArray("for %%i in (*.txt) do copy $1")
                                << "for body > unquoted, loop i";
    // The parenthesis after in holds the loop's set and opens no block, and the loop variable is
    // not listed yet because the body has not begun.
    QTest::newRow("a for's set") << QByteArray("for %%i in ($1") << "unquoted";
    QTest::newRow("a for's header") << QByteArray("for /f %%$1") << "for header";
    QTest::newRow("a for body in a block")
        << QByteArray("for %%f in (x) do (\r\ncopy $1") << "block > for body > unquoted, loop f";
    // Both loops are still running at the token, so both variables are listed in the order of
    // their loops, while the stack names the for body once.
    QTest::newRow("a for inside a for's line body, with a block")
        << QByteArray("for %%a in (x) do for %%b in (y) do (\r\ncopy $1")
        << "block > for body > unquoted, loop ab";
    QTest::newRow("after a for's block")
        << QByteArray("for %%f in (x) do (\r\n)\r\ncopy $1") << "unquoted";
    // Without a block the body ends with its line, and the loop variable goes with it. The row
    // before shows the same for a body in parentheses, which ends at the closing one.
    QTest::newRow("after a for's line")
        << QByteArray("for %%f in (x) do copy a\r\ncopy $1") << "unquoted";
    QTest::newRow("a block") << QByteArray("if exist x (\r\ncopy $1") << "block > unquoted";
    QTest::newRow("after a block") << QByteArray("if exist x (copy a)\r\ncopy $1") << "unquoted";
}

void TestShellLexer::cmdContexts() {
    QFETCH(QByteArray, script);
    QFETCH(QString, context);
    QCOMPARE(ContextOfLastToken(script, PathStyle::Dos), context);
}

void TestShellLexer::openAtEnd_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("open"); // empty for nothing open

    const auto sh = PathStyle::Posix;
    QTest::newRow("sh: everything closed")
        << sh << QByteArray("cp 'a' \"b\" $(c) `d` ${e} $((1))\n# it's\n") << QString();
    // Lines are counted from 1 and the number is that of the opening, not of the end: the quote
    // stands on the second line although the script goes on to a further line break.
    QTest::newRow("sh: a single quote")
        << sh << QByteArray("cp a\ncp 'b\n") << "a single quote opened on line 2 is never closed";
    QTest::newRow("sh: a double quote")
        << sh << QByteArray("cp \"it's\n") << "a double quote opened on line 1 is never closed";
    // Three constructs are open: the double quotes, the substitution and the single quote. The
    // parenthesis and the double quote at the end are plain text within the single quotes and
    // close nothing, so the innermost is the one to report.
    QTest::newRow("sh: the innermost is named")
        << sh << QByteArray("cp \"$(cat 'x)\"\n")
        << "a single quote opened on line 1 is never closed";
    QTest::newRow("sh: a command substitution")
        << sh << QByteArray("cp $(cat\n") << "a \"$(\" opened on line 1 is never closed";
    QTest::newRow("sh: backquotes")
        << sh << QByteArray("cp `cat\n") << "a backquote opened on line 1 is never closed";
    QTest::newRow("sh: a parameter")
        << sh << QByteArray("cp ${X:-a\n") << "a \"${\" opened on line 1 is never closed";
    QTest::newRow("sh: arithmetic")
        << sh << QByteArray("cp $((1+2)\n") << "a \"$((\" opened on line 1 is never closed";
    QTest::newRow("sh: a here-document never ends")
        << sh << QByteArray("cat <<EOF\nbody\n")
        << "the here-document \"EOF\" opened on line 1 never ends";
    // There is no line break after the operator, so the body never began. That gets a text of its
    // own, unlike the row before, where a body began and its delimiter did not come.
    QTest::newRow("sh: a here-document without its body")
        << sh << QByteArray("cat <<EOF")
        << "the here-document \"EOF\" opened on line 1 has no body";
    // The end of the script completes the delimiter line just as a line break would; otherwise a
    // script saved without a final line break would be reported as open.
    QTest::newRow("sh: a delimiter line without a line break ends it")
        << sh << QByteArray("cat <<EOF\nbody\nEOF") << QString();
    QTest::newRow("sh: an apostrophe in a here-document opens nothing")
        << sh << QByteArray("cat <<EOF\ndon't\nEOF\ncp a\n") << QString();
    const auto cmd = PathStyle::Dos;
    QTest::newRow("cmd: a quote ends with its line")
        << cmd << QByteArray("echo \"a\r\n") << QString();
    QTest::newRow("cmd: a quote on the last line")
        << cmd << QByteArray("echo \"a") << "a double quote opened on line 1 is never closed";
    QTest::newRow("cmd: a block") << cmd << QByteArray("echo a\r\nif x (\r\necho b\r\n")
                                  << "a \"(\" opened on line 2 is never closed";
}

void TestShellLexer::openAtEnd() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QString, open);
    zembrot::ShellLexer lexer(style);
    lexer.feedScript(View(script));
    // An empty result means that nothing is open and becomes an empty string, which is what the
    // rows for complete scripts hold.
    const std::optional<zembrot::OpenConstruct> found = lexer.openAtEnd();
    QCOMPARE(found ? QString::fromStdString(zembrot::OpenConstructText(*found)) : QString(), open);
}

// 32K of nested quoting of each kind: the lexer reaches the end without
// recursion and names what is still open.
void TestShellLexer::deepNesting_data() {
    // The repeat counts are about 32768 divided by the length of the piece: 10922 times three
    // bytes is 32766, 6553 times five is 32765 and 3276 times ten is 32760. A changed piece needs
    // a new count to keep the size.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("open");

    // What is open after the repeats can depend on their number. The alternating quotes return to
    // nothing open after six bytes; 32768 bytes are 5461 such rounds and two bytes more, and those
    // two leave a single quote open.
    const auto repeated = [](const char* piece, int times) {
        QByteArray text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    QTest::newRow("command substitutions in double quotes")
        << repeated("\"$(", 10922) << "a \"$(\" opened on line 1 is never closed";
    QTest::newRow("parameter words")
        << repeated("${X:-", 6553) << "a \"${\" opened on line 1 is never closed";
    QTest::newRow("subshells and arithmetic")
        << repeated("( $((", 6553) << "a \"$((\" opened on line 1 is never closed";
    QTest::newRow("here-documents in command substitutions")
        << repeated("$(cat <<E\n", 3276)
        << "the here-document \"E\" opened on line 3276 never ends";
    QTest::newRow("command substitutions in double quotes in backquotes")
        << "`" + repeated("\"$(", 10922) << "a \"$(\" opened on line 1 is never closed";
    // '"'"'" ... closes every six bytes.
    QTest::newRow("alternating quotes")
        << repeated("'\"", 16384) << "a single quote opened on line 1 is never closed";
    // Each level of backquotes needs twice the backslashes of the one
    // around it: fifteen levels fill 32K.
    QByteArray backquotes;
    // Level n puts 2^n - 1 backslashes before its backquote: 0, 1, 3, 7 and so on up to 16383.
    // Over the fifteen levels that is 32752 backslashes, and with three more bytes for each level
    // 32797 in all.
    for (int level = 0; level < 15; ++level)
        backquotes += repeated("\\", (1 << level) - 1) + "`x ";
    QTest::newRow("backquotes fifteen deep")
        << backquotes << "a backquote opened on line 1 is never closed";
}

void TestShellLexer::deepNesting() {
    QFETCH(QByteArray, script);
    QFETCH(QString, open);
    zembrot::ShellLexer lexer(PathStyle::Posix);
    lexer.feedScript(View(script));
    (void)lexer.slot();
    // The value goes in at the deepest level, right after the slot was asked for there. It closes
    // nothing, so the construct expected below is the one the script itself left open.
    lexer.feedValue();
    const std::optional<zembrot::OpenConstruct> found = lexer.openAtEnd();
    QCOMPARE(found ? QString::fromStdString(zembrot::OpenConstructText(*found)) : QString(), open);
}

void TestShellLexer::words_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script");    // each "$1" a value
    QTest::addColumn<QByteArrayList>("words"); // a value as "@"

    const auto sh = PathStyle::Posix;
    QTest::newRow("sh: blanks and operators end words")
        << sh << QByteArray("cp a  b;mv\tc&&d") << QByteArrayList{"cp", "a", "b", "mv", "c", "d"};
    QTest::newRow("sh: quotes and values are part of their word")
        << sh << QByteArray("cp \"$1\" x'y z'$1") << QByteArrayList{"cp", "\"@\"", "x'y z'@"};
    QTest::newRow("sh: a value alone is a word")
        << sh << QByteArray("$1 $1") << QByteArrayList{"@", "@"};
    // Blanks and quotes inside the substitution do not split the outer word, and the words of the
    // inner command are not listed on their own. A subshell, two rows further down, is different:
    // its words are listed.
    QTest::newRow("sh: a substitution belongs to the word it stands in")
        << sh << QByteArray("cp \"$(basename \"$1\")\".bak d")
        << QByteArrayList{"cp", "\"$(basename \"@\")\".bak", "d"};
    QTest::newRow("sh: backquotes too")
        << sh << QByteArray("cp x`date`$1 y") << QByteArrayList{"cp", "x`date`@", "y"};
    QTest::newRow("sh: a subshell's words")
        << sh << QByteArray("(cd $1 && mv a b)") << QByteArrayList{"cd", "@", "mv", "a", "b"};
    QTest::newRow("sh: a redirection's file is a word")
        << sh << QByteArray("cat <a >$1.out") << QByteArrayList{"cat", "a", "@.out"};
    QTest::newRow("sh: a comment holds none")
        << sh << QByteArray("echo a # b $1\nc") << QByteArrayList{"echo", "a", "c"};
    QTest::newRow("sh: nor does a here-document's body")
        << sh << QByteArray("cat <<E\nx $1\nE\necho z") << QByteArrayList{"cat", "echo", "z"};

    const auto cmd = PathStyle::Dos;
    QTest::newRow("cmd: blanks, commas and semicolons end words")
        << cmd << QByteArray("copy a,b;\"c d\" $1")
        << QByteArrayList{"copy", "a", "b", "\"c d\"", "@"};
    QTest::newRow("cmd: a rem line holds none after rem")
        << cmd << QByteArray("rem a $1\ncopy x") << QByteArrayList{"rem", "copy", "x"};
    // The name before the equals sign is a word of its own; the value after it is left out up to
    // the end of the line.
    QTest::newRow("cmd: nor does a set's value")
        << cmd << QByteArray("set A=b $1\necho d") << QByteArrayList{"set", "A", "echo", "d"};
}

// The words of the script's commands, as the clash check takes them.
void TestShellLexer::words() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QByteArrayList, words);

    zembrot::ShellLexer lexer(style);
    QByteArray fed; // a value as one "@", as the lexer counts it
    // The template is not used here, so the tokens are found by hand. Splitting cp $1 $(x) at the
    // dollars gives "cp ", "1 " and "(x)": a later piece that starts with 1 was a token, and any
    // other gets its dollar back.
    const QByteArrayList pieces = script.split('$');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QByteArray piece = pieces[i];
        if (i > 0 && piece.startsWith('1')) {
            // The value is fed before the rest of its piece, in script order, and the copy grows
            // in step with the lexer. If the two got out of step, the positions read below would
            // cut out the wrong bytes.
            lexer.feedValue();
            fed += '@';
            piece.remove(0, 1);
        } else if (i > 0) {
            piece.prepend('$');
        }
        lexer.feedScript(Std(piece));
        fed += piece;
    }
    QByteArrayList found;
    // The positions count a value as one byte and the end is exclusive. For cp "$1" the copy is cp
    // "@", and the second word runs from 3 to 6, which gives the three bytes "@" with their
    // quotes.
    for (const zembrot::ScriptWord& word : lexer.words())
        found << fed.mid(qsizetype(word.begin), qsizetype(word.end - word.begin));
    QCOMPARE(found, words);
}

// This main creates a QCoreApplication, so the test runs without a display. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestShellLexer)
#include "tst_shelllexer.moc"
