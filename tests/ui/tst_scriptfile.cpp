// SPDX-License-Identifier: MIT
#include "core/Error.h"
#include "tests/support/Errors.h"
#include "tests/support/TestFiles.h"
#include "ui/ScriptFile.h"
#include "ui/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

// Lets QTest keep a ScriptEncoding in a data column; addColumn and QFETCH both need the type known
// to Qt's metatype system. It has to stand outside any namespace and ahead of its first use as a
// column type.
Q_DECLARE_METATYPE(ScriptEncoding)

namespace {

// What the window hands back for saving: the editor's lines joined with CR LF.
QString asEditorText(QString loaded) {
    // Works on its own copy, since replace changes the string in place. The input must hold bare
    // LF only, as loaded text does: "a\r\n" would come out as "a\r\r\n".
    return loaded.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

// Writes byte patterns to a temporary folder, then checks what loading and saving make of them:
// the text, the encoding, the exact bytes on disk or the error message. QTest runs each private
// slot as a test and takes its rows from the slot of the same name ending in _data. The tests
// share one folder and its files stay there between rows, so each test writes the files it depends
// on. The later tests go below the file level and check the Windows-1252 conversion by itself.
class TestScriptFile final : public QObject {
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void loadRefused_data();
    void loadRefused();
    void roundTrip_data();
    void roundTrip();
    void saveEncoding_data();
    void saveEncoding();
    void saveRefused_data();
    void saveRefused();
    void failedWriteKeepsOldFile();
    void saveKeepsLinkAndPermissions();
    void windows1252_data();
    void windows1252();
    void windows1252EveryByteRoundTrips();

private:
    // Lives as long as the test object and removes the folder with all its files when destroyed.
    QTemporaryDir m_dir;
};

// Each row gives the bytes on disk, the text expected in memory with LF as the only line end, and
// the encoding that loading should report.
void TestScriptFile::load_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ScriptEncoding>("encoding");

    const auto utf8 = ScriptEncoding::Utf8;
    const auto cp1252 = ScriptEncoding::Windows1252;
    QTest::newRow("CR LF line ends")
        << QByteArray("echo a\r\necho b\r\n") << QStringLiteral("echo a\necho b\n") << utf8;
    QTest::newRow("lone LF line ends")
        << QByteArray("echo a\necho b") << QStringLiteral("echo a\necho b") << utf8;
    QTest::newRow("lone CR line ends")
        << QByteArray("echo a\recho b\r") << QStringLiteral("echo a\necho b\n") << utf8;
    // The pairing runs from left to right: in "d\r\r\ne" the first CR stands alone and the second
    // joins the LF, giving two breaks. "\n\r" at the end is no pair, so it also gives two.
    QTest::newRow("mixed line ends, CR CR LF is two breaks")
        << QByteArray("a\r\nb\nc\rd\r\r\ne\n\r") << QStringLiteral("a\nb\nc\nd\n\ne\n\n") << utf8;
    // The length is passed because QByteArray would otherwise stop copying the literal at its
    // first zero byte, and the case would be lost.
    QTest::newRow("zero byte ends the text")
        << QByteArray("echo a\r\n\0echo b\r\n", 18) << QStringLiteral("echo a\n") << utf8;
    QTest::newRow("zero byte first gives an empty text")
        << QByteArray("\0echo", 5) << QString() << utf8;
    // 0xFF can't occur in UTF-8, so looking past the zero would turn the answer into Windows-1252.
    QTest::newRow("bytes after the zero do not decide the encoding")
        << QByteArray("echo \xC3\xA9\0\xFF", 9) << QStringLiteral("echo \u00E9") << utf8;
    QTest::newRow("empty file") << QByteArray() << QString() << utf8;
    QTest::newRow("UTF-8 with a no-break space")
        << QByteArray("copy\xC2\xA0\"$1\"\r\n") << QStringLiteral("copy\u00A0\"$1\"\n") << utf8;
    // The literal is split after the mark because a hex escape takes as many hex digits as follow,
    // and the "e" of "echo" is one.
    QTest::newRow("UTF-8 byte order mark is dropped") << QByteArray("\xEF\xBB\xBF"
                                                                    "echo $1\r\n")
                                                      << QStringLiteral("echo $1\n") << utf8;
    // The mark alone doesn't settle the encoding: the lone 0xE9 after it is broken UTF-8, so the
    // rest is read as Windows-1252.
    QTest::newRow("byte order mark of a Windows-1252 text is dropped too")
        << QByteArray("\xEF\xBB\xBF"
                      "echo \xE9")
        << QStringLiteral("echo \u00E9") << cp1252;
    QTest::newRow("a second byte order mark is a character")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "echo")
        << QStringLiteral("\uFEFFecho") << utf8;
    QTest::newRow("zero byte right after the byte order mark")
        << QByteArray("\xEF\xBB\xBF\0echo", 8) << QString() << utf8;
    // A leading 0xA0 can't start a UTF-8 character. 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no
    // character in Windows-1252 and come through as the code point of the same number, so no byte
    // is lost.
    QTest::newRow("not UTF-8 is read as Windows-1252")
        << QByteArray("\xA0\x80\x81\x8D\x8F\x90\x9D\x9F\xE9\r\n")
        << QStringLiteral("\u00A0\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00E9\n") << cp1252;
    QTest::newRow("UTF-8 cut short at the end is Windows-1252")
        << QByteArray("caf\xC3") << QStringLiteral("caf\u00C3") << cp1252;
    // These three bytes would be U+D800 by plain bit arithmetic, but UTF-8 forbids surrogates, so
    // they are read as three separate characters.
    QTest::newRow("encoded surrogate is not UTF-8")
        << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ED\u00A0\u20AC") << cp1252;

