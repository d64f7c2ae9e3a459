// SPDX-License-Identifier: MIT
#include "core/Error.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsValues.h"
#include "tests/support/Errors.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using zembrot::DialogId;
using zembrot::PathStyle;
using zembrot::Settings;

// Lets the path style be a test column.
Q_DECLARE_METATYPE(zembrot::PathStyle)

namespace {

// The lines of a settings file that are none of ours: everything but blank
// lines, our three section headers and lines of our keys. A write must keep
// them all, in order.
QList<QByteArray> ForeignLines(const QByteArray& bytes) {
    // Lower case, because each line is lowered before the comparison. A key the writer gains must
    // be added here too, or its line would count as foreign and the comparison before and after a
    // write would fail.
    static const QList<QByteArray> ours = {
        "top",  "left",       "width",      "height", "script", "mode",     "runin",
        "jobs", "quotenames", "moretokens", "input",  "output", "batchdir", "filesdir"};
    static const QList<QByteArray> sections = {"[default]", "[options]", "[files]"};
    QList<QByteArray> kept;
    // CR LF, LF and a CR alone each end a line; a byte-order mark is no text.
    QByteArray lines = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray& line : lines.split('\n')) {
        // The trimmed, lowered copy serves only to classify the line. The original is what gets
        // kept, so a write that changed a foreign line's case or blanks would be noticed.
        const QByteArray text = line.trimmed().toLower();
        if (text.isEmpty() || sections.contains(text))
            continue;
        // Above 0, so that a line beginning with an equals sign, which has no key, stays foreign.
        // The section is not considered: one of our keys under a foreign header is left out as
        // well.
        const qsizetype equals = text.indexOf('=');
        if (equals > 0 && ours.contains(text.left(equals).trimmed()))
            continue;
        kept.append(line);
    }
    return kept;
}

// The enumerator's number is the index into the array. Returning a reference lets a test assign a
// folder as well as compare one.
std::string& Folder(Settings& settings, DialogId dialog) {
    return settings.dialogFolders[static_cast<std::size_t>(dialog)];
}

// The closing slash is needed, as file names are appended directly: the default run file is
// expected to be this string plus RUN_BAT.BAT.
std::string Dir(const QTemporaryDir& folder) {
    return folder.path().toStdString() + "/";
}

// Everything beside the program in the folder, as the tests keep it.
zembrot::ProgramFiles Beside(const std::string& programDirectory) {
    return zembrot::FilesBesideProgram(programDirectory);
}
std::string IniFile(const std::string& programDirectory) {
    return Beside(programDirectory).settingsFile;
}

QString IniPath(const QTemporaryDir& folder) {
    return folder.filePath("ZEMBROT.INI");
}

// The whole text, compared exactly, so a change of wording in the program has to be made here as
// well.
QByteArray Message(const QString& iniPath) {
    return "Unable to write to " + iniPath.toUtf8();
}

// Writes through the helper program under a file size limit, which refuses a
// write for root too.
struct WriterResult {
    // These starting values mean that the helper did not finish, which a caller must be able to
    // tell from a finished run that failed.
    bool ran = false;
    int exitCode = -1;
    QByteArray error;
};

WriterResult RunWriter(const QString& folder, int sizeLimit) {
    QProcess process;
    // The helper expects its folder argument to end in a slash; the limit is in bytes.
    process.start(QStringLiteral(ZEMBROT_SETTINGS_WRITER),
                  {folder + "/", QString::number(sizeLimit)});
    // Gives up after 30 seconds, leaving ran false.
    if (!process.waitForFinished(30000))
        return {};
    return {true, process.exitCode(), process.readAllStandardError()};
}

} // namespace

// Tests reading and writing settings mostly through a real ZEMBROT.INI in a temporary folder made
// anew for each row. Tests of reading write bytes and compare the Settings that come back; tests
// of writing compare the bytes on disk; a few do both to see that values survive the round trip.
// The last ones check what is left behind when the target is a pipe, a folder, a link or a file
// that cannot grow.
class SettingsFileTest final : public QObject {
    Q_OBJECT

private slots:
    void integerForms_data();
    void integerForms();
    void modeWrapsToSixteenBits_data();
    void modeWrapsToSixteenBits();
    void runChoices_data();
    void runChoices();
    void switches_data();
    void switches();
    void initialDirectory_data();
    void initialDirectory();
    void firstStartWithoutFile();
    void newFileAndNeverConfirmedDialog();
    void writeKeepsHandWrittenFile_data();
    void writeKeepsHandWrittenFile();
    void badInput_data();
    void badInput();
    void readDoesNotWaitOnPipe();
    void refusedWrite_data();
    void refusedWrite();
    void failedWriteKeepsOldFile();
    void symbolicLinkFollowed();
};

