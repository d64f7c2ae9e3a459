// SPDX-License-Identifier: MIT
#include "engine/BatchPreview.h"
#include "engine/BatchWriter.h"
#include "engine/NamesInMemory.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using zembrot::PathStyle;

// Qt Test keeps each data cell in a QVariant, so the enum has to be known to the meta-type system
// before a column of PathStyle is added or fetched. The macro only works at global scope, which is
// why it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

using Names = std::vector<std::string>;

// The function returned keeps a reference to the list and hands out views into its strings, so the
// list must outlive it and must not change while it is in use.
zembrot::NameAt NamesAt(const Names& names) {
    return [&names](std::size_t i) { return std::string_view(names[i]); };
}

// Limits and expansion left out fall back to the library's defaults. The compiled script is local
// and gone on return, so callers work only with the preview's own text, marks, problems and
// totals.
zembrot::BatchPreview Preview(const QByteArray& script, const Names& names, PathStyle style,
                              const zembrot::PreviewLimits& limits = {},
                              const zembrot::ExpansionOptions& expansion = {}) {
    const zembrot::ScriptTemplate compiled(Std(script), style, expansion);
    return zembrot::PreviewBatch(compiled, names.size(), NamesAt(names), limits);
}

// What a run writes for these names, read back from its batch file.
QByteArray RunOutput(const QByteArray& script, const Names& names, PathStyle style,
                     const zembrot::ExpansionOptions& expansion) {
    // The folder and its batch are deleted when this object goes out of scope, so the bytes have
    // to be read back before the return. Each call gets a fresh folder, so no run replaces an
    // earlier batch.
    QTemporaryDir dir;
    const std::string path = dir.filePath("run.bat").toStdString();
    zembrot::WriteBatchFile(path, Std(script), names.size(), zembrot::NamesInMemory(names), style,
                            expansion);
    return readAll(path);
}

// The check's summary lines as the preview's warning line shows them.
QByteArray Summary(const zembrot::NameTotals& totals) {
    QByteArray text = Bytes(zembrot::ProblemSummary(totals));
    if (const std::string open = zembrot::OpenSummary(totals); !open.empty())
        text += (text.isEmpty() ? "" : "\n") + Bytes(open);
    return text;
}

// The names become UTF-8 bytes here, so a name that is not valid UTF-8 cannot be put in a row of
// these tables.
Names BytesOf(const QStringList& names) {
    Names bytes;
    for (const QString& name : names)
        bytes.push_back(name.toStdString());
    return bytes;
}

// Equal names make every total a plain multiple of the count, which lets the expected numbers be
// worked out by hand.
Names Repeated(const std::string& name, std::size_t count) {
    return Names(count, name);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a twin ending in _data is run
// once per row of that twin's table, and QFETCH finds a cell by the column's name and type, so
// both must match exactly.
class TestBatchPreview final : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsTheRun_data();
    void sameBytesAsTheRun();
    void valuesAreMarked();
    void largeListsShowTheirStart_data();
    void largeListsShowTheirStart();
    void warnings_data();
    void warnings();
    void problemsInTheShownLines();
};

