// SPDX-License-Identifier: MIT
#include "core/UriList.h"
#include "tests/support/ListedNames.h"
#include "tests/support/TestBytes.h"

#include <QByteArrayList>
#include <QtTest>

// The names a file manager's URL list hands over, as bytes.
class TestUriList final : public QObject {
    Q_OBJECT
private slots:
    void localNames_data();
    void localNames();
    void appendsBehindNamesHeld();
};

// Each row gives a list as raw bytes, the names it must yield in order, and the name it must
// report as refused. An empty last column means that nothing is refused.
void TestUriList::localNames_data() {
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArray>("refused"); // the first name with a NUL, if any

    QTest::newRow("plain") << QByteArray("file:///home/ann/a.txt\r\n")
                           << QByteArrayList{"/home/ann/a.txt"} << QByteArray();
    QTest::newRow("percent-encoded UTF-8")
        << QByteArray("file:///data/Z%C3%BCrich%20at%20night.png\r\n")
        << QByteArrayList{"/data/Z\xc3\xbcrich at night.png"} << QByteArray();
    // %E9 becomes the single byte E9. Decoding by way of a Unicode string would replace it, and
    // the name would no longer lead to the file.
    QTest::newRow("percent-encoded byte that is not UTF-8")
        << QByteArray("file:///data/caf%E9%20old.png\r\n")
        << QByteArrayList{"/data/caf\xe9 old.png"} << QByteArray();
    QTest::newRow("raw byte that is not UTF-8 stays")
        << QByteArray("file:///data/caf\xe9.png\r\n") << QByteArrayList{"/data/caf\xe9.png"}
        << QByteArray();
    QTest::newRow("lower-case hex digits")
        << QByteArray("file:///a%c3%a9\r\n") << QByteArrayList{"/a\xc3\xa9"} << QByteArray();
    QTest::newRow("%2F decodes to the separator it names")
        << QByteArray("file:///data/a%2Fb.txt\r\n") << QByteArrayList{"/data/a/b.txt"}
        << QByteArray();
    QTest::newRow("encoded percent, hash and question mark")
        << QByteArray("file:///data/100%25%20%23%3F.txt\r\n") << QByteArrayList{"/data/100% #?.txt"}
        << QByteArray();
    // Covers a percent sign before letters that are no hex digits, before one digit only, and at
    // the very end, where no bytes are left to look at.
    QTest::newRow("% without two hex digits stays")
        << QByteArray("file:///a%zz%4\r\nfile:///b%\r\n") << QByteArrayList{"/a%zz%4", "/b%"}
        << QByteArray();
    QTest::newRow("encoded newline and tab are kept")
        << QByteArray("file:///a%0Ab%09c\r\n") << QByteArrayList{"/a\nb\tc"} << QByteArray();
    // Two names hold a NUL but only the first is reported, and "/c" between them is still listed.
    // The length 4 keeps the bytes behind the NUL in the expected name.
    QTest::newRow("encoded NUL names no file and is refused")
        << QByteArray("file:///a%00b\r\nfile:///c\r\nfile:///d%00\r\n") << QByteArrayList{"/c"}
        << QByteArray("/a\0b", 4);
    // The length 24 is 13 bytes for the first line, its NUL included, and 11 for the second;
    // without it the list would end at the NUL.
    QTest::newRow("a NUL not encoded names no file either")
        << QByteArray("file:///a\0b\r\nfile:///c\r\n", 24) << QByteArrayList{"/c"}
        << QByteArray("/a\0b", 4);
    QTest::newRow("localhost, in any case")
        << QByteArray("file://localhost/a\r\nfile://LocalHost/b\r\n") << QByteArrayList{"/a", "/b"}
        << QByteArray();
    // The third URL shows that the host is compared as a whole: beginning with "localhost" is not
    // enough.
    QTest::newRow("another host is skipped")
        << QByteArray("file://server/share/a\r\nfile:///b\r\nfile://localhost.example/c\r\n")
        << QByteArrayList{"/b"} << QByteArray();
    QTest::newRow("other schemes are skipped")
        << QByteArray("https://example.org/a.txt\r\nsmb://server/b\r\nfile:///c\r\n")
        << QByteArrayList{"/c"} << QByteArray();
    QTest::newRow("scheme in upper case")
        << QByteArray("FILE:///a\r\n") << QByteArrayList{"/a"} << QByteArray();
    QTest::newRow("no authority") << QByteArray("file:/a/b\r\n") << QByteArrayList{"/a/b"}
                                  << QByteArray();
    // A bare "?" or "#" ends the name, whereas the encoded %3F and %23 further up belong to it.
    QTest::newRow("query and fragment are no part of the name")
        << QByteArray("file:///a.txt?x=1\r\nfile:///b.txt#top\r\n")
        << QByteArrayList{"/a.txt", "/b.txt"} << QByteArray();
    QTest::newRow("# comment line") << QByteArray("# dragged from Files\r\nfile:///a\r\n")
                                    << QByteArrayList{"/a"} << QByteArray();
    QTest::newRow("LF line ends") << QByteArray("file:///a\nfile:///b\n")
                                  << QByteArrayList{"/a", "/b"} << QByteArray();
    QTest::newRow("no trailing line end")
        << QByteArray("file:///a\r\nfile:///b") << QByteArrayList{"/a", "/b"} << QByteArray();
    QTest::newRow("empty lines and blanks around a URL")
        << QByteArray("\r\n\r\n  file:///a \t\r\n\n") << QByteArrayList{"/a"} << QByteArray();
    QTest::newRow("the root folder and a folder")
        << QByteArray("file:///\r\nfile:///home/ann/\r\n") << QByteArrayList{"/", "/home/ann/"}
        << QByteArray();
    QTest::newRow("duplicates stay, in order")
        << QByteArray("file:///b\r\nfile:///a\r\nfile:///b\r\n") << QByteArrayList{"/b", "/a", "/b"}
        << QByteArray();
    QTest::newRow("bare path without a scheme is refused")
        << QByteArray("/home/ann/a.txt\r\n") << QByteArrayList{} << QByteArray();
    // The first URL has a path that does not start with a slash; the other two have no path at
    // all.
    QTest::newRow("relative file URL is refused")
        << QByteArray("file:a.txt\r\nfile://\r\nfile://localhost\r\n") << QByteArrayList{}
        << QByteArray();
    QTest::newRow("empty list") << QByteArray() << QByteArrayList{} << QByteArray();
    // The "#" at the start of the line counts before the URL behind it does.
    QTest::newRow("comments only")
        << QByteArray("#file:///a\r\n") << QByteArrayList{} << QByteArray();
}