void SettingsFileTest::integerForms_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    // The same number stands in integerForms as the substitute for a missing coordinate. No row
    // parses to 111, so a refused value cannot be mistaken for an accepted one.
    const int fallback = 111;
    QTest::newRow("0x hex") << QByteArray("0x2") << 2;
    QTest::newRow("0X hex, capital letters") << QByteArray("0X1f") << 31;
    QTest::newRow("dollar hex") << QByteArray("$2") << 2;
    QTest::newRow("dollar hex, letters") << QByteArray("$ff") << 255;
    // A sign may stand before the dollar form, though not before 0x, as a later row shows.
    QTest::newRow("negative dollar hex") << QByteArray("-$10") << -16;
    QTest::newRow("word") << QByteArray("two") << fallback;
    QTest::newRow("decimal") << QByteArray("7") << 7;
    // The quotes carry the blank past the trimming of the INI layer, so it is the number parser
    // that has to accept it.
    QTest::newRow("leading blank and minus") << QByteArray("\" -20\"") << -20;
    QTest::newRow("plus sign") << QByteArray("+5") << 5;
    QTest::newRow("empty") << QByteArray("") << fallback;
    QTest::newRow("0x without digits") << QByteArray("0x") << fallback;
    QTest::newRow("dollar without digits") << QByteArray("$") << fallback;
    QTest::newRow("sign without digits") << QByteArray("-") << fallback;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // A number out of range is refused, neither clamped to the largest nor wrapped to a negative
    // one.
    QTest::newRow("one past the largest") << QByteArray("2147483648") << fallback;
    // The LL suffix makes the literal wide enough before the minus applies; the result then fits
    // an int exactly.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    QTest::newRow("one below the smallest") << QByteArray("-2147483649") << fallback;
    // 0x80000000 is 2147483648, one too many. Hex digits are not read as a bit pattern, which
    // would make it the smallest negative number.
    QTest::newRow("hex past 32 signed bits") << QByteArray("0x80000000") << fallback;
    QTest::newRow("dollar hex past 32 signed bits") << QByteArray("$FFFFFFFF") << fallback;
    QTest::newRow("many digits") << QByteArray("99999999999999999999999") << fallback;
    // The value decides and not the length: this has more than twenty digits, like some refused
    // numbers, yet is 42.
    QTest::newRow("leading zeros") << QByteArray("000000000000000000000042") << 42;
    // The whole text must be a number; a good beginning is not enough.
    QTest::newRow("digits then letters") << QByteArray("12abc") << fallback;
    QTest::newRow("blank inside") << QByteArray("1 2") << fallback;
    // Decimal accepts a leading blank, the 0x form does not.
    QTest::newRow("blank before 0x") << QByteArray("\" 0x2\"") << fallback;
    QTest::newRow("sign before 0x") << QByteArray("-0x2") << fallback;
    QTest::newRow("sign after 0x") << QByteArray("0x-2") << fallback;
}

// Through the file, so that the layer's trimming is part of what is tested.
void SettingsFileTest::integerForms() {
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    QTemporaryDir folder;
    QVERIFY(writeFile(IniPath(folder), "[Default]\nTop=" + value + "\n"));
    // A value that is no number leaves the window's own coordinate.
    QCOMPARE(zembrot::ReadSettings(Beside(Dir(folder))).top.value_or(111), expected);
}

// Mode is read as a 32-bit number first and then cut to its low sixteen bits, taken as signed. A
// number that fails the first step gives the default and is not cut.
void SettingsFileTest::modeWrapsToSixteenBits_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    // The reader does not limit the mode to the values the program knows, so callers must expect
    // others.
    QTest::newRow("outside 0..2 unchanged") << QByteArray("7") << 7;
    QTest::newRow("negative unchanged") << QByteArray("-1") << -1;
    QTest::newRow("past 32 bits gives the default") << QByteArray("2147483648") << 0;
    // 32768 is one more than sixteen signed bits hold, so it becomes 32768 - 65536 = -32768.
    QTest::newRow("32768 wraps negative") << QByteArray("32768") << -32768;
    // 65537 - 65536 = 1, so an odd number in the file can turn into an ordinary mode.
    QTest::newRow("65537 wraps to 1") << QByteArray("65537") << 1;
    QTest::newRow("$FFFF wraps to -1") << QByteArray("$FFFF") << -1;
    // The number is 0x7FFFFFFF, whose low sixteen bits are all set: -1.
    QTest::newRow("largest 32-bit wraps to -1") << QByteArray("2147483647") << -1;
}

