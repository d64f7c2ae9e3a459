// SPDX-License-Identifier: MIT
#include "engine/BatchPreview.h"
#include "engine/BatchWriter.h"
#include "engine/ClashCheck.h"
#include "engine/NamesInMemory.h"
#include "engine/RunCheck.h"
#include "tests/support/TestBytes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <string>
#include <vector>

using zembrot::PathStyle;

// Lets QTest carry a PathStyle in a QVariant, which addColumn and QFETCH rely on. The macro has to
// stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

using Names = std::vector<std::string>;

// Gives the names as UTF-8 std::string bytes, the form in which the checks take them.
Names BytesOf(const QStringList& names) {
    Names bytes;
    for (const QString& name : names)
        bytes.push_back(name.toStdString());
    return bytes;
}

// Runs the search to its end and hands back a plain report. An empty report stands in when
// FindClashes returns no value, so a test of a stopped search has to call FindClashes itself, as
// cancelled() does.
zembrot::ClashReport Clashes(const zembrot::ScriptTemplate& script, const Names& names,
                             std::size_t markFiles = 0) {
    // False here means that nobody asks the search to stop; cancelled() passes true in the same
    // place.
    const std::atomic<bool> goOn{false};
    const std::optional<zembrot::ClashReport> report =
        zembrot::FindClashes(script, names.size(), zembrot::NamesInMemory(names), markFiles, goOn);
    return report.value_or(zembrot::ClashReport{});
}

} // namespace

// Checks which output names of a script template would be made from more than one input file.
// Table rows give a script, its input names and the exact messages expected; the other tests cover
// the summary text, 200,000 names, the marks in a preview and a stopped search.
class TestClashCheck final : public QObject {
    Q_OBJECT

private slots:
    void clashes_data();
    void clashes();
    void summary();
    void manyNames_data();
    void manyNames();
    void marksOfTheShownLines();
    void cancelled();
};

