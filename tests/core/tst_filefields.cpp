// SPDX-License-Identifier: MIT
#include "core/FileFields.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

#include <string>

using zembrot::PathStyle;

// The PathStyle columns below store their values through Qt's meta-type system, which has to know
// the type. The macro belongs at global scope, after the enum is fully declared and before the
// first addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(zembrot::PathStyle)

class TestFileFields final : public QObject {
    Q_OBJECT

private slots:
    void pathParts_data();
    // Each test slot runs once per row of the slot with the same name plus _data. Values are
    // streamed in column order and fetched by column name, so a renamed column must be renamed in
    // its QFETCH as well.
    void pathParts();
    void absoluteNames_data();
    void absoluteNames();
    void fields_data();
    void fields();
    void fileNumbers_data();
    void fileNumbers();
};

// In each row the directory and the name part joined together give back the input, and the
// extension, dot included, is the tail of the name part. A new row should keep both properties.
void TestFileFields::pathParts_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<QByteArray>("namePart");
    QTest::addColumn<QByteArray>("extension");

    QTest::newRow("dos directory keeps its backslash")
        << PathStyle::Dos << QByteArray("C:\\DOS\\EDIT.COM") << QByteArray("C:\\DOS\\")
        << QByteArray("EDIT.COM") << QByteArray(".COM");
    // With no backslash present the colon ends the directory, so "C:FILE.TXT" splits into "C:" and
    // "FILE.TXT".
    QTest::newRow("dos colon separates too")
        << PathStyle::Dos << QByteArray("C:FILE.TXT") << QByteArray("C:") << QByteArray("FILE.TXT")
        << QByteArray(".TXT");
    // The last dot of the whole string lies in "MY.DIR". The extension must be looked for only
    // after the last separator, or it would come out as ".DIR\FILE".
    QTest::newRow("dos dot before the last separator is no extension")
        << PathStyle::Dos << QByteArray("C:\\MY.DIR\\FILE") << QByteArray("C:\\MY.DIR\\")
        << QByteArray("FILE") << QByteArray();
    QTest::newRow("dos name without separator")
        << PathStyle::Dos << QByteArray("README.TXT") << QByteArray() << QByteArray("README.TXT")
        << QByteArray(".TXT");
    QTest::newRow("dos slash is an ordinary character")
        << PathStyle::Dos << QByteArray("C:\\A/B.C") << QByteArray("C:\\") << QByteArray("A/B.C")
        << QByteArray(".C");
    // Only the slash separates here. Under the Dos style the same bytes would split after the
    // backslash and leave "c.txt" as the name part.
    QTest::newRow("posix colon and backslash are ordinary")
        << PathStyle::Posix << QByteArray("/srv/a:b\\c.txt") << QByteArray("/srv/")
        << QByteArray("a:b\\c.txt") << QByteArray(".txt");
    // A dot that opens the name starts no extension, so ".bashrc" gives an empty one and not
    // ".bashrc" again.
    QTest::newRow("posix leading dot belongs to the name")
        << PathStyle::Posix << QByteArray("/home/ann/.bashrc") << QByteArray("/home/ann/")
        << QByteArray(".bashrc") << QByteArray();
    QTest::newRow("posix dot in a folder is no extension")
        << PathStyle::Posix << QByteArray("/my.dir/file") << QByteArray("/my.dir/")
        << QByteArray("file") << QByteArray();
    QTest::newRow("posix file in the root")
        << PathStyle::Posix << QByteArray("/a.txt") << QByteArray("/") << QByteArray("a.txt")
        << QByteArray(".txt");
    QTest::newRow("posix relative name keeps its folder")
        << PathStyle::Posix << QByteArray("sub/a.txt") << QByteArray("sub/") << QByteArray("a.txt")
        << QByteArray(".txt");
    QTest::newRow("posix bare name lies in the working directory")
        << PathStyle::Posix << QByteArray("a.txt") << QByteArray() << QByteArray("a.txt")
        << QByteArray(".txt");
    // Nothing follows the last slash, so the whole input is directory, and both the name part and
    // the extension are empty.
    QTest::newRow("posix folder's own name ends in its slash")
        << PathStyle::Posix << QByteArray("/home/ann/") << QByteArray("/home/ann/") << QByteArray()
        << QByteArray();
    QTest::newRow("empty name") << PathStyle::Posix << QByteArray() << QByteArray() << QByteArray()
                                << QByteArray();
}