void SettingsFileTest::modeWrapsToSixteenBits() {
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    QTemporaryDir folder;
    QVERIFY(writeFile(IniPath(folder), "[Options]\nMode=" + value + "\n"));
    QCOMPARE(int(zembrot::ReadSettings(Beside(Dir(folder))).mode), expected);
}

// Zero jobs means the option is off, which is also where negative numbers and words end up. The
// upper bound is 1024.
void SettingsFileTest::runChoices_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("inTerminal");
    QTest::addColumn<int>("jobs");

    QTest::newRow("missing: in the window, as one batch") << QByteArray() << false << 0;
    QTest::newRow("terminal") << QByteArray("RunIn=Terminal\n") << true << 0;
    QTest::newRow("terminal in another case, quoted")
        << QByteArray("runin = \"TERMINAL\"\n") << true << 0;
    QTest::newRow("window") << QByteArray("RunIn=Window\n") << false << 0;
    // Only the word Terminal, in any case, selects the terminal; an unknown word is no error.
    QTest::newRow("another word is the window") << QByteArray("RunIn=xterm\n") << false << 0;
    QTest::newRow("jobs") << QByteArray("Jobs=4\n") << false << 4;
    QTest::newRow("negative jobs are off") << QByteArray("Jobs=-3\n") << false << 0;
    // Clamped here, unlike a negative number, which switches the option off.
    QTest::newRow("jobs past the most") << QByteArray("Jobs=100000\n") << false << 1024;
    QTest::newRow("jobs that are no number are off") << QByteArray("Jobs=all\n") << false << 0;
}

void SettingsFileTest::runChoices() {
    QFETCH(QByteArray, options);
    QFETCH(bool, inTerminal);
    QFETCH(int, jobs);

    QTemporaryDir folder;
    QVERIFY(writeFile(IniPath(folder), "[Options]\n" + options));
    const Settings read = zembrot::ReadSettings(Beside(Dir(folder)));
    QCOMPARE(read.runIn == zembrot::RunIn::Terminal, inTerminal);
    QCOMPARE(read.jobs, jobs);
    // Written back as read.
    zembrot::WriteSettings(IniFile(Dir(folder)), read);
    // The second read must give what the first one did, so the value as understood is stored:
    // Jobs=100000 was read as 1024 and has to come back as 1024.
    const Settings again = zembrot::ReadSettings(Beside(Dir(folder)));
    QCOMPARE(again.runIn, read.runIn);
    QCOMPARE(again.jobs, read.jobs);
}

void SettingsFileTest::switches_data() {
    QTest::addColumn<QByteArray>("options"); // the lines of [Options]
    QTest::addColumn<bool>("quoteNames");
    QTest::addColumn<bool>("moreTokens");

    // The two defaults are opposite, so a default applied to the wrong switch would show.
    QTest::newRow("missing: names quoted, no more tokens") << QByteArray() << true << false;
    QTest::newRow("both off") << QByteArray("QuoteNames=0\nMoreTokens=0\n") << false << false;
    QTest::newRow("both on, keys in any case")
        << QByteArray("quotenames=1\nMORETOKENS=1\n") << true << true;
    // The switches accept the number forms of the coordinates: 0x0 is 0 and turns quoting off.
    QTest::newRow("a number in another form") << QByteArray("QuoteNames=0x0\n") << false << false;
    QTest::newRow("unreadable: the defaults")
        << QByteArray("QuoteNames=off\nMoreTokens=yes\n") << true << false;
    // Other numbers do not count as on. MoreTokens=-1 stays off, and QuoteNames=2 is on only
    // because that is its default.
    QTest::newRow("neither 0 nor 1: the defaults")
        << QByteArray("QuoteNames=2\nMoreTokens=-1\n") << true << false;
    QTest::newRow("empty: the defaults")
        << QByteArray("QuoteNames=\nMoreTokens=\n") << true << false;
}

void SettingsFileTest::switches() {
    QFETCH(QByteArray, options);
    QFETCH(bool, quoteNames);
    QFETCH(bool, moreTokens);

    QTemporaryDir folder;
    QVERIFY(writeFile(IniPath(folder), "[Options]\n" + options));
    const Settings settings = zembrot::ReadSettings(Beside(Dir(folder)));
    QCOMPARE(settings.quoteNames, quoteNames);
    QCOMPARE(settings.moreTokens, moreTokens);
}

