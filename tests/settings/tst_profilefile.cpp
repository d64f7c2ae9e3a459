// SPDX-License-Identifier: MIT
#include "settings/ProfileFile.h"
#include "tests/support/TestBytes.h"

#include <QTest>

#include <optional>
#include <string>

using zembrot::ProfileFile;

// Checks the INI layer on bytes alone, with no file on disk. QTest runs each test once for every
// row of the _data slot that bears its name. One pair covers lookup, one covers the exact bytes
// left after a change, and the last ties the two together by reading back what was written.
class ProfileFileTest final : public QObject {
    Q_OBJECT

private slots:
    void value_data();
    void value();
    void set_data();
    void set();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
};

void ProfileFileTest::value_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray plain = "[Options]\nMode=1\n";
    QTest::newRow("plain") << plain << QByteArray("Options") << QByteArray("Mode") << true
                           << QByteArray("1");
    QTest::newRow("section and key in other case")
        << plain << QByteArray("OPTIONS") << QByteArray("mODE") << true << QByteArray("1");
    QTest::newRow("missing key") << plain << QByteArray("Options") << QByteArray("Script") << false
                                 << QByteArray();
    QTest::newRow("missing section")
        << plain << QByteArray("Files") << QByteArray("Mode") << false << QByteArray();
    // The next header ends a section: Mode=1 under [Default] must not answer a question about
    // [Options].
    QTest::newRow("key of another section is not found")
        << QByteArray("[Default]\nMode=1\n[Options]\nScript=x\n") << QByteArray("Options")
        << QByteArray("Mode") << false << QByteArray();
    // Present and empty differs from missing: the optional holds an empty string here, where a
    // missing key gives no value at all.
    QTest::newRow("empty value is present")
        << QByteArray("[Files]\nInput=\n") << QByteArray("Files") << QByteArray("Input") << true
        << QByteArray();
    QTest::newRow("first duplicated key wins")
        << QByteArray("[Options]\nMode=1\nmode=2\n") << QByteArray("Options") << QByteArray("Mode")
        << true << QByteArray("1");
    // Sections of one name are not merged. The first [Options] holds only Script, so the search
    // ends there and Mode=2 in the second one stays unseen.
    QTest::newRow("first duplicated section wins")
        << QByteArray("[Options]\nScript=a\n[options]\nScript=b\nMode=2\n") << QByteArray("Options")
        << QByteArray("Mode") << false << QByteArray();
    // Blanks go around the line, inside the brackets and on both sides of the equals sign, but the
    // one within "2 words" stays.
    QTest::newRow("blanks around key and value")
        << QByteArray("  [ Options ]  \n \t Mode \t=\t 2 words \t \n") << QByteArray("Options")
        << QByteArray("Mode") << true << QByteArray("2 words");
    // Trimming comes before the quotes are stripped, so the blanks inside them survive; this is
    // how a value can begin or end with a blank.
    QTest::newRow("double quotes stripped") << QByteArray("[O]\nK= \" a b \" \n") << QByteArray("O")
                                            << QByteArray("K") << true << QByteArray(" a b ");
    QTest::newRow("single quotes stripped") << QByteArray("[O]\nK='x'\n") << QByteArray("O")
                                            << QByteArray("K") << true << QByteArray("x");
    QTest::newRow("only one pair of quotes stripped")
        << QByteArray("[O]\nK=\"\"x\"\"\n") << QByteArray("O") << QByteArray("K") << true
        << QByteArray("\"x\"");
    QTest::newRow("quotes that do not match are kept")
        << QByteArray("[O]\nK=\"x'\n") << QByteArray("O") << QByteArray("K") << true
        << QByteArray("\"x'");
    // One quote is both the first and the last character, and must not be taken for a pair.
    QTest::newRow("a lone quote is kept") << QByteArray("[O]\nK=\"\n") << QByteArray("O")
                                          << QByteArray("K") << true << QByteArray("\"");
    // The first equals sign splits the line; later ones belong to the value.
    QTest::newRow("equals sign inside the value") << QByteArray("[O]\nK=a=b\n") << QByteArray("O")
                                                  << QByteArray("K") << true << QByteArray("a=b");
    QTest::newRow("key before any section belongs to none")
        << QByteArray("K=1\n[O]\n") << QByteArray("O") << QByteArray("K") << false << QByteArray();
    QTest::newRow("line without equals sign is no key")
        << QByteArray("[O]\nK\n") << QByteArray("O") << QByteArray("K") << false << QByteArray();
    // Asks for ";K", the name the line would have if comments were read as keys.
    QTest::newRow("comment is no key") << QByteArray("[O]\n;K=1\n#K=2\nK=3\n") << QByteArray("O")
                                       << QByteArray(";K") << false << QByteArray();
    // The broken header neither opens [P nor closes [O], so K still belongs to O.
    QTest::newRow("bracket without close opens no section")
        << QByteArray("[O]\n[P\nK=1\n") << QByteArray("O") << QByteArray("K") << true
        << QByteArray("1");
    QTest::newRow("CR LF line ends") << QByteArray("[O]\r\nA=1\r\nK=2\r\n") << QByteArray("O")
                                     << QByteArray("K") << true << QByteArray("2");
    QTest::newRow("mixed line ends") << QByteArray("[O]\nA=1\r\nK=2\nB=3\r\n") << QByteArray("O")
                                     << QByteArray("K") << true << QByteArray("2");
    QTest::newRow("last line without line end")
        << QByteArray("[O]\nK=2") << QByteArray("O") << QByteArray("K") << true << QByteArray("2");
    QTest::newRow("byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[O]\nK=2\n") << QByteArray("O") << QByteArray("K") << true
        << QByteArray("2");
    // The mark must not turn the first line into a header or a key of [O]; the K found is the one
    // after the real header.
    QTest::newRow("byte-order mark before the first key of no section")
        << QByteArray("\xEF\xBB\xBFK=1\n[O]\nK=2\n") << QByteArray("O") << QByteArray("K") << true
        << QByteArray("2");
    QTest::newRow("CR alone ends a line") << QByteArray("[O]\rA=1\rK=2\rB=3") << QByteArray("O")
                                          << QByteArray("K") << true << QByteArray("2");
    QTest::newRow("CR at the very end ends the last line")
        << QByteArray("[O]\nK=2\r") << QByteArray("O") << QByteArray("K") << true
        << QByteArray("2");
    // The first CR after A=1 ends that line, and the CR LF behind it is a blank line of its own.
    QTest::newRow("CR, CR LF and LF in one file")
        << QByteArray("[O]\rA=1\r\r\nK=2\n") << QByteArray("O") << QByteArray("K") << true
        << QByteArray("2");
    // Raw is used where the literal holds a NUL, since a QByteArray made from a plain char pointer
    // would stop at it.
    QTest::newRow("NUL inside the value is kept")
        << Raw("[O]\nK=a\0b\n") << QByteArray("O") << QByteArray("K") << true << Raw("a\0b");
    // Bytes above 0x7F come back as they were, with no conversion to a text encoding, and a key
    // made of such a byte does not disturb its neighbour.
    QTest::newRow("binary junk around the section")
        << Raw("\xff\xfe\x00\x01\n[O]\n\x80=\x81\nK=\xe9t\xe9\n\x00\x00") << QByteArray("O")
        << QByteArray("K") << true << QByteArray("\xe9t\xe9");
}