void TestClashCheck::clashes_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<bool>("moreTokens");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("clashes");

    const auto sh = PathStyle::Posix;
    const QStringList trips{"/p/trip.2023.png", "/p/trip.2024.png"};
    // $4 ends at the first dot and $5 starts after the last one, so trip.2023.png and
    // trip.2024.png both become trip.png and the year is lost.
    QTest::newRow("two years of a trip copied to one name")
        << sh << false << QByteArray("cp \"$1\" \"/backup/$4.$5\"") << trips
        << QStringList{"2 files would give the same name: line 1, \"/backup/trip.png\" from "
                       "\"/p/trip.2023.png\" and \"/p/trip.2024.png\""};
    // Both files in /a give /a/done, yet nothing is reported: a word built from the folder alone
    // is expected to repeat.
    QTest::newRow("a folder of its own for each is no clash")
        << sh << false << QByteArray("mkdir -p \"$3/done\"")
        << QStringList{"/a/x.png", "/a/y.png", "/b/x.png"} << QStringList{};
    // The first and third entries both give /backup/a.png, but a clash needs two different input
    // names.
    QTest::newRow("a name listed twice is the same file")
        << sh << false << QByteArray("cp \"$1\" \"/backup/$4.$5\"")
        << QStringList{"/p/a.png", "/p/b.png", "/p/a.png"} << QStringList{};
    QTest::newRow("the full name in the word tells the files apart")
        << sh << false << QByteArray("cp \"$1\" \"$1-$4.bak\"")
        << QStringList{"/a/x.png", "/b/x.png"} << QStringList{};
    QTest::newRow("the number tells them apart")
        << sh << true << QByteArray("cp \"$1\" \"/b/$8-$6\"") << QStringList{"/a/x.png", "/b/x.png"}
        << QStringList{};
    QTest::newRow("the whole name of files in different folders")
        << sh << true << QByteArray("cp $1 /b/$6") << QStringList{"/a/x.png", "/b/x.png"}
        << QStringList{"2 files would give the same name: line 1, \"/b/x.png\" from \"/a/x.png\" "
                       "and \"/b/x.png\""};
    // Here $6 stays plain text, so the word is the same for both files. A word that holds no token
    // of the file is not reported.
    QTest::newRow("with more tokens off $6 is no token")
        << sh << false << QByteArray("cp $1 /b/$6") << QStringList{"/a/x.png", "/b/x.png"}
        << QStringList{};
    // x.png, x.gif and x.tif all become /out/x.jpg, while y.png stands alone. The message names
    // the first two files and counts the rest, and a CRLF ends a script line.
    QTest::newRow("three files, on the script's second line")
        << sh << false << QByteArray("echo \"$1\"\r\nconvert \"$1\" \"/out/$4.jpg\"")
        << QStringList{"/a/x.png", "/b/x.gif", "/c/y.png", "/d/x.tif"}
        << QStringList{
               "3 files would give the same name: line 2, \"/out/x.jpg\" from \"/a/x.png\", "
               "\"/b/x.gif\" and 1 more"};
    // /b/y comes first because its first file has index 0, although /b/x sorts lower and meets its
    // second file sooner.
    QTest::newRow("two clashes in the order of their first file")
        << sh << false << QByteArray("cp \"$1\" /b/$4")
        << QStringList{"/1/y.a", "/1/x.a", "/2/x.b", "/2/y.b"}
        << QStringList{
               "2 files would give the same name: line 1, \"/b/y\" from \"/1/y.a\" and \"/2/y.b\"",
               "2 files would give the same name: line 1, \"/b/x\" from \"/1/x.a\" and \"/2/x.b\""};
    // A word longer than the hash puts together at once.
    const QString stem(1500, QLatin1Char('x'));
    // The third word differs from the others only by a y before the 1,500 equal letters, so a
    // comparison that looked at just the end of the word would wrongly count three files.
    QTest::newRow("a word of 1,500 bytes")
        << sh << false << QByteArray("cp \"$1\" \"/b/$4.jpg\"")
        << QStringList{"/a/" + stem + ".png", "/c/" + stem + ".gif", "/d/y" + stem + ".png"}
        << QStringList{"2 files would give the same name: line 1, \"/b/" + stem +
                       ".jpg\" from \"/a/" + stem + ".png\" and \"/c/" + stem + ".gif\""};
    // "ab" with "c" and "a" with "bc" both join to "abc", so the finished word has to be compared,
    // not token by token.
    QTest::newRow("pieces that meet the same way in different names")
        << sh << false << QByteArray("cp \"$1\" \"/b/$4$5\"") << QStringList{"/a/ab.c", "/b/a.bc"}
        << QStringList{"2 files would give the same name: line 1, \"/b/abc\" from \"/a/ab.c\" and "
                       "\"/b/a.bc\""};
    QTest::newRow("the script's quotes are taken off the word")
        << sh << false << QByteArray("cp \"$1\" '/backup/'\"$4\".old") << trips
        << QStringList{"2 files would give the same name: line 1, \"/backup/trip.old\" from "
                       "\"/p/trip.2023.png\" and \"/p/trip.2024.png\""};
    // The message shows the bare name, with its apostrophe and space and without any quoting the
    // script would need.
    QTest::newRow("names that need escaping clash as the names they are")
        << sh << false << QByteArray("cp $1 /b/$4.$5")
        << QStringList{"/p/it's 1.png", "/q/it's 1.png"}
        << QStringList{"2 files would give the same name: line 1, \"/b/it's 1.png\" from "
                       "\"/p/it's 1.png\" and \"/q/it's 1.png\""};
    // The closing parenthesis is no part of the word, and "$3" on its own gives no clash although
    // both files share the folder /p.
    QTest::newRow("a subshell's words are words too")
        << sh << false << QByteArray("(cd \"$3\" && mv \"$1\" \"/b/$4\")") << trips
        << QStringList{"2 files would give the same name: line 1, \"/b/trip\" from "
                       "\"/p/trip.2023.png\" and \"/p/trip.2024.png\""};
    // The substitution is kept as text and not run. Both words hold the same $(date +%Y), so only
    // $4 could tell them apart.
    QTest::newRow("a word with a command substitution in it")
        << sh << false << QByteArray("cp \"$1\" \"/b/$(date +%Y)-$4\"") << trips
        << QStringList{"2 files would give the same name: line 1, \"/b/$(date +%Y)-trip\" from "
                       "\"/p/trip.2023.png\" and \"/p/trip.2024.png\""};
    // Read as words, $4 would give trip and $4.$5 would give trip.png for both files, so this row
    // fails if either place is taken for a name.
    QTest::newRow("a comment and a here-document name nothing")
        << sh << false << QByteArray("echo \"$1\" # $4\r\ncat <<E\r\n$4.$5\r\nE") << trips
        << QStringList{};
    QTest::newRow("dos names")
        << PathStyle::Dos << false << QByteArray("copy \"$1\" \"D:\\$4.$5\"")
        << QStringList{"C:\\A\\X.TXT", "C:\\B\\X.TXT"}
        << QStringList{"2 files would give the same name: line 1, \"D:\\X.TXT\" from "
                       "\"C:\\A\\X.TXT\" and \"C:\\B\\X.TXT\""};
    // Both files would set OUT to D:\X.TXT, the very name that clashes in the copy row above.
    QTest::newRow("dos: a set's value names nothing")
        << PathStyle::Dos << false << QByteArray("set OUT=D:\\$4.$5")
        << QStringList{"C:\\A\\X.TXT", "C:\\B\\X.TXT"} << QStringList{};
}