void TestFileFields::pathParts() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, namePart);
    QFETCH(QByteArray, extension);

    QCOMPARE(Bytes(zembrot::DirectoryPart(View(name), style)), directory);
    QCOMPARE(Bytes(zembrot::NamePart(View(name), style)), namePart);
    QCOMPARE(Bytes(zembrot::ExtensionPart(View(name), style)), extension);
}

void TestFileFields::absoluteNames_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("absolute");

    QTest::newRow("posix from the root") << PathStyle::Posix << QByteArray("/a") << true;
    QTest::newRow("posix relative") << PathStyle::Posix << QByteArray("a/b") << false;
    QTest::newRow("posix from the working directory")
        << PathStyle::Posix << QByteArray("./a") << false;
    QTest::newRow("posix empty") << PathStyle::Posix << QByteArray() << false;
    QTest::newRow("posix backslash is no root") << PathStyle::Posix << QByteArray("\\\\a") << false;
    // A Dos name counts as absolute in two forms: a drive followed by a backslash, or two leading
    // backslashes. "C:DOS" still depends on the current directory of drive C, and "\DOS" on the
    // current drive, so both are relative.
    QTest::newRow("dos drive and root") << PathStyle::Dos << QByteArray("C:\\DOS") << true;
    QTest::newRow("dos drive without its root") << PathStyle::Dos << QByteArray("C:DOS") << false;
    QTest::newRow("dos root of the current drive")
        << PathStyle::Dos << QByteArray("\\DOS") << false;
    QTest::newRow("dos network share") << PathStyle::Dos << QByteArray("\\\\server\\a") << true;
    QTest::newRow("dos slash is no root") << PathStyle::Dos << QByteArray("/a") << false;
}

void TestFileFields::absoluteNames() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, name);
    QFETCH(bool, absolute);
    QCOMPARE(zembrot::IsAbsolute(View(name), style), absolute);
}