    // 10,919 lines "x" with CR LF and a last "x": 32,758 bytes on disk.
    QTest::newRow("exactly the size limit loads")
        << QByteArray("x\r\n").repeated(10919) + "x"
        << QStringLiteral("x\n").repeated(10919) + QStringLiteral("x") << utf8;
}

void TestScriptFile::load() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(ScriptEncoding, encoding);

    const QString name = m_dir.filePath(QStringLiteral("load.bsc"));
    QVERIFY(writeFile(name, bytes));
    const LoadedScript script = LoadScriptFile(name);
    QCOMPARE(script.text, text);
    QCOMPARE(script.encoding, encoding);
}

void TestScriptFile::loadRefused_data() {
    QTest::addColumn<QString>("name");     // under the temporary folder unless absolute
    QTest::addColumn<QByteArray>("bytes"); // written there first, when not empty
    QTest::addColumn<QString>("error");    // "%1" stands for the name

    // 10,919 times 3 plus 2 is 32,759 bytes, one more than the largest file that loads.
    QTest::newRow("one byte over the limit")
        << QStringLiteral("big.bsc") << QByteArray("x\r\n").repeated(10919) + "xy"
        << QStringLiteral("Text greater than 32K");
    // 16,379 times 2 plus 1 is 32,759 bytes, though the joined text would have only 16,380
    // characters. A check made after joining would let it pass.
    QTest::newRow("size counts the bytes before line ends are joined")
        << QStringLiteral("breaks.bsc") << QByteArray("\r\n").repeated(16379) + "x"
        << QStringLiteral("Text greater than 32K");
    // Neither a device nor a pipe is read: one may never end, the other waits for a writer.
    QTest::newRow("a device that never ends")
        << QStringLiteral("/dev/zero") << QByteArray() << QStringLiteral("Cannot open file %1");
    QTest::newRow("a pipe without a writer")
        << QStringLiteral("pipe.bsc") << QByteArray() << QStringLiteral("Cannot open file %1");
    QTest::newRow("missing file") << QStringLiteral("missing.bsc") << QByteArray()
                                  << QStringLiteral("Cannot open file %1");
    QTest::newRow("a folder") << QStringLiteral(".") << QByteArray()
                              << QStringLiteral("Cannot open file %1");
    QTest::newRow("path through a regular file")
        << QStringLiteral("plain.txt/script.bsc") << QByteArray()
        << QStringLiteral("Cannot open file %1");
}

void TestScriptFile::loadRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    // Written for every row, so that "plain.txt/script.bsc" meets a regular file where a folder is
    // needed, even when that row runs alone.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain.txt")), "echo\r\n"));
    const QString fileName = QDir::isAbsolutePath(name) ? name : m_dir.filePath(name);
    // Empty bytes mean that nothing is created, which keeps the missing file missing and leaves
    // the device and the folder alone.
    if (!bytes.isEmpty())
        QVERIFY(writeFile(fileName, bytes));
    // Mode 0600 lets the owner open the pipe, so the refusal can't come from permissions. mkfifo
    // fails on an existing name, so only one row can use this one.
    if (name == QLatin1String("pipe.bsc"))
        QCOMPARE(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
    // replace leaves a message without "%1" as it is, so the size rows and the path rows can share
    // this line.
    QCOMPARE(ErrorOf([&] { LoadScriptFile(fileName); }),
             error.replace(QStringLiteral("%1"), QDir::toNativeSeparators(fileName)));
}