// The folder handed to a dialog loses one closing separator unless that would destroy a root. What
// counts as separator and as root depends on the path style, which is passed in, so both styles
// are tested on one platform.
void SettingsFileTest::initialDirectory_data() {
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("DOS folder loses its backslash")
        << PathStyle::Dos << QByteArray("C:\\DOS\\") << QByteArray("C:\\DOS");
    QTest::newRow("DOS drive root keeps it")
        << PathStyle::Dos << QByteArray("C:\\") << QByteArray("C:\\");
    // Under Dos the exception goes by length: three characters ending in a backslash are kept even
    // when they name no drive.
    QTest::newRow("DOS three characters ending in backslash")
        << PathStyle::Dos << QByteArray("ab\\") << QByteArray("ab\\");
    // One character is not three, so the exception does not apply and nothing is left.
    QTest::newRow("DOS lone backslash is dropped")
        << PathStyle::Dos << QByteArray("\\") << QByteArray("");
    QTest::newRow("DOS drive only") << PathStyle::Dos << QByteArray("C:") << QByteArray("C:");
    QTest::newRow("DOS without separator")
        << PathStyle::Dos << QByteArray("C:\\DOS") << QByteArray("C:\\DOS");
    QTest::newRow("DOS slash is no separator")
        << PathStyle::Dos << QByteArray("C:/x/") << QByteArray("C:/x/");
    QTest::newRow("POSIX folder loses its slash")
        << PathStyle::Posix << QByteArray("/home/ann/") << QByteArray("/home/ann");
    QTest::newRow("POSIX root keeps it") << PathStyle::Posix << QByteArray("/") << QByteArray("/");
    // The length of three matters only under Dos; here the root is the single slash.
    QTest::newRow("POSIX three characters are no root")
        << PathStyle::Posix << QByteArray("/a/") << QByteArray("/a");
    QTest::newRow("POSIX backslash is no separator")
        << PathStyle::Posix << QByteArray("C:\\DOS\\") << QByteArray("C:\\DOS\\");
    QTest::newRow("empty stays empty") << PathStyle::Posix << QByteArray("") << QByteArray("");
}

void SettingsFileTest::initialDirectory() {
    QFETCH(PathStyle, style);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);

    QCOMPARE(Bytes(zembrot::InitialDirectory(Std(value), style)), expected);
}

void SettingsFileTest::firstStartWithoutFile() {
    QTemporaryDir folder;
    const std::string dir = Dir(folder);
    const Settings settings = zembrot::ReadSettings(Beside(dir));

    // No coordinate: the window keeps the placement it was created with.
    QVERIFY(!settings.top && !settings.left && !settings.width && !settings.height);
    // Unlike the coordinates, the mode, the switches and the paths always get a usable value from
    // the reader: here they are its defaults, with the run file and each dialog folder placed
    // beside the program.
    QCOMPARE(int(settings.mode), 0);
    QVERIFY(settings.quoteNames && !settings.moreTokens);
    QCOMPARE(settings.batchFilePath, dir + "RUN_BAT.BAT");
    for (const std::string& stored : settings.dialogFolders)
        QCOMPARE(stored, dir);
    // Reading alone must not create the file.
    QVERIFY(!QFileInfo::exists(IniPath(folder)));
}

void SettingsFileTest::newFileAndNeverConfirmedDialog() {
    QTemporaryDir folder;
    const std::string dir = Dir(folder);
    Settings written;
    written.top = -20;
    written.left = 5;
    written.width = 300;
    written.height = 200;
    written.batchFilePath = dir + "RUN_BAT.BAT"; // after a run in Execute mode
    written.mode = 0;
    written.quoteNames = false;
    written.moreTokens = true;
    Folder(written, DialogId::OpenScript) = "/scripts/";
    Folder(written, DialogId::SaveBatch) = "/batches/";
    Folder(written, DialogId::OpenFiles) = "/data/";
    // SaveScript was never confirmed.
    zembrot::WriteSettings(IniFile(dir), written);

    // A new file has its sections and keys in this fixed order, with LF ends and a blank line
    // between sections. The dialogs map to keys as follows: OpenScript to Input, SaveScript to
    // Output, SaveBatch to BatchDir and OpenFiles to FilesDir.
    const QByteArray expected = "[Default]\nTop=-20\nLeft=5\nWidth=300\nHeight=200\n\n"
                                "[Options]\nScript=" +
                                QByteArray::fromStdString(dir) +
                                "RUN_BAT.BAT\nMode=0\nRunIn=Window\nJobs=0\nQuoteNames=0\n"
                                "MoreTokens=1\n\n"
                                "[Files]\nInput=/scripts/\nOutput=\nBatchDir=/batches/\n"
                                "FilesDir=/data/\n";
    QCOMPARE(readAll(IniPath(folder)), expected);
    // A single entry means that no temporary file is left behind.
    QCOMPARE(Entries(folder.path()), QStringList{"ZEMBROT.INI"});

    // Present and empty is no default.
    Settings read = zembrot::ReadSettings(Beside(dir));
    QCOMPARE(read.top, std::optional<int>(-20));
    QCOMPARE(read.batchFilePath, written.batchFilePath);
    QVERIFY(!read.quoteNames && read.moreTokens);
    // The dialog that was not confirmed comes back empty, not as the program's folder, which is
    // used only when the key is missing.
    QCOMPARE(read.dialogFolders, written.dialogFolders);
}