void TestClashCheck::clashes() {
    QFETCH(PathStyle, style);
    QFETCH(bool, moreTokens);
    QFETCH(QByteArray, script);
    QFETCH(QStringList, names);
    QFETCH(QStringList, clashes);

    // Whether names are quoted by the template must not change what is found, so each row has to
    // give the same messages both ways.
    for (const bool quoteNames : {true, false}) {
        const zembrot::ScriptTemplate compiled(Std(script), style, {quoteNames, moreTokens});
        const zembrot::ClashReport report = Clashes(compiled, BytesOf(names));
        QStringList found;
        for (const zembrot::Clash& clash : report.clashes)
            found << QString::fromStdString(zembrot::ClashText(clash));
        QCOMPARE(found, clashes);
        QCOMPARE(report.clashCount, std::size_t(clashes.size()));
    }
}

// The summary has three forms: empty without a clash, the clash's own text for one, and a count
// followed by the first clash for more.
void TestClashCheck::summary() {
    const zembrot::ScriptTemplate script("cp \"$1\" /b/$4", PathStyle::Posix);
    QCOMPARE(zembrot::ClashSummary(Clashes(script, {"/a/x.1", "/a/y.1"})), std::string());
    QCOMPARE(zembrot::ClashSummary(Clashes(script, {"/a/x.1", "/b/x.2"})),
             std::string("2 files would give the same name: line 1, \"/b/x\" from \"/a/x.1\" and "
                         "\"/b/x.2\""));
    QCOMPARE(zembrot::ClashSummary(Clashes(script, {"/a/x.1", "/a/y.1", "/b/x.2", "/b/y.2"})),
             std::string("2 names would each be given by more than one file; the first: 2 files "
                         "would give the same name: line 1, \"/b/x\" from \"/a/x.1\" and "
                         "\"/b/x.2\""));
}

void TestClashCheck::manyNames_data() {
    QTest::addColumn<int>("folders"); // the files of each name lie in this many folders
    QTest::addColumn<int>("names");   // different names
    QTest::addColumn<int>("clashCount");
    QTest::addColumn<int>("shown");

    QTest::newRow("every name different") << 1 << 200000 << 0 << 0;
    QTest::newRow("the same file listed again and again") << 1 << 1 << 0 << 0;
    // More clashes than the report tells one by one.
    QTest::newRow("a clash for every two files") << 2 << 100000 << 100000 << 1000;
    QTest::newRow("one name from every file") << 200000 << 1 << 1 << 1;
}