// These fields drop the punctuation that the parts above keep: the drive has no colon, the path no
// trailing separator, the extension no dot. The file name stops at the first dot and the stem at
// the last one, while the base name is the whole last component.
void TestFileFields::fields_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("drive");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QByteArray>("baseName"); // "$6"
    QTest::addColumn<QByteArray>("stem");     // "$7"

    const auto dos = PathStyle::Dos;
    const auto posix = PathStyle::Posix;
    QTest::newRow("dos plain name")
        << dos << QByteArray("C:\\DOS\\EDIT.COM") << QByteArray("C") << QByteArray("\\DOS")
        << QByteArray("EDIT") << QByteArray("COM") << QByteArray("EDIT.COM") << QByteArray("EDIT");
    QTest::newRow("dos no extension")
        << dos << QByteArray("C:\\WORK\\SUB\\README") << QByteArray("C")
        << QByteArray("\\WORK\\SUB") << QByteArray("README") << QByteArray() << QByteArray("README")
        << QByteArray("README");
    // The path loses its closing backslash, so the root directory comes out empty and not as "\".
    QTest::newRow("dos root file has empty path")
        << dos << QByteArray("C:\\AUTOEXEC.BAT") << QByteArray("C") << QByteArray()
        << QByteArray("AUTOEXEC") << QByteArray("BAT") << QByteArray("AUTOEXEC.BAT")
        << QByteArray("AUTOEXEC");
    // Drive and path come out just as they would for a file in the root of C. These two fields
    // alone cannot tell "C:FILE.TXT" from "C:\FILE.TXT"; only the full name can.
    QTest::newRow("dos name without backslash has empty path")
        << dos << QByteArray("C:FILE.TXT") << QByteArray("C") << QByteArray() << QByteArray("FILE")
        << QByteArray("TXT") << QByteArray("FILE.TXT") << QByteArray("FILE");
    // Only the extension field is shortened, from "TEXT" to "TEX". The base name keeps all four
    // letters, so file name, dot and extension do not always rebuild it.
    QTest::newRow("dos long extension cut to three")
        << dos << QByteArray("C:\\DOCS\\ARCHIVE.TEXT") << QByteArray("C") << QByteArray("\\DOCS")
        << QByteArray("ARCHIVE") << QByteArray("TEX") << QByteArray("ARCHIVE.TEXT")
        << QByteArray("ARCHIVE");
    // For "A.B.C" the file name is "A", the extension "C" and the stem "A.B". The middle "B"
    // appears in neither the file name nor the extension.
    QTest::newRow("dos two dots: first for the name, last for the extension")
        << dos << QByteArray("C:\\A.B.C") << QByteArray("C") << QByteArray() << QByteArray("A")
        << QByteArray("C") << QByteArray("A.B.C") << QByteArray("A.B");
    QTest::newRow("dos dot inside a folder is no extension")
        << dos << QByteArray("C:\\MY.DIR\\FILE") << QByteArray("C") << QByteArray("\\MY.DIR")
        << QByteArray("FILE") << QByteArray() << QByteArray("FILE") << QByteArray("FILE");
    QTest::newRow("dos name with spaces")
        << dos << QByteArray("D:\\My Files\\a b.txt") << QByteArray("D") << QByteArray("\\My Files")
        << QByteArray("a b") << QByteArray("txt") << QByteArray("a b.txt") << QByteArray("a b");
    // The "$2" in the name is plain data: it must come out of the split as the same two
    // characters, not replaced by a field value.
    QTest::newRow("dos name holding a token stays as it is")
        << dos << QByteArray("C:\\PAY$2.DAT") << QByteArray("C") << QByteArray()
        << QByteArray("PAY$2") << QByteArray("DAT") << QByteArray("PAY$2.DAT")
        << QByteArray("PAY$2");
    // "ä" is two bytes, "€" three: the cut counts characters, not bytes.
    QTest::newRow("dos extension cut never splits a utf-8 character")
        << dos << QByteArray("C:\\X.\xC3\xA4\xE2\x82\xAC\xC3\xA4\xC3\xA4") << QByteArray("C")
        << QByteArray() << QByteArray("X") << QByteArray("\xC3\xA4\xE2\x82\xAC\xC3\xA4")
        << QByteArray("X.\xC3\xA4\xE2\x82\xAC\xC3\xA4\xC3\xA4") << QByteArray("X");
    // Under the Dos style a leading dot counts as the first and last dot. File name and stem are
    // therefore empty, and "BASHRC" is cut to "BAS". The Posix style treats such a name
    // differently, as the rows for dot files below show.
    QTest::newRow("dos dot file has no name before its extension")
        << dos << QByteArray("C:\\.BASHRC") << QByteArray("C") << QByteArray() << QByteArray()
        << QByteArray("BAS") << QByteArray(".BASHRC") << QByteArray();
    // An empty input gives empty fields throughout, so callers get no error and no placeholder.
    QTest::newRow("dos empty name") << dos << QByteArray() << QByteArray() << QByteArray()
                                    << QByteArray() << QByteArray() << QByteArray() << QByteArray();

    // Posix names have no drive, so that column stays empty in the Posix rows, even where a name
    // contains "C:".
    QTest::newRow("posix plain name")
        << posix << QByteArray("/home/ann/a.txt") << QByteArray() << QByteArray("/home/ann")
        << QByteArray("a") << QByteArray("txt") << QByteArray("a.txt") << QByteArray("a");
    QTest::newRow("posix root file has empty path")
        << posix << QByteArray("/a.txt") << QByteArray() << QByteArray() << QByteArray("a")
        << QByteArray("txt") << QByteArray("a.txt") << QByteArray("a");
    QTest::newRow("posix extension is never cut")
        << posix << QByteArray("/p/photo.jpeg") << QByteArray() << QByteArray("/p")
        << QByteArray("photo") << QByteArray("jpeg") << QByteArray("photo.jpeg")
        << QByteArray("photo");
    // The leading dot is skipped in the search for an extension. No other dot follows, so file
    // name, base name and stem are all ".bashrc".
    QTest::newRow("posix dot file is all name")
        << posix << QByteArray("/home/ann/.bashrc") << QByteArray() << QByteArray("/home/ann")
        << QByteArray(".bashrc") << QByteArray() << QByteArray(".bashrc") << QByteArray(".bashrc");
    // The search for the first dot starts after the whole run of leading dots. In "..x.y" it finds
    // the dot before "y", which gives "..x" and "y".
    QTest::newRow("posix leading dots all belong to the name")
        << posix << QByteArray("/h/..x.y") << QByteArray() << QByteArray("/h") << QByteArray("..x")
        << QByteArray("y") << QByteArray("..x.y") << QByteArray("..x");
    QTest::newRow("posix dot file with an extension")
        << posix << QByteArray("/h/.config.old") << QByteArray() << QByteArray("/h")
        << QByteArray(".config") << QByteArray("old") << QByteArray(".config.old")
        << QByteArray(".config");
    // With "a.tar.gz" the file name is "a" but the stem is "a.tar", so the stem is the one to use
    // when only the last extension is to be replaced.
    QTest::newRow("posix two dots: first for the name, last for the extension")
        << posix << QByteArray("/src/a.tar.gz") << QByteArray() << QByteArray("/src")
        << QByteArray("a") << QByteArray("gz") << QByteArray("a.tar.gz") << QByteArray("a.tar");
    // "name." and "name" give the same file name, stem and empty extension. Only the base name,
    // and the full name, still show the dot.
    QTest::newRow("posix trailing dot gives an empty extension")
        << posix << QByteArray("/t/name.") << QByteArray() << QByteArray("/t") << QByteArray("name")
        << QByteArray() << QByteArray("name.") << QByteArray("name");
    QTest::newRow("posix dot inside a folder is no extension")
        << posix << QByteArray("/my.dir/file") << QByteArray() << QByteArray("/my.dir")
        << QByteArray("file") << QByteArray() << QByteArray("file") << QByteArray("file");
    QTest::newRow("posix relative name without folder")
        << posix << QByteArray("notes.md") << QByteArray() << QByteArray() << QByteArray("notes")
        << QByteArray("md") << QByteArray("notes.md") << QByteArray("notes");
    // The last slash is the only split point, so "C:\x.y" is one component and its drive-like
    // start stays in the file name.
    QTest::newRow("posix colon and backslash are part of the name")
        << posix << QByteArray("/m/C:\\x.y") << QByteArray() << QByteArray("/m")
        << QByteArray("C:\\x") << QByteArray("y") << QByteArray("C:\\x.y") << QByteArray("C:\\x");
    QTest::newRow("posix name with spaces")
        << posix << QByteArray("/home/ann/My Music/a b.flac") << QByteArray()
        << QByteArray("/home/ann/My Music") << QByteArray("a b") << QByteArray("flac")
        << QByteArray("a b.flac") << QByteArray("a b");
    // The bytes of the UTF-8 characters pass through untouched, and the five-character extension
    // is kept whole, since the cut to three applies to the Dos style alone.
    QTest::newRow("posix non-ascii name")
        << posix << QByteArray("/home/j\xC3\xBCrgen/\xE6\x97\xA5\xE8\xA8\x98.t\xC3\xA9xte")
        << QByteArray() << QByteArray("/home/j\xC3\xBCrgen")
        << QByteArray("\xE6\x97\xA5\xE8\xA8\x98") << QByteArray("t\xC3\xA9xte")
        << QByteArray("\xE6\x97\xA5\xE8\xA8\x98.t\xC3\xA9xte")
        << QByteArray("\xE6\x97\xA5\xE8\xA8\x98");
    QTest::newRow("posix name holding a token stays as it is")
        << posix << QByteArray("/d/$2x.$1") << QByteArray() << QByteArray("/d") << QByteArray("$2x")
        << QByteArray("$1") << QByteArray("$2x.$1") << QByteArray("$2x");
    // Posix allows any byte but the slash and NUL in a file name, so CR and LF must neither end
    // the name nor be stripped.
    QTest::newRow("posix line break inside a name")
        << posix << QByteArray("/d/a\r\nb.c") << QByteArray() << QByteArray("/d")
        << QByteArray("a\r\nb") << QByteArray("c") << QByteArray("a\r\nb.c")
        << QByteArray("a\r\nb");

    // No length limit: a cut name would name another file.
    const QByteArray longFolder = "/" + QByteArray(300, 'f');
    const QByteArray longName(400, 'n');
    // The folder has 301 characters and the base name 404. The QByteArray(...) around each sum
    // gives it the column's exact type even where Qt's string builder makes + return a helper
    // type; a row value of another type fails at run time.
    QTest::newRow("posix name over 255 characters is kept whole")
        << posix << QByteArray(longFolder + "/" + longName + ".txt") << QByteArray() << longFolder
        << longName << QByteArray("txt") << QByteArray(longName + ".txt") << longName;
    // The Dos style limits the extension only. "TXT" fits in three characters, so nothing here is
    // shortened, though the folder and the name both pass 255.
    QTest::newRow("dos name over 255 characters is kept whole")
        << dos << QByteArray("C:\\" + QByteArray(300, 'F') + "\\" + longName + ".TXT")
        << QByteArray("C") << QByteArray("\\" + QByteArray(300, 'F')) << longName
        << QByteArray("TXT") << QByteArray(longName + ".TXT") << longName;
}