void TestUriList::localNames() {
    QFETCH(QByteArray, uriList);
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArray, refused);

    zembrot::NameList block;
    const std::optional<std::string> refusedName = zembrot::AppendLocalNames(View(uriList), block);
    QCOMPARE(NamesOf(block), names);
    // value_or() makes "nothing refused" an empty string, which is how the table writes it. A
    // refused name cannot be mistaken for that, since it holds at least its NUL.
    QCOMPARE(Bytes(refusedName.value_or(std::string())), refused);
    // A refused name counts as a local name here, so the answer must be yes when a name was either
    // listed or refused.
    QCOMPARE(zembrot::HasLocalName(View(uriList)), !names.isEmpty() || !refused.isEmpty());
}

// A drop adds to what is listed; a long name and one holding a line break
// come through whole.
void TestUriList::appendsBehindNamesHeld() {
    const QByteArray longName = "/" + QByteArray(10000, 'n');
    // The encoded line break is decoded only after the list has been cut into lines, so it becomes
    // part of the name instead of ending the URL.
    const QByteArray list = "file://" + longName + "\r\nfile:///x%0D%0Ay\r\n";
    // The list already holds a name, which must stay in front of the two that are appended.
    zembrot::NameList block = NameListOf({"/first"});
    zembrot::AppendLocalNames(View(list), block);
    // The brackets around the expected list keep the macro from taking its commas as separators
    // between arguments.
    QCOMPARE(NamesOf(block), (QByteArrayList{"/first", longName, "/x\r\ny"}));
}

// These tests need no event loop, so they run without an application object.
QTEST_APPLESS_MAIN(TestUriList)
#include "tst_urilist.moc"