void ProfileFileTest::value() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, present);
    QFETCH(QByteArray, expected);

    const ProfileFile profile(Std(file));
    const std::optional<std::string> value = profile.value(Std(section), Std(key));
    QCOMPARE(value.has_value(), present);
    // Without a value there is nothing to dereference; the expected column of such rows is not
    // looked at.
    if (present)
        QCOMPARE(Bytes(*value), expected);
}

// Both before and after are whole files, so a row also fails when a byte far from the changed key
// moves.
void ProfileFileTest::set_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray() << QByteArray("Options") << QByteArray("Mode")
                              << QByteArray("1") << QByteArray("[Options]\nMode=1\n");
    // Only the old value and the blanks behind it are replaced: "  mode =\t 1   " becomes "  mode
    // =\t 25", with the file's own spelling of the key though "Mode" was asked for.
    QTest::newRow("changed value keeps key spelling, spacing and CR LF")
        << QByteArray("[O]\r\n  mode =\t 1   \r\nNext=2\r\n") << QByteArray("o")
        << QByteArray("Mode") << QByteArray("25")
        << QByteArray("[O]\r\n  mode =\t 25\r\nNext=2\r\n");
    QTest::newRow("only the first of duplicated keys changes")
        << QByteArray("[O]\nK=1\nK=2\n[O]\nK=3\n") << QByteArray("O") << QByteArray("K")
        << QByteArray("9") << QByteArray("[O]\nK=9\nK=2\n[O]\nK=3\n");
    QTest::newRow("missing key goes after the section's last key")
        << QByteArray("[A]\nX=1\n[B]\nY=2\n") << QByteArray("A") << QByteArray("Z")
        << QByteArray("3") << QByteArray("[A]\nX=1\nZ=3\n[B]\nY=2\n");
    // The new line goes right after Y=2, the last key, not at the end of the section. The comment
    // between X and Y does not stop the search, and the one above [B] stays with [B].
    QTest::newRow("missing key goes before trailing blank lines and comments")
        << QByteArray("[A]\nX=1\n; about X\nY=2\n\n; section B\n[B]\n") << QByteArray("A")
        << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\nX=1\n; about X\nY=2\nZ=3\n\n; section B\n[B]\n");
    // With no key to follow, the place is straight after the header, still before the blank line.
    QTest::newRow("missing key in a section with no keys")
        << QByteArray("[A]\n\n[B]\n") << QByteArray("A") << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\nZ=3\n\n[B]\n");
    // The last line is ended first, or Z=3 would run on from X=1. Both ends are CR LF, taken from
    // the first line.
    QTest::newRow("missing key after a last line without line end")
        << QByteArray("[A]\r\nX=1") << QByteArray("A") << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\r\nX=1\r\nZ=3\r\n");
    // The file has no line end to copy, so LF is used.
    QTest::newRow("missing key after a header without line end")
        << QByteArray("[A]") << QByteArray("A") << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\nZ=3\n");
    QTest::newRow("missing section at the end after a blank line")
        << QByteArray("[A]\r\nX=1\r\n") << QByteArray("B") << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\r\nX=1\r\n\r\n[B]\r\nZ=3\r\n");
    // The blank line already there serves as the separator; a second one is not added.
    QTest::newRow("missing section after a file ending in a blank line")
        << QByteArray("[A]\nX=1\n\n") << QByteArray("B") << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\nX=1\n\n[B]\nZ=3\n");
    QTest::newRow("missing section after a last line without line end")
        << QByteArray("; only a comment") << QByteArray("B") << QByteArray("Z") << QByteArray("3")
        << QByteArray("; only a comment\n\n[B]\nZ=3\n");
    // The file's line end is LF, but an LF straight after "; note\r" would join that CR into one
    // CR LF and the blank line would vanish. It is therefore written as CR LF.
    QTest::newRow("CR ending the last line is its line end")
        << QByteArray("[A]\nX=1\n; note\r") << QByteArray("B") << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\nX=1\n; note\r\r\n[B]\nZ=3\n");
    // The CR ends the line and is no part of the value, so it stays behind the new one.
    QTest::newRow("value ending in CR at the very end is replaced whole")
        << QByteArray("[O]\nMode=1\r") << QByteArray("O") << QByteArray("Mode") << QByteArray("2")
        << QByteArray("[O]\nMode=2\r");
    QTest::newRow("CR alone as the file's line end")
        << QByteArray("[A]\rX=1\r") << QByteArray("A") << QByteArray("Z") << QByteArray("3")
        << QByteArray("[A]\rX=1\rZ=3\r");
    // The first line makes CR the file's line end. "Z=3\r" in front of the blank line's LF would
    // read as a single CR LF and swallow the blank line, so the new line gets CR LF instead.
    QTest::newRow("new line ending in CR before a blank LF line keeps it blank")
        << QByteArray("; first\r[A]\nX=1\n\n[B]\n") << QByteArray("A") << QByteArray("Z")
        << QByteArray("3") << QByteArray("; first\r[A]\nX=1\nZ=3\r\n\n[B]\n");
    QTest::newRow("byte-order mark kept when a value changes")
        << QByteArray("\xEF\xBB\xBF[Options]\r\nMode=1\r\n") << QByteArray("Options")
        << QByteArray("Mode") << QByteArray("2")
        << QByteArray("\xEF\xBB\xBF[Options]\r\nMode=2\r\n");
    // A mark alone counts as an empty file: the section follows it directly, with no blank line
    // between.
    QTest::newRow("file of a byte-order mark alone")
        << QByteArray("\xEF\xBB\xBF") << QByteArray("B") << QByteArray("Z") << QByteArray("3")
        << QByteArray("\xEF\xBB\xBF[B]\nZ=3\n");
    // The first line's CR LF is used for Z=3 although its neighbours end in LF, and those are not
    // converted.
    QTest::newRow("line end of the first line decides")
        << QByteArray("; first\r\n[A]\nX=1\n") << QByteArray("A") << QByteArray("Z")
        << QByteArray("3") << QByteArray("; first\r\n[A]\nX=1\nZ=3\r\n");
    // As in lookup, only the first [A] counts: Z=2 under [a] is left alone and Z=3 goes into the
    // first section, where a later read finds it.
    QTest::newRow("key in a later duplicate section is added to the first")
        << QByteArray("[A]\nX=1\n[a]\nZ=2\n") << QByteArray("A") << QByteArray("Z")
        << QByteArray("3") << QByteArray("[A]\nX=1\nZ=3\n[a]\nZ=2\n");
    QTest::newRow("binary bytes and NULs elsewhere stay")
        << Raw("\x00\xff\n[A]\nX=\x00\x01\n\x80") << QByteArray("A") << QByteArray("X")
        << QByteArray("2") << Raw("\x00\xff\n[A]\nX=2\n\x80");
    // Reading trims a bare value, so the blanks would be lost without the quotes.
    QTest::newRow("value with blanks around it is quoted")
        << QByteArray("[A]\nX=1\n") << QByteArray("A") << QByteArray("X") << QByteArray(" a ")
        << QByteArray("[A]\nX=\" a \"\n");
    // Written as it is, the value would put a line Mode=7 of its own into the file. The whole
    // value is dropped, not just the part after the break.
    QTest::newRow("value with a line break is written empty")
        << QByteArray("[A]\nX=1\n") << QByteArray("A") << QByteArray("X") << QByteArray("a\nMode=7")
        << QByteArray("[A]\nX=\n");
}