// The rows use CR LF only. Other line ends can't come back unchanged: a lone LF loads as LF and
// asEditorText turns it into CR LF.
void TestScriptFile::roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ScriptEncoding>("encoding");

    QTest::newRow("UTF-8 with a no-break space")
        << QByteArray("copy\xC2\xA0\"$1\" \"$3/$4.bak\"\r\necho \xE2\x82\xAC\r\n")
        << ScriptEncoding::Utf8;
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                                "echo $1\r\n")
                                                  << ScriptEncoding::Utf8;
    // Includes the five bytes Windows-1252 leaves undefined, which must survive the way through
    // QString and back.
    QTest::newRow("Windows-1252 with a no-break space and every byte 0x80-0x9F")
        << QByteArray("copy\xA0$1\r\n") + QByteArray("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89"
                                                     "\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\x93"
                                                     "\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D"
                                                     "\x9E\x9F\r\n\xE9\xFF")
        << ScriptEncoding::Windows1252;
    QTest::newRow("no line break after the last line")
        << QByteArray("echo a\r\necho b") << ScriptEncoding::Utf8;
    QTest::newRow("only empty lines") << QByteArray("\r\n\r\n\r\n") << ScriptEncoding::Utf8;
    QTest::newRow("empty file") << QByteArray() << ScriptEncoding::Utf8;
}

void TestScriptFile::roundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(ScriptEncoding, encoding);

    const QString first = m_dir.filePath(QStringLiteral("first.bsc"));
    const QString second = m_dir.filePath(QStringLiteral("second.bsc"));
    QVERIFY(writeFile(first, bytes));
    const LoadedScript script = LoadScriptFile(first);
    QCOMPARE(script.encoding, encoding);
    // The byte order mark is no longer in the text after loading, so its flag has to be passed on;
    // without it the marked row would come back three bytes short.
    QCOMPARE(
        SaveScriptFile(second, asEditorText(script.text), script.encoding, script.byteOrderMark),
        encoding);
    QCOMPARE(readAll(second), bytes);
}

// readIn is the encoding the script had when loaded, written the one it is saved in. They differ
// when the text holds a character the first can't express.
void TestScriptFile::saveEncoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<ScriptEncoding>("readIn");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ScriptEncoding>("written");

    QTest::newRow("Windows-1252 text stays Windows-1252")
        << QStringLiteral("echo \u00E9\u20AC\r\n") << ScriptEncoding::Windows1252
        << QByteArray("echo \xE9\x80\r\n") << ScriptEncoding::Windows1252;
    // The whole file changes, not just the new character: é, one byte 0xE9 before, is written as
    // 0xC3 0xA9.
    QTest::newRow("a character Windows-1252 lacks turns the file to UTF-8")
        << QStringLiteral("echo \u00E9 \u2603") << ScriptEncoding::Windows1252
        << QByteArray("echo \xC3\xA9 \xE2\x98\x83") << ScriptEncoding::Utf8;
    // Byte 0x80 already stands for the euro sign, so U+0080 has no byte of its own, unlike U+0081,
    // which keeps its number.
    QTest::newRow("a control character Windows-1252 lacks turns the file to UTF-8")
        << QStringLiteral("\u0080") << ScriptEncoding::Windows1252 << QByteArray("\xC2\x80")
        << ScriptEncoding::Utf8;
    QTest::newRow("UTF-8 stays UTF-8 when Windows-1252 could hold it")
        << QStringLiteral("\u00E9") << ScriptEncoding::Utf8 << QByteArray("\xC3\xA9")
        << ScriptEncoding::Utf8;
}

void TestScriptFile::saveEncoding() {
    QFETCH(QString, text);
    QFETCH(ScriptEncoding, readIn);
    QFETCH(QByteArray, bytes);
    QFETCH(ScriptEncoding, written);

    const QString name = m_dir.filePath(QStringLiteral("encoded.bsc"));
    QCOMPARE(SaveScriptFile(name, text, readIn), written);
    QCOMPARE(readAll(name), bytes);
    // The batch file gets the same bytes as the script file.
    QCOMPARE(EncodeScript(text, readIn), bytes);
    // ScriptEncodingFor has to name the same encoding that SaveScriptFile returned for this text,
    // here without writing a file.
    QCOMPARE(ScriptEncodingFor(text, readIn), written);
}

void TestScriptFile::saveRefused_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("the name is a folder") << QStringLiteral("folder");
    QTest::newRow("path through a regular file") << QStringLiteral("plain.txt/script.bsc");
    QTest::newRow("missing folder") << QStringLiteral("missing/script.bsc");
}