// Each row shares the settings built in writeKeepsHandWrittenFile and differs only in the file
// they are written over. The after column is the full file, so untouched lines are checked along
// with the changed ones.
void SettingsFileTest::writeKeepsHandWrittenFile_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Top=999 under [Tools] stays, as keys are looked up within their section. In the others only
    // the value changes: "  top = 5" becomes "  top = -20" with its indent, and Script loses its
    // quotes because the new path needs none. MoreTokens is the one key missing, and joins after
    // quotenames.
    QTest::newRow("CR LF file with every key, comments and a foreign section")
        << QByteArray("; Zembrot settings, edited by hand\r\n"
                      "\r\n"
                      "[Tools]\r\n"
                      "Editor = vi\r\n"
                      "Top=999\r\n"
                      "\r\n"
                      "[default]\r\n"
                      "  top = 5\r\n"
                      "Left=\t7\r\n"
                      "Width=300 \r\n"
                      "height=200\r\n"
                      "; the window's frame\r\n"
                      "\r\n"
                      "[Options]\r\n"
                      "Script = \"/old/RUN.BAT\"\r\n"
                      "Mode=1\r\n"
                      "RunIn=Window\r\n"
                      "Jobs=0\r\n"
                      "quotenames = 0\r\n"
                      "\r\n"
                      "[Files]\r\n"
                      "Input=\r\n"
                      "Output=/old/out/\r\n"
                      "BatchDir=/old/batch/\r\n"
                      "FilesDir=/old/files/\r\n"
                      "; end\r\n")
        << QByteArray("; Zembrot settings, edited by hand\r\n"
                      "\r\n"
                      "[Tools]\r\n"
                      "Editor = vi\r\n"
                      "Top=999\r\n"
                      "\r\n"
                      "[default]\r\n"
                      "  top = -20\r\n"
                      "Left=\t7\r\n"
                      "Width=310\r\n"
                      "height=200\r\n"
                      "; the window's frame\r\n"
                      "\r\n"
                      "[Options]\r\n"
                      "Script = /p/RUN_BAT.BAT\r\n"
                      "Mode=0\r\n"
                      "RunIn=Terminal\r\n"
                      "Jobs=8\r\n"
                      "quotenames = 1\r\n"
                      "MoreTokens=0\r\n"
                      "\r\n"
                      "[Files]\r\n"
                      "Input=/s/\r\n"
                      "Output=\r\n"
                      "BatchDir=/b/\r\n"
                      "FilesDir=/f/\r\n"
                      "; end\r\n");
    // If the mark hid the header, a second [Default] would be added at the end. The two missing
    // sections are appended in CR LF, each after a blank line.
    QTest::newRow("byte-order mark kept, and its first section found")
        << QByteArray("\xEF\xBB\xBF[Default]\r\n"
                      "Top=1\r\n"
                      "Left=2\r\n"
                      "Width=3\r\n"
                      "Height=4\r\n")
        << QByteArray("\xEF\xBB\xBF[Default]\r\n"
                      "Top=-20\r\n"
                      "Left=7\r\n"
                      "Width=310\r\n"
                      "Height=200\r\n"
                      "\r\n"
                      "[Options]\r\n"
                      "Script=/p/RUN_BAT.BAT\r\n"
                      "Mode=0\r\n"
                      "RunIn=Terminal\r\n"
                      "Jobs=8\r\n"
                      "QuoteNames=1\r\n"
                      "MoreTokens=0\r\n"
                      "\r\n"
                      "[Files]\r\n"
                      "Input=/s/\r\n"
                      "Output=\r\n"
                      "BatchDir=/b/\r\n"
                      "FilesDir=/f/\r\n");
    // Each missing key goes behind the last key present at that moment, so Script lands after Mode
    // here, though a new file has them the other way round. The comment stays above [Options], and
    // Key=Value gets a line end before [Files] is added.
    QTest::newRow("LF file missing keys and a section, no final line end")
        << QByteArray("[Default]\n"
                      "Top=1\n"
                      "\n"
                      "; options by hand\n"
                      "[Options]\n"
                      "Mode=2\n"
                      "[Extra]\n"
                      "Key=Value")
        << QByteArray("[Default]\n"
                      "Top=-20\n"
                      "Left=7\n"
                      "Width=310\n"
                      "Height=200\n"
                      "\n"
                      "; options by hand\n"
                      "[Options]\n"
                      "Mode=0\n"
                      "Script=/p/RUN_BAT.BAT\n"
                      "RunIn=Terminal\n"
                      "Jobs=8\n"
                      "QuoteNames=1\n"
                      "MoreTokens=0\n"
                      "[Extra]\n"
                      "Key=Value\n"
                      "\n"
                      "[Files]\n"
                      "Input=/s/\n"
                      "Output=\n"
                      "BatchDir=/b/\n"
                      "FilesDir=/f/\n");
}