// The rows carry no expected bytes, because the test compares the preview with a real run. A row
// is useful when its names or script could make the two part ways, not for what its output says.
void TestBatchPreview::sameBytesAsTheRun_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("names");

    // A value that itself looks like tokens, a file right under the root, a name that starts with
    // a dot and one with a line break inside.
    const QStringList posix = {"/home/ann/beach day.jpeg", "/a$1b/$0.$5", "/x", "/.bashrc",
                               "/two\nlines.txt"};
    // A plain path, a drive without a backslash, a folder with a dollar sign beside several dots,
    // and a bare root with no file name.
    const QStringList dos = {"C:\\DOS\\EDIT.COM", "C:AUTOEXEC.BAT", "D:\\A$2\\B.C.D", "C:\\"};
    QTest::newRow("POSIX, CR LF script")
        << PathStyle::Posix << QByteArray("cp \"$1\" \"$3/$4.bak\"\r\necho $5 $0\r\n") << posix;
    // The batch ends the script's last line with an LF of its own; otherwise the next file's
    // "echo" would be glued to the end of this file's "mv".
    QTest::newRow("POSIX, last line without its break")
        << PathStyle::Posix << QByteArray("echo $4\r\nmv $1 $3/$4.$5") << posix;
    QTest::newRow("POSIX, a lone LF of the script ends a line too")
        << PathStyle::Posix << QByteArray("echo $1\nrm $1\r\n") << posix;
    // In POSIX style $2 gives nothing, and so does $3 for a file right under the root such as
    // "/x". The blank second line of the script must still write its line break.
    QTest::newRow("POSIX, empty values and $$20")
        << PathStyle::Posix << QByteArray("[$2][$$20][$3]\r\n\r\n") << posix;
    QTest::newRow("DOS, CR LF script")
        << PathStyle::Dos << QByteArray("copy \"$1\" \"$2:$3\\$4.$5\"\r\ncd $3\r\n") << dos;
    QTest::newRow("DOS, names with $") << PathStyle::Dos << QByteArray("$1|$2|$3|$4|$5|$0") << dos;
    // The value tokens stand unquoted, inside double quotes, in a comment and in a here-document's
    // body, as names are escaped differently depending on where they stand.
    QTest::newRow("POSIX, more tokens and names to escape")
        << PathStyle::Posix << QByteArray("mv $6 \"$7\".$5 # $8\r\ncat <<E\r\n$1\r\nE\r\n")
        << posix;
}

// The preview is the batch exactly as a run writes it, and its totals are
// those of the run's file.
void TestBatchPreview::sameBytesAsTheRun() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QStringList, names);

    const Names bytes = BytesOf(names);
    // The first flag is the quoting of names: on, off, then on again with the second flag set too.
    // The run and the preview get the same pair, so they may differ from one pass to the next but
    // not from each other.
    for (const zembrot::ExpansionOptions expansion :
         {zembrot::ExpansionOptions{true, false}, zembrot::ExpansionOptions{false, false},
          zembrot::ExpansionOptions{true, true}}) {
        const QByteArray written = RunOutput(script, bytes, style, expansion);
        // The empty braces mean the default limits. The lists here are short enough to fit within
        // them, and the comparisons below rely on nothing being cut.
        const zembrot::BatchPreview preview = Preview(script, bytes, style, {}, expansion);
        QCOMPARE(Bytes(preview.text), written);
        QCOMPARE(preview.shownFiles, bytes.size());
        QCOMPARE(preview.files, bytes.size());
        QCOMPARE(preview.bytes, std::size_t(written.size()));
        // Every LF counts, also one that came in with a name: "echo $1" over the raw name
        // "/two\nlines.txt" makes two lines.
        QCOMPARE(preview.lines, std::size_t(written.count('\n')));
        QCOMPARE(zembrot::MoreFilesText(preview), std::string());
    }
}

void TestBatchPreview::valuesAreMarked() {
    const Names names = {"/home/ann/a b.txt"};
    const zembrot::BatchPreview preview =
        Preview("cp \"$1\" \"$3/$4.bak\" # $0", names, PathStyle::Posix);
    std::vector<std::pair<std::string, std::string>> marked;
    // begin and length are byte positions in the preview's text. Cutting the text at each mark
    // must give back the value that stands there, so a mark off by one byte fails.
    for (const zembrot::PreviewValue& value : preview.values) {
        marked.emplace_back(std::string(zembrot::TokenOf(value.source)),
                            preview.text.substr(value.begin, value.length));
    }
    // The marks follow the order of the text, not the token numbers. The script's own parts, such
    // as ".bak" and " # ", get none.
    QCOMPARE(marked, (std::vector<std::pair<std::string, std::string>>{
                         {"$1", "/home/ann/a b.txt"},
                         {"$3", "/home/ann"},
                         {"$4", "a b"},
                         {"$0", "Zembrot Version 1.00 BETA"}}));
}