void TestFileFields::fields() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, drive);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, extension);
    QFETCH(QByteArray, baseName);
    QFETCH(QByteArray, stem);

    // The string must be a named local that lives as long as the fields. Passing Std(name)
    // straight into the call would destroy the temporary at the end of that statement, and the
    // comparisons below would read freed memory.
    const std::string fullName = Std(name); // the fields are views into it
    const zembrot::FileFields fields = zembrot::DeriveFileFields(fullName, style);
    // The full name must come back byte for byte, whatever the style and however the other fields
    // were cut.
    QCOMPARE(Bytes(fields.value(zembrot::Field::FullName)), name);
    QCOMPARE(Bytes(fields.value(zembrot::Field::Drive)), drive);
    QCOMPARE(Bytes(fields.value(zembrot::Field::Path)), path);
    QCOMPARE(Bytes(fields.value(zembrot::Field::FileName)), fileName);
    QCOMPARE(Bytes(fields.value(zembrot::Field::Extension)), extension);
    QCOMPARE(Bytes(fields.value(zembrot::Field::BaseName)), baseName);
    QCOMPARE(Bytes(fields.value(zembrot::Field::Stem)), stem);
    // The number is the list's to give.
    QCOMPARE(Bytes(fields.value(zembrot::Field::Number)), QByteArray());
}