void SettingsFileTest::writeKeepsHandWrittenFile() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir folder;
    QVERIFY(writeFile(IniPath(folder), before));
    Settings settings;
    settings.top = -20;
    settings.left = 7;
    settings.width = 310;
    settings.height = 200;
    settings.batchFilePath = "/p/RUN_BAT.BAT";
    settings.mode = 0;
    settings.runIn = zembrot::RunIn::Terminal;
    settings.jobs = 8;
    // The SaveScript folder and both switches are left at their defaults, which is where Output=,
    // QuoteNames=1 and MoreTokens=0 in the expected files come from.
    Folder(settings, DialogId::OpenScript) = "/s/";
    Folder(settings, DialogId::SaveBatch) = "/b/";
    Folder(settings, DialogId::OpenFiles) = "/f/";
    zembrot::WriteSettings(IniFile(Dir(folder)), settings);
    QCOMPARE(readAll(IniPath(folder)), after);
}

// The columns hold what is read from each file. A top of 10 means that no coordinate was found,
// since badInput puts that number in place of a missing one.
void SettingsFileTest::badInput_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("mode");
    // "%d" stands for the program's folder.
    QTest::addColumn<QByteArray>("script");

    // Expected when Script is missing; badInput replaces the mark once the folder's name is known.
    const QByteArray runFile = "%dRUN_BAT.BAT";
    QTest::newRow("empty file") << QByteArray() << 10 << 0 << runFile;
    QTest::newRow("no sections") << QByteArray("Top=5\nMode=2\nScript=x\n") << 10 << 0 << runFile;
    QTest::newRow("lines without equals sign")
        << QByteArray("[Default]\nTop\n5\n[Options]\nMode 2\nScript\n") << 10 << 0 << runFile;
    // Mode=2 stands above the header and so belongs to no section; the mode stays 0 while Script
    // below it is read.
    QTest::newRow("key before any section")
        << QByteArray("Mode=2\n[Options]\nScript=s\n") << 10 << 0 << QByteArray("s");
    // The NUL behind Mode=1 makes that value no number, hence mode 0, whereas Script keeps its NUL
    // as data. The literals are split before the b because a hex escape takes every hex digit that
    // follows: \x00b would be the single byte 0x0B.
    QTest::newRow("binary bytes and NULs")
        << Raw("\x00\xff\xfe\n[Default]\nTop=3\n\x01\x02=\x03\n[Options]\n"
               "Script=a\x00"
               "b\nMode=1\x00\n\x00")
        << 3 << 0
        << Raw("a\x00"
               "b");
    QByteArray large;
    // The loop stops at the first whole line that reaches 10 MiB, so one more MiB leaves room for
    // the overshoot without growing the buffer.
    large.reserve(11 << 20);
    while (large.size() < (10 << 20))
        large += "; filler line of a large hand-made file \x01\x7f\xff\r\n";
    QTest::newRow("10 MB file") << large + "[Default]\nTop=4\n[Options]\nMode=2\n"
                                << 4 << 2 << runFile;
    const QByteArray longValue(1 << 20, 'x');
    // The long text appears twice, once in a comment to be skipped and once as a value to be
    // returned whole.
    QTest::newRow("1 MB line") << "; " + longValue + "\n[Options]\nMode=1\nScript=/" + longValue +
                                      "\n"
                               << 10 << 1 << "/" + longValue;
    QTest::newRow("CR LF") << QByteArray(
                                  "[Default]\r\nTop=6\r\n[Options]\r\nMode=2\r\nScript=c\r\n")
                           << 6 << 2 << QByteArray("c");
    QTest::newRow("LF") << QByteArray("[Default]\nTop=6\n[Options]\nMode=2\nScript=c\n") << 6 << 2
                        << QByteArray("c");
    QTest::newRow("mixed line ends")
        << QByteArray("[Default]\r\nTop=6\n[Options]\nMode=2\r\nScript=c") << 6 << 2
        << QByteArray("c");
    QTest::newRow("byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[Default]\r\nTop=6\r\n[Options]\r\nMode=2\r\n") << 6 << 2
        << runFile;
    QTest::newRow("CR alone ends a line")
        << QByteArray("[Default]\rTop=6\r[Options]\rMode=2\rScript=c\r") << 6 << 2
        << QByteArray("c");
    QTest::newRow("CR at the very end")
        << QByteArray("[Default]\nTop=6\n[Options]\nMode=1\r") << 6 << 1 << runFile;
    QTest::newRow("blanks around values")
        << QByteArray("[Default]\nTop = \t 42 \t\n[Options]\n  Mode\t=  1  \nScript=  a b  \n")
        << 42 << 1 << QByteArray("a b");
    QTest::newRow("quoted values")
        << QByteArray("[Options]\nScript=\" a b \"\nMode='2'\n") << 10 << 2 << QByteArray(" a b ");
    // A key that is present but empty gives an empty path, where a missing one gives the default
    // run file.
    QTest::newRow("empty script is no default")
        << QByteArray("[Options]\nScript=\n") << 10 << 0 << QByteArray();
    QTest::newRow("mode past 32 bits")
        << QByteArray("[Options]\nMode=2147483648\n") << 10 << 0 << runFile;
    QTest::newRow("negative top") << QByteArray("[Default]\nTop=-20\n") << -20 << 0 << runFile;
    // The first [OPTIONS] wins, and in it the first mode. Script stands only in the second
    // section, so the default is used.
    QTest::newRow("case and duplicates")
        << QByteArray("[OPTIONS]\nmode=1\nMODE=2\n[Options]\nScript=second\n") << 10 << 1
        << runFile;
}