// Each row gives the size of the list, the three limits, how many files are then shown, and the
// line that tells of the rest, which is empty when nothing is left over.
void TestBatchPreview::largeListsShowTheirStart_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QByteArray>("more");

    // Far more than the shown text reaches in these rows, so that passing it takes the byte limit
    // out of play and another limit decides.
    const int mebibyte = 1 << 20;
    // Each name makes two lines of 14 bytes in all ("echo /a/b.c\nb\n").
    QTest::newRow("all fit") << 3 << 500 << 200 << mebibyte << 3 << QByteArray();
    // 500 files make 1000 lines and 7000 bytes, both well under their limits, so the file count is
    // what stops the text.
    QTest::newRow("the file limit") << 1000 << 500 << 5000 << mebibyte << 500
                                    << QByteArray("\xe2\x80\xa6 and 500 more files (2000 lines, "
                                                  "14000 bytes in all)");
    // Four files make 8 lines, still under 9, so a fifth is added and the text ends with 10. The
    // limit decides whether another file is begun; it does not cut one in the middle.
    QTest::newRow("the line limit: what fills the view")
        << 1000 << 500 << 9 << mebibyte << 5
        << QByteArray("\xe2\x80\xa6 and 995 more files (2000 lines, 14000 bytes in all)");
    // Seven files make 98 bytes, under 100, so the eighth is still added and brings the text to
    // 112.
    QTest::newRow("the byte limit: long lines")
        << 1000 << 500 << 5000 << 100 << 8
        << QByteArray("\xe2\x80\xa6 and 992 more files (2000 lines, 14000 bytes in all)");
    // The wording turns singular for one file. The figures in brackets are for the whole list, 2
    // names of 2 lines and 14 bytes each, not for the file left out.
    QTest::newRow("one more file") << 2 << 1 << 200 << mebibyte << 1
                                   << QByteArray("\xe2\x80\xa6 and 1 more file (4 lines, 28 bytes "
                                                 "in all)");
    // 30 files make exactly 60 lines, and reaching the limit is enough to stop. The totals still
    // cover the whole million: 2 lines and 14 bytes for each name.
    QTest::newRow("a million names, counted on several threads")
        << 1000000 << 500 << 60 << mebibyte << 30
        << QByteArray("\xe2\x80\xa6 and 999970 more files (2000000 lines, 14000000 bytes in all)");
}

void TestBatchPreview::largeListsShowTheirStart() {
    QFETCH(int, count);
    QFETCH(int, maxFiles);
    QFETCH(int, maxLines);
    QFETCH(int, maxBytes);
    QFETCH(int, shown);
    QFETCH(QByteArray, more);

    const Names names = Repeated("/a/b.c", std::size_t(count));
    // The braces fill the limits in the order files, lines, bytes. The casts are needed because a
    // braced list refuses to narrow an int to an unsigned size.
    const zembrot::BatchPreview preview =
        Preview("echo $1\r\n$4", names, PathStyle::Posix,
                {std::size_t(maxFiles), std::size_t(maxLines), std::size_t(maxBytes)});
    QCOMPARE(preview.shownFiles, std::size_t(shown));
    // An exact multiple of 14 shows that the text holds whole files only.
    QCOMPARE(preview.text.size(), std::size_t(shown) * 14);
    QCOMPARE(Bytes(zembrot::MoreFilesText(preview)), more);
}