void TestScriptFile::saveRefused() {
    QFETCH(QString, name);

    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain.txt")), "old text\r\n"));
    const QString fileName = m_dir.filePath(name);
    QCOMPARE(
        ErrorOf([&] { SaveScriptFile(fileName, QStringLiteral("echo"), ScriptEncoding::Utf8); }),
        QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(fileName)));
    // A refused save must also leave what was in the way: the folder is still a folder and the
    // regular file keeps its content.
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("folder"))).isDir());
    QCOMPARE(readAll(m_dir.filePath(QStringLiteral("plain.txt"))), QByteArray("old text\r\n"));
}

void TestScriptFile::failedWriteKeepsOldFile() {
    // A file size limit refuses the write for root too, as a full disk would.
    const QString name = m_dir.filePath(QStringLiteral("kept.bsc"));
    QVERIFY(writeFile(name, "old\r\n"));
    // 24 bytes times 100 gives 2,400, far above the 64 byte limit set below, while the old file
    // has only 5.
    const QString text = QStringLiteral("echo a long new script\r\n").repeated(100);

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error instead, so this must come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit changes. A process may raise that again up to the hard limit, whereas a
    // lowered hard limit couldn't be undone without privileges.
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = ErrorOf([&] { SaveScriptFile(name, text, ScriptEncoding::Utf8); });
    // Restored before any comparison, because a failing QCOMPARE leaves the function at once and
    // the limit covers every file the process writes. The signal handler follows, once the limit
    // can no longer trigger it.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(error, QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(name)));
    QCOMPARE(readAll(name), QByteArray("old\r\n"));
    // The wildcard also finds a leftover whose name begins with that of the script, such as a
    // partly written temporary file.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept.bsc*")}, QDir::Files),
             QStringList{QStringLiteral("kept.bsc")});
}

void TestScriptFile::saveKeepsLinkAndPermissions() {
    const QString target = m_dir.filePath(QStringLiteral("target.bsc"));
    const QString link = m_dir.filePath(QStringLiteral("link.bsc"));
    QVERIFY(writeFile(target, "old\r\n"));
    // Owner read and write plus group read, 0640, so that a mode reset by saving shows up in the
    // last comparison.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, link));

    SaveScriptFile(link, QStringLiteral("new\r\n"), ScriptEncoding::Utf8);
    // Replacing the name itself would put a regular file where the link was and leave the target
    // with its old text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new\r\n"));
    // The user bits repeat the owner's or other's for the running user; leave them out.
    const QFile::Permissions stored = QFileInfo(target).permissions() & ~QFile::Permissions(0x0700);
    QCOMPARE(stored, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

void TestScriptFile::windows1252_data() {
    QTest::addColumn<QByteArray>("byte");
    QTest::addColumn<QString>("character");

    QTest::newRow("ASCII") << QByteArray("A") << QStringLiteral("A");
    QTest::newRow("euro sign") << QByteArray("\x80") << QStringLiteral("\u20AC");
    QTest::newRow("undefined 0x81 keeps its number")
        << QByteArray("\x81") << QStringLiteral("\u0081");
    QTest::newRow("undefined 0x9D keeps its number")
        << QByteArray("\x9D") << QStringLiteral("\u009D");
    // From 0xA0 upwards byte and code point are equal, so 0x9F is the last byte that may map
    // elsewhere.
    QTest::newRow("last of the table") << QByteArray("\x9F") << QStringLiteral("\u0178");
    QTest::newRow("no-break space") << QByteArray("\xA0") << QStringLiteral("\u00A0");
    QTest::newRow("top byte") << QByteArray("\xFF") << QStringLiteral("\u00FF");
}

void TestScriptFile::windows1252() {
    QFETCH(QByteArray, byte);
    QFETCH(QString, character);

    QCOMPARE(DecodeWindows1252(byte), character);
    // DecodeScript must agree with the direct conversion when told the encoding.
    QCOMPARE(DecodeScript(byte, ScriptEncoding::Windows1252), character);
}

void TestScriptFile::windows1252EveryByteRoundTrips() {
    QByteArray all;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256. The zero
    // byte is included: the conversion itself doesn't stop there, though loading a file does.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = DecodeWindows1252(all);
    // One character for each byte, 256 in all.
    QCOMPARE(text.size(), all.size());
    // The encoder returns an optional, empty when it can't encode the text. The substitute turns
    // that into an ordinary mismatch with readable output.
    QCOMPARE(EncodeWindows1252(text).value_or(QByteArray("<none>")), all);
}

// Provides a main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestScriptFile)
#include "tst_scriptfile.moc"