void SettingsFileTest::badInput() {
    QFETCH(QByteArray, file);
    QFETCH(int, top);
    QFETCH(int, mode);
    QFETCH(QByteArray, script);

    QTemporaryDir folder;
    const std::string dir = Dir(folder);
    QVERIFY(writeFile(IniPath(folder), file));
    Settings settings = zembrot::ReadSettings(Beside(dir));
    QCOMPARE(settings.top.value_or(10), top);
    QCOMPARE(int(settings.mode), mode);
    QCOMPARE(QByteArray::fromStdString(settings.batchFilePath),
             script.replace("%d", QByteArray::fromStdString(dir)));

    // The second half writes over the same bad file. Its own values must then be read back, and
    // whatever it held besides our keys must still be there.
    settings.top = 777;
    settings.mode = 2;
    settings.batchFilePath = "/new/run.bat";
    Folder(settings, DialogId::OpenFiles) = "/new/files/";
    zembrot::WriteSettings(IniFile(dir), settings);
    const QByteArray after = readAll(IniPath(folder));
    // Lines such as "Top" or "Mode 2", with no equals sign, count as foreign too, so a write may
    // not tidy them away.
    QCOMPARE(ForeignLines(after), ForeignLines(file));

    Settings reread = zembrot::ReadSettings(Beside(dir));
    QCOMPARE(reread.top, std::optional<int>(777));
    QCOMPARE(int(reread.mode), 2);
    QCOMPARE(reread.batchFilePath, std::string("/new/run.bat"));
    QCOMPARE(Folder(reread, DialogId::OpenFiles), std::string("/new/files/"));
}

// Opening a pipe for reading normally waits until somebody opens it for writing, and nobody does
// here. The read has to return, with the defaults of a missing file; otherwise the test would
// hang.
void SettingsFileTest::readDoesNotWaitOnPipe() {
    QTemporaryDir folder;
    QCOMPARE(mkfifo(IniPath(folder).toLocal8Bit().constData(), 0600), 0);
    QCOMPARE(zembrot::ReadSettings(Beside(Dir(folder))).batchFilePath, Dir(folder) + "RUN_BAT.BAT");
}