// The line named in a warning is a line of the batch, not of the script, so it grows with each
// earlier name and with line breaks inside names. An empty warning means that the names and script
// raise nothing.
void TestBatchPreview::warnings_data() {
    QTest::addColumn<bool>("quoteNames");
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("warning");

    const auto sh = PathStyle::Posix;
    QTest::newRow("raw: a quoted script over plain names says nothing")
        << false << sh << QByteArray("convert \"$1\" 'out/$4.jpg'") << QStringList{"/p/beach.png"}
        << QByteArray();
    // The text of $0 holds blanks and stands unquoted, yet it is the same for every file and does
    // not come from the list, so it is not counted.
    QTest::newRow("raw: the version text unquoted is no name")
        << false << sh << QByteArray("echo $0 $1") << QStringList{"/p/a.png"} << QByteArray();
    QTest::newRow("raw: one name with a blank, unquoted")
        << false << sh << QByteArray("convert $1 out/$4.jpg")
        << QStringList{"/p/beach.png", "/p/beach day 09.png", "/p/sea.png"}
        << QByteArray("1 name would not reach its command as one word: line 2, \"$1\" unquoted, "
                      "\"/p/beach day 09.png\" holds a blank");
    QTest::newRow("raw: several names; the first is shown")
        << false << sh << QByteArray("echo start\r\nconvert \"$1\" out/$4.jpg")
        << QStringList{"/p/beach.png", "/p/beach day 09.png", "/p/it's mine 11.png"}
        << QByteArray("2 names would not reach their command as one word: line 4, \"$4\" "
                      "unquoted, \"beach day 09\" holds a blank");
    QTest::newRow("raw: lines counted at every LF of the script, a lone one too")
        << false << sh << QByteArray("echo $4\nrm \"$1\"\r\n")
        << QStringList{"/p/a.png", "/p/b c.png"}
        << QByteArray("1 name would not reach its command as one word: line 3, \"$4\" unquoted, "
                      "\"b c\" holds a blank");
    QTest::newRow("raw: a single quote ends single quotes")
        << false << sh << QByteArray("cp '$1' /backup") << QStringList{"/p/it's mine 11.png"}
        << QByteArray("1 name would not reach its command as one word: line 1, \"$1\" in single "
                      "quotes, \"/p/it's mine 11.png\" holds a single quote");
    QTest::newRow("raw: a line break inside double quotes stays in the word")
        << false << sh << QByteArray("cat \"$1\"") << QStringList{"/p/two\nlines"} << QByteArray();
    QTest::newRow("raw: a line break unquoted, after a name that holds one")
        << false << sh << QByteArray("cat \"$1\"\r\nrm $1")
        << QStringList{"/p/two\nlines", "/p/also\nthis"}
        << QByteArray("2 names would not reach their command as one word: line 3, \"$1\" "
                      "unquoted, \"/p/two\\nlines\" holds a line break");
    QTest::newRow("raw: a comment's line break runs the rest")
        << false << sh << QByteArray("# $4") << QStringList{"/p/x\nrm -rf y"}
        << QByteArray("1 name would not reach its command as one word: line 1, \"$4\" in a "
                      "comment, \"x\\nrm -rf y\" holds a line break");
    QTest::newRow("raw cmd: a percent sign inside double quotes")
        << false << PathStyle::Dos << QByteArray("copy \"$1\" D:\\") << QStringList{"C:\\100%.TXT"}
        << QByteArray("1 name would not reach its command as one word: line 1, \"$1\" in double "
                      "quotes, \"C:\\100%.TXT\" holds a percent sign");

    // With names quoted, only what escaping cannot mend.
    QTest::newRow("quoted: escaping mends a blank, a quote and a dollar sign")
        << true << sh << QByteArray("convert $1 out/$4.jpg\r\nrm '$1' \"$1\"")
        << QStringList{"/p/beach day 09.png", "/p/it's $5.png"} << QByteArray();
    QTest::newRow("quoted: a line break in a comment cannot be hidden")
        << true << sh << QByteArray("echo \"$1\" # $4") << QStringList{"/p/a.png", "/p/x\nrm -rf y"}
        << QByteArray("1 name would not reach its command as one word: line 3, \"$4\" in a "
                      "comment, \"x\\nrm -rf y\" holds a line break");
    // $4 drops the extension, so "/p/EOF.txt" gives the line "EOF", the very word that ends the
    // body.
    QTest::newRow("quoted: a name that could end its here-document")
        << true << sh << QByteArray("cat <<EOF\r\n$4\r\nEOF\r\n") << QStringList{"/p/EOF.txt"}
        << QByteArray("1 name would not reach its command as one word: line 2, \"$4\" in a "
                      "here-document, \"EOF\" could make the line \"EOF\" that ends the "
                      "here-document");
    // The open quote belongs to the script, so it is told once with the line where it first opens,
    // however many names follow.
    QTest::newRow("quoted: a quote left open is said once")
        << true << sh << QByteArray("echo $1\r\necho \"$4") << QStringList{"/p/a.png", "/p/b.png"}
        << QByteArray("a double quote opened on line 2 is never closed");
    QTest::newRow("raw: a quote left open is said beside the names")
        << false << sh << QByteArray("echo $1\r\necho '$4") << QStringList{"/p/a b.png"}
        << QByteArray("1 name would not reach its command as one word: line 1, \"$1\" unquoted, "
                      "\"/p/a b.png\" holds a blank\na single quote opened on line 2 is never "
                      "closed");
    QTest::newRow("quoted cmd: a double quote cannot be written inside quotes")
        << true << PathStyle::Dos << QByteArray("copy \"$1\" D:\\") << QStringList{"C:\\A\"B.TXT"}
        << QByteArray("1 name would not reach its command as one word: line 1, \"$1\" in double "
                      "quotes, \"C:\\A\"B.TXT\" holds a double quote");
    // A program's C runtime reads '""' as a quote mark.
    QTest::newRow("quoted cmd: a blank between the script's closing quote and a name's")
        << true << PathStyle::Dos << QByteArray("copy \"$3\"$4.$5 D:\\")
        << QStringList{"C:\\A\\ B.TXT"}
        << QByteArray("1 name would not reach its command as one word: line 1, \"$4\" unquoted, "
                      "\" B\" starts with a byte that cannot stand right after the script's "
                      "closing quote");
    // A program's C runtime reads "\\\"" as a quote mark.
    QTest::newRow("quoted cmd: a folder's final backslash before a name that gets quotes")
        << true << PathStyle::Dos << QByteArray("copy $2:$3\\$4.$5 D:\\")
        << QStringList{"C:\\A\\\\B C.TXT"}
        << QByteArray("1 name would not reach its command as one word: line 1, \"$3\" unquoted, "
                      "\"\\A\\\" ends in a backslash, which would escape the quote of the name "
                      "after it");
}