void ProfileFileTest::set() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    ProfileFile profile(Std(before));
    profile.set(Std(section), Std(key), Std(value));
    QCOMPARE(Bytes(profile.bytes()), after);
}

// Values that reading could alter or mistake for syntax. One pair of quotes is stripped on
// reading, so a value that brings its own pair needs another around it: '/a' written bare would
// come back as /a.
void ProfileFileTest::writtenValueReadsBack_data() {
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("leading blank") << QByteArray(" /a");
    QTest::newRow("trailing tab") << QByteArray("/a\t");
    QTest::newRow("in double quotes") << QByteArray("\"/a\"");
    QTest::newRow("in single quotes") << QByteArray("'/a'");
    // Bare, these two quotes would read back as an empty value.
    QTest::newRow("two quotes") << QByteArray("''");
    QTest::newRow("one quote") << QByteArray("'");
    QTest::newRow("opening bracket") << QByteArray("[Default]");
    QTest::newRow("comment sign") << QByteArray(";x");
    QTest::newRow("equals sign") << QByteArray("=");
    QTest::newRow("NUL and high bytes") << Raw("a\0\xff");
    QTest::newRow("long") << QByteArray(300, 'x');
}

void ProfileFileTest::writtenValueReadsBack() {
    QFETCH(QByteArray, value);

    // Each value is written into an empty file, over an old value, into a section without the key,
    // and behind a byte-order mark in a file whose lines end in CR.
    for (const char* start : {"", "[A]\nK=old\n", "[A]\r\n", "\xEF\xBB\xBF[A]\rK=old\r"}) {
        // The braces matter: with parentheses the line would declare a function named profile that
        // takes a string named start.
        ProfileFile profile{std::string(start)};
        profile.set("A", "K", Std(value));
        const auto read = profile.value("A", "K");
        QVERIFY(read.has_value());
        QCOMPARE(Bytes(*read), value);
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc output included below holds the
// meta-object through which QTest finds the slots.
QTEST_GUILESS_MAIN(ProfileFileTest)
#include "tst_profilefile.moc"