void SettingsFileTest::refusedWrite_data() {
    QTest::addColumn<QString>("kind");

    QTest::newRow("settings file is a folder") << "folder";
    QTest::newRow("program folder is a regular file") << "file";
}

// Refusals that hold for root too; each leaves the folder as it was. What
// else a replacement refuses is the platform layer's to test.
void SettingsFileTest::refusedWrite() {
    QFETCH(QString, kind);

    QTemporaryDir folder;
    QString programFolder = folder.path();
    const QString ini = IniPath(folder);
    const QByteArray iniName = ini.toLocal8Bit();
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(ini));
        // A folder with something in it cannot be replaced by a rename, and the content shows
        // afterwards whether it was touched.
        QVERIFY(writeFile(ini + "/inside", "kept"));
    } else if (kind == "file") {
        QVERIFY(writeFile(folder.filePath("plain"), "kept"));
        // The settings path now leads through a regular file, as in plain/ZEMBROT.INI, so it
        // cannot be opened or created.
        programFolder = folder.filePath("plain");
    }
    // Taken after the setup and before the write, so any file the refused write leaves would show
    // as a difference.
    const QStringList entries = Entries(folder.path());
    const std::string programDirectory = programFolder.toStdString() + "/";

    // The expected path is built from programDirectory and not taken from ini, as the two differ
    // when the program folder is the plain file.
    QCOMPARE(ErrorOf([&] { zembrot::WriteSettings(IniFile(programDirectory), Settings()); }),
             QString::fromUtf8(Message(QString::fromStdString(IniFile(programDirectory)))));
    QCOMPARE(Entries(folder.path()), entries);
    if (kind == "folder")
        QCOMPARE(readAll(ini + "/inside"), QByteArray("kept"));
    if (kind == "file")
        QCOMPARE(readAll(folder.filePath("plain")), QByteArray("kept"));
}

// A write that fails half way (a file size limit refuses it for root too, as
// a full disk would) leaves the old file whole, with the designed text.
void SettingsFileTest::failedWriteKeepsOldFile() {
    QTemporaryDir folder;
    const QString ini = IniPath(folder);
    const QByteArray old = "; by hand\n[Default]\nTop=5\n[Options]\nScript=/old/RUN_BAT.BAT\n";
    QVERIFY(writeFile(ini, old));
    const QStringList entries = Entries(folder.path());

    // The complete settings take far more than 16 bytes, so the write is certain to hit the limit
    // part of the way through.
    const WriterResult result = RunWriter(folder.path(), 16);
    QVERIFY(result.ran);
    // The helper returns 1 only after catching the program's own error, and 2 for a wrong call, so
    // this also shows that the failure was reported and did not kill it.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.error, Message(ini));
    // The partly written file must be gone as well, besides the old one being whole.
    QCOMPARE(Entries(folder.path()), entries);
    QCOMPARE(readAll(ini), old);
}

// A settings file that is a link is read and written through it: the link
// stays, and what its target held besides our keys too.
void SettingsFileTest::symbolicLinkFollowed() {
    // A relative target is resolved from the folder that holds the link, not from the current one,
    // so a writer that follows it must do the same.
    const QString link = QStringLiteral("real/settings.ini");
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("real"));
    const QString real = folder.filePath("real/settings.ini");
    QVERIFY(writeFile(real, "[Tools]\nEditor=vi\n"));
    const QString ini = IniPath(folder);
    QCOMPARE(symlink(link.toLocal8Bit().constData(), ini.toLocal8Bit().constData()), 0);

    Settings settings;
    settings.top = 33;
    zembrot::WriteSettings(IniFile(Dir(folder)), settings);

    char buffer[4096] = {};
    // readlink adds no closing NUL. The buffer starts zeroed and its last byte is held back, so
    // the text is ended in any case. The call fails on a regular file, which is how a replaced
    // link would show.
    QVERIFY(readlink(ini.toLocal8Bit().constData(), buffer, sizeof buffer - 1) > 0);
    QCOMPARE(QString::fromLocal8Bit(buffer), link);
    const QByteArray bytes = readAll(real);
    // The old section comes first and the new one after a blank line. Only the beginning is
    // compared, as just the top coordinate was set for this test.
    QVERIFY(bytes.startsWith("[Tools]\nEditor=vi\n\n[Default]\nTop=33\n"));
    // No temporary file may stay beside the target either, which is a different folder from the
    // link's.
    QCOMPARE(Entries(folder.filePath("real")), QStringList{"settings.ini"});
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