void TestBatchPreview::warnings() {
    QFETCH(bool, quoteNames);
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, script);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, warning);

    const Names bytes = BytesOf(names);
    // The whole list is counted, also past what the preview shows.
    for (const zembrot::PreviewLimits& limits :
         {zembrot::PreviewLimits{}, zembrot::PreviewLimits{1, 1}}) {
        // The second limits stop the text after the first name, yet the same warning is expected,
        // so both the count and the line number must come from the whole list.
        QCOMPARE(Summary(Preview(script, bytes, style, limits, {quoteNames, false})), warning);
    }
}

// The lines of the preview that hold a problem, each with its reason.
void TestBatchPreview::problemsInTheShownLines() {
    const Names names = {"/p/a.png", "/p/b c.png", "/p/d$e.png"};
    // Each name makes two lines: 1 and 2 for "a.png", 3 and 4 for "b c.png", 5 and 6 for
    // "d$e.png".
    const zembrot::BatchPreview preview = Preview("echo \"$1\"\r\nconvert $1 \"$3/$4.jpg\"", names,
                                                  PathStyle::Posix, {}, {false, false});
    std::vector<std::pair<std::size_t, std::string>> lines;
    for (const zembrot::ValueProblem& problem : preview.problems)
        lines.emplace_back(problem.line, zembrot::ProblemText(problem));
    QCOMPARE(lines, (std::vector<std::pair<std::size_t, std::string>>{
                        {4, "\"$1\" unquoted, \"/p/b c.png\" holds a blank"},
                        {5, "\"$1\" in double quotes, \"/p/d$e.png\" holds a dollar sign"},
                        {6, "\"$1\" unquoted, \"/p/d$e.png\" holds a dollar sign"},
                        {6, "\"$4\" in double quotes, \"d$e\" holds a dollar sign"}}));
}

// The main function made here needs no display. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBatchPreview)
#include "tst_batchpreview.moc"