// Over several threads, and with more clashes than are told one by one.
void TestClashCheck::manyNames() {
    QFETCH(int, folders);
    QFETCH(int, names);
    QFETCH(int, clashCount);
    QFETCH(int, shown);

    // 200,000 files in all, the name of file i is i % names.
    Names files;
    // With 2 folders and 100,000 names, files 0 and 100,000 are /0/n0.png and /1/n0.png, which
    // clash. With 1 folder and 1 name, all entries are /0/n0.png, a single file listed again. With
    // 200,000 folders and 1 name, all files join in one clash.
    for (int i = 0; i < 200000; ++i)
        files.push_back(
            QStringLiteral("/%1/n%2.png").arg(i / names % folders).arg(i % names).toStdString());
    const zembrot::ScriptTemplate script("cp \"$1\" \"/out/$4.$5\"", PathStyle::Posix);
    const zembrot::ClashReport report = Clashes(script, files);
    QCOMPARE(report.clashCount, std::size_t(clashCount));
    QCOMPARE(report.clashes.size(), std::size_t(shown));
    // The text about further clashes is empty exactly when the report lists them all; 100,000
    // found with 1,000 shown must give some text.
    QCOMPARE(zembrot::MoreClashesText(report).empty(), clashCount == shown);

    // The same from the first look a run's threads make as they write.
    QTemporaryDir folder;
    // The writer fills this through options.check, so it has to outlive the write and can be asked
    // for clashes only afterwards.
    zembrot::RunCheck check;
    zembrot::BatchWriteOptions options;
    options.threads = 4;
    options.chunkSize = 65536;
    options.check = &check;
    const zembrot::NamesInMemory source(files);
    // The script text, names and path style match those of the direct search above; otherwise the
    // two reports could not be compared.
    zembrot::WriteBatchFile(folder.filePath("batch.sh").toStdString(), "cp \"$1\" \"/out/$4.$5\"",
                            files.size(), source, PathStyle::Posix, {}, options);
    const std::optional<zembrot::ClashReport> found = check.clashes(script, files.size(), source);
    QVERIFY(found);
    QCOMPARE(found->clashCount, report.clashCount);
    QCOMPARE(found->clashes.size(), report.clashes.size());
}

// The preview's lines of the words that clash, for the files it shows.
void TestClashCheck::marksOfTheShownLines() {
    const Names names{"/a/x.png", "/b/y.png", "/c/x.png", "/d/y.gif"};
    const zembrot::ScriptTemplate script("echo \"$1\"\r\ncp \"$1\" /b/$4.$5", PathStyle::Posix);
    // The preview is limited to three files and has to be made first, since its shownFiles tells
    // the search how many files to mark. The views returned by the lambda point into names, which
    // must stay unchanged meanwhile.
    const zembrot::BatchPreview preview = zembrot::PreviewBatch(
        script, names.size(), [&names](std::size_t i) { return std::string_view(names[i]); },
        {3, 200, 1 << 20});
    const zembrot::ClashReport report = Clashes(script, names, preview.shownFiles);
    std::vector<std::size_t> lines;
    for (const zembrot::ClashLine& line : zembrot::ClashLines(preview.namingWords, report))
        lines.push_back(line.line);
    // The first and the third file clash; the fourth, which does not show, makes no line.
    QCOMPARE(lines, (std::vector<std::size_t>{2, 6}));
}

// A search whose stop flag is already set returns no value, which a caller can tell apart from a
// report without clashes.
void TestClashCheck::cancelled() {
    const Names names(1000, "/a.png");
    const zembrot::ScriptTemplate script("cp \"$1\" /b/$4", PathStyle::Posix);
    const std::atomic<bool> stop{true};
    QVERIFY(!zembrot::FindClashes(script, names.size(), zembrot::NamesInMemory(names), 0, stop));
}

// Runs the private slots without needing a display. The moc file is included after it because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestClashCheck)
#include "tst_clashcheck.moc"