// The number is padded with zeros to as many digits as the count has, so names numbered this way
// sort in order. A count of 120 has three digits, so 7 becomes "007".
void TestFileFields::fileNumbers_data() {
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<qulonglong>("number");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("leading zeros to the width of the count") << 120ull << 7ull << QByteArray("007");
    QTest::newRow("the last of the list") << 120ull << 120ull << QByteArray("120");
    // The width changes between these two rows: 9 has one digit and needs no padding, while 10 has
    // two, so even number 1 becomes "01".
    QTest::newRow("one digit for up to nine files") << 9ull << 9ull << QByteArray("9");
    QTest::newRow("ten files take two") << 10ull << 1ull << QByteArray("01");
    QTest::newRow("a single file") << 1ull << 1ull << QByteArray("1");
    // The count is 18446744073709551615, which has 20 digits, so number 1 gets 19 zeros. The cast
    // is needed because UINT64_MAX is an unsigned long on some platforms, and the row value must
    // match the qulonglong column exactly.
    QTest::newRow("the largest count")
        << qulonglong(UINT64_MAX) << 1ull << QByteArray("00000000000000000001");
}

void TestFileFields::fileNumbers() {
    QFETCH(qulonglong, count);
    QFETCH(qulonglong, number);
    QFETCH(QByteArray, text);
    // Each row builds its own numbering, so the width taken from one count cannot carry over into
    // the next row.
    zembrot::FileNumbering numbering(count);
    QCOMPARE(Bytes(numbering.text(number)), text);
}

// The guiless main sets up a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file, not in a header.
QTEST_GUILESS_MAIN(TestFileFields)
#include "tst_filefields.moc"
