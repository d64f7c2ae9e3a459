// SPDX-License-Identifier: MIT
#include "app/BatchCommandLine.h"
#include "app/CommandLine.h"
#include "app/CommandLineNames.h"
#include "app/WindowStart.h"
#include "settings/ProgramFiles.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/Errors.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/ListedNames.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"
#include "ui/FileListModel.h"
#include "ui/Zembrot1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Arguments = QList<QByteArray>;

namespace {

// A parsed command line as one line of text, so that each row compares the
// whole of it at once.
QByteArray Summary(const CommandLine& line) {
    // The parts are appended in a fixed order, whatever order the options were given in. The
    // arguments a, --script s, b in folder /w read as "window file /w/a file /w/b script /w/s".
    QByteArray text;
    switch (line.action) {
    case CommandLine::Action::OpenWindow:
        text = "window";
        break;
    case CommandLine::Action::WriteBatch:
        text = "batch";
        break;
    // Printing and refusing return at once, without the other fields. A refusal carries its
    // message into the comparison; the text to be printed is left out, so a help row expects just
    // "print".
    case CommandLine::Action::PrintText:
        return "print";
    case CommandLine::Action::Refuse:
        return "refuse: " + Bytes(line.text);
    }
    for (const std::string& file : line.files)
        text += " file " + Bytes(file);
    if (line.scriptFile)
        text += " script " + Bytes(*line.scriptFile);
    if (line.outputFile)
        text += " output " + Bytes(*line.outputFile);
    // The separator shows in the word itself: "names0" for a list split at NUL characters, "names"
    // for one split at line ends.
    if (line.namesFrom)
        text += (line.nameSeparator == '\0' ? " names0 " : " names ") + Bytes(*line.namesFrom);
    if (line.execute)
        text += " execute";
    if (line.rawNames)
        text += " raw-names";
    if (line.moreTokens)
        text += " more-tokens";
    // An option and its value are separate toolkit arguments, so -platform offscreen shows as "qt
    // -platform qt offscreen".
    for (const std::string& argument : line.toolkitArguments)
        text += " qt " + Bytes(argument);
    return text;
}

// The pointers borrow the bytes held by the caller's list, which lives through the call. The
// program's own name takes the first place, so the count passed is one more than the number of
// arguments. No folder means that the current folder is unknown.
CommandLine Parse(const Arguments& arguments, const std::optional<std::string>& folder) {
    std::vector<const char*> argv{"zembrot"};
    for (const QByteArray& argument : arguments)
        argv.push_back(argument.constData());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), folder);
}

// Differs from Parse in the program name and the parser called, so that parse() can give both
// parsers the same arguments and folder and compare what they make of them.
CommandLine ParseBatch(const Arguments& arguments, const std::optional<std::string>& folder) {
    std::vector<const char*> argv{"zembrot-batch"};
    for (const QByteArray& argument : arguments)
        argv.push_back(argument.constData());
    return ParseBatchCommandLine(static_cast<int>(argv.size()), argv.data(), folder);
}

// What a run of the program left behind. The exit code stays -1 when the program did not start,
// ran out of time or was ended by a signal; in the first two cases both outputs stay empty as
// well.
struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Tests the command line at three levels: parsed inside this process, run as a separate program,
// and handed to a real TForm1 built here. The program copies and the home folder are shared by the
// whole class, so that cleanupTestCase can look for anything the runs left in them; the work
// folder and the modal answerer are new for each data row.
class TestCommandLine final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void parse_data();
    void parse();
    void listedNames_data();
    void listedNames();
    void program_data();
    void program();
    void toolkitOptionsReachTheWindow();
    void sameBatchAsTheWindow_data();
    void sameBatchAsTheWindow();
    void windowStart_data();
    void windowStart();
    void windowKeepsOneCopyOfAList();
    void nameNotUtf8ReachesTheBatch_data();
    void nameNotUtf8ReachesTheBatch();
    void executeRunsTheBatchFile();
    void killedDuringARun_data();
    void killedDuringARun();
    void interruptStopsTheJobs_data();
    void interruptStopsTheJobs();

private:
    // Runs the program in the work folder without a display, without Qt's
    // platform variable and with a home of its own.
    Finished run(const QStringList& arguments, const QByteArray& input = QByteArray());
    // The same with each argument's bytes as they are, as a shell passes them;
    // by default zembrot, else the program given.
    Finished run(const Arguments& arguments, const QByteArray& input = QByteArray(),
                 const QString& program = QString());
    // The variables that the started programs get, for the byte-exact run as well as for the tests
    // that use QProcess directly.
    QProcessEnvironment environment() const;
    // Without a name this is the work folder itself, with no final separator. With one it is the
    // path inside the folder, whether or not such a file exists.
    QString work(const QString& name = QString()) const {
        return name.isEmpty() ? m_work->path() : m_work->filePath(name);
    }

    // A copy of the program in a folder of its own, where its settings would
    // appear, and a home where the per-user ones would.
    QTemporaryDir m_programFolder;
    // Holds "runtime" and "tmp", which environment() hands to the programs as their runtime and
    // temporary folders.
    QTemporaryDir m_home;
    QString m_program;
    QString m_batchProgram; // zembrot-batch, beside it
    // Made in init and deleted in cleanup, so no row sees the files of another.
    std::unique_ptr<QTemporaryDir> m_work;
    // Takes charge of the message boxes a row expects; cleanup asks it what went wrong before it
    // is destroyed.
    std::unique_ptr<ModalAnswerer> m_modal;
};

void TestCommandLine::initTestCase() {
    // Moves Qt's standard per-user folders of this process to test locations, since some tests
    // build the main window here and not in a child with a home of its own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_programFolder.isValid() && m_home.isValid());
    m_program = m_programFolder.filePath(QStringLiteral("zembrot"));
    // QFile::copy carries the file's permissions over, so the copy can be executed like the
    // program that was built.
    QVERIFY(QFile::copy(QStringLiteral(ZEMBROT_PROGRAM), m_program));
    m_batchProgram = m_programFolder.filePath(QStringLiteral("zembrot-batch"));
    QVERIFY(QFile::copy(QStringLiteral(ZEMBROT_BATCH_PROGRAM), m_batchProgram));
    QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("runtime")));
    QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("tmp")));
    // The XDG rules ask that a runtime folder be open to its owner alone. Qt warns on standard
    // error about other permissions when it looks the folder up, and program() compares that
    // stream exactly.
    QVERIFY(QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Qt Test calls this before each data row. The scripts written here mostly end their lines in CR
// LF, while the batches the rows expect have LF, so the conversion is tested along with the
// tokens.
void TestCommandLine::init() {
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_modal = std::make_unique<ModalAnswerer>();
    const QDir dir(work());
    QVERIFY(dir.mkdir(QStringLiteral("folder")) && dir.mkdir(QStringLiteral("out")));
    QVERIFY(writeFile(work("one.bsc"), "<$1> $4 $5\r\n"));
    // Covers three cases in one list: an empty line, an absolute name with a blank in it, and a
    // last name that no line end follows.
    QVERIFY(writeFile(work("names.txt"), "b.txt\n\n/abs/c d.png\nsub/e"));
    // One byte more than the largest script that loads, which sameBatchAsTheWindow tests with
    // 32758 bytes.
    QVERIFY(writeFile(work("big.bsc"), QByteArray(32759, 'a')));
    // Shows three things in one run: the line read proves that standard input is passed on, pwd
    // gives the folder the batch runs in, and 3 is a status that the program does not give for
    // failures of its own in these tests.
    QVERIFY(writeFile(work("exec.bsc"), "read line\r\necho \"$4:$line:$(pwd)\"\r\nexit 3\r\n"));
    QVERIFY(writeFile(work("kill.bsc"), "kill -TERM $$\r\n"));
    QVERIFY(writeFile(work("missing.bsc"), "no-such-command-here\r\n"));
    // Gives each file a known end by its name: f3 and f7 exit with 1, f9 ends its own shell with
    // SIGTERM, and other names succeed.
    QVERIFY(writeFile(work("jobs.bsc"), "case $4 in f3|f7) exit 1;; f9) kill $$;; esac\r\n"));
    // What a job sees: its folder, its $0, and no input.
    QVERIFY(writeFile(work("talk.bsc"),
                      "read line\r\necho \"$4:$(pwd):${0}:$line\"\r\necho end $4\r\n"));
    QVERIFY(writeFile(work("more.bsc"), "echo $8 $6 $7 $9\r\n"));
}

// Runs after each data row. The answerer is questioned before it is destroyed, and the windows are
// checked before the work folder goes. A failed check returns early; the next init then replaces
// both objects and so frees what was left.
void TestCommandLine::cleanup() {
    QVERIFY2(m_modal->problems().isEmpty(),
             qPrintable(m_modal->problems().join(QStringLiteral("; "))));
    QVERIFY(m_modal->allAnswered());
    m_modal.reset();
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName() + " left visible"));
    m_work.reset();
}

// Without a window no settings are read or written, beside the program or in
// the home folder, and the batches run leave nothing in the temporary folder.
void TestCommandLine::cleanupTestCase() {
    // Hidden entries are included, because per-user settings would appear under names such as
    // .config and .local, which a plain listing leaves out.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(m_programFolder.path()).entryList(all),
             (QStringList{"zembrot", "zembrot-batch"}));
    QCOMPARE(QDir(m_home.path()).entryList(all), (QStringList{"runtime", "tmp"}));
    QCOMPARE(QDir(m_home.filePath(QStringLiteral("tmp"))).entryList(all), QStringList());
}

// Starts from the environment of the test itself, so the search path and the like stay. With both
// display variables gone the program has no screen to connect to. With the XDG settings variables
// gone the per-user folders fall back to places under HOME, which is the test's own folder;
// cleanupTestCase relies on that to find stray files.
QProcessEnvironment TestCommandLine::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath("runtime"));
    environment.insert(QStringLiteral("TMPDIR"), m_home.filePath("tmp"));
    return environment;
}

// For arguments that are ordinary text: they are encoded as file names and handed to the byte
// version, which runs zembrot when no program is given.
Finished TestCommandLine::run(const QStringList& arguments, const QByteArray& input) {
    Arguments bytes;
    for (const QString& argument : arguments)
        bytes << QFile::encodeName(argument);
    return run(bytes, input);
}

Finished TestCommandLine::run(const Arguments& arguments, const QByteArray& input,
                              const QString& which) {
    // QProcess hands its arguments over as UTF-8, which has no spelling for
    // a name that is not UTF-8: the program is exec'd with the exact bytes
    // from the child QProcess has set up (pipes, folder), made ready here.
    const QByteArray program = QFile::encodeName(which.isEmpty() ? m_program : which);
    // execve wants pointers to non-const characters, hence the casts. The pointers borrow from the
    // program name and the argument list, and both outlive the start of the child.
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    // execve finds the end of the array by this null pointer, as it is given no count.
    argv.push_back(nullptr);
    // Keeps the encoded variables alive while envp points into them. Both arrays are complete
    // before the fork, because the child should not allocate memory between fork and exec.
    Arguments variables;
    for (const QString& variable : environment().toStringList())
        variables << QFile::encodeName(variable);
    std::vector<char*> envp;
    for (const QByteArray& variable : std::as_const(variables))
        envp.push_back(const_cast<char*>(variable.constData()));
    envp.push_back(nullptr);

    QProcess process;
    process.setWorkingDirectory(work());
    // Runs in the child just before QProcess would execute the program itself. execve returns only
    // when it fails, and 127 is then the exit status, the one shells use for a command that is not
    // found.
    process.setChildProcessModifier([&] {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    });
    // The name given here does not decide what runs: the modifier has replaced the child by then
    // with the program and the arguments prepared above.
    process.start(m_program, QStringList());
    Finished finished;
    if (!process.waitForStarted(10000))
        return finished;
    process.write(input);
    // Gives the program an end of input. Without it a run with --names-from - would wait for more
    // names until the time limit.
    process.closeWriteChannel();
    // A program that hangs is killed and waited for, and the result keeps its exit code of -1, so
    // the row fails instead of blocking the test.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return finished;
    }
    // After a signal the exit code of QProcess has no meaning, so -1 takes its place. The shell's
    // 128 + signal is different: there the program itself exits normally with that number.
    finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

// ---- reading the command line ----

void TestCommandLine::parse_data() {
    // Each row holds the arguments without the program's name, the current folder, and the line
    // that Summary should give. Bytes such as \xe9 before an ASCII character are not valid UTF-8,
    // which is the point of the rows that use them.
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<QByteArray>("folder"); // empty: the current folder is unknown
    QTest::addColumn<QByteArray>("expected");

    // The test does not create this folder: the rows compare names and do not open the files
    // behind them.
    const QByteArray w = "/w";
    QTest::newRow("operands made absolute against the current folder")
        << Arguments{"a.txt", "/abs/b", "./c", "sub/d"} << w
        << QByteArray("window file /w/a.txt file /abs/b file /w/c file /w/sub/d");
    QTest::newRow("current folder at the root")
        << Arguments{"a.txt"} << QByteArray("/") << QByteArray("window file /a.txt");
    QTest::newRow("operand that is not UTF-8 kept as its bytes")
        << Arguments{"caf\xe9 \xff.png"} << w << QByteArray("window file /w/caf\xe9 \xff.png");
    QTest::newRow("script, output and list paths as bytes, made absolute")
        << Arguments{"--script", "s\xe9.bsc", "--output", "o\xff.sh", "--names-from", "l.txt"} << w
        << QByteArray("batch script /w/s\xe9.bsc output /w/o\xff.sh names /w/l.txt");
    // A value may be joined to its option with "=" or follow as the next argument. "-" stays as it
    // is here and does not become /w/-, because it stands for standard input.
    QTest::newRow("standard input as the list, NUL-separated, then run")
        << Arguments{"--output=/o.sh", "--names-from", "-", "-0", "--execute"} << w
        << QByteArray("batch output /o.sh names0 - execute");
    QTest::newRow("options after the files")
        << Arguments{"a", "--script", "s", "b"} << w
        << QByteArray("window file /w/a file /w/b script /w/s");
    // Qt's options leave in the form Qt reads: --display becomes -display, and -style=fusion is
    // split into two arguments. Their order may change, as -style comes second in the command line
    // and last in the result.
    QTest::newRow("Qt's options handed on to Qt alone")
        << Arguments{"-platform", "offscreen", "a", "-style=fusion", "-reverse", "--display", ":1"}
        << w
        << QByteArray("window file /w/a qt -platform qt offscreen qt -reverse qt -display "
                      "qt :1 qt -style qt fusion");
    // After "--" even --script is a file name and takes no value.
    QTest::newRow("file named like a Qt option after --")
        << Arguments{"--", "-reverse", "--script"} << w
        << QByteArray("window file /w/-reverse file /w/--script");
    QTest::newRow("absolute names need no current folder")
        << Arguments{"/a", "--names-from", "-"} << QByteArray()
        << QByteArray("window file /a names -");
    QTest::newRow("nor does a list at an absolute path")
        << Arguments{"--names-from", "/l.txt"} << QByteArray() << QByteArray("window names /l.txt");
    // Compare with the two rows before it: a missing current folder matters only once a relative
    // name has to be placed.
    QTest::newRow("relative name without a current folder refused")
        << Arguments{"a"} << QByteArray()
        << QByteArray("refuse: Cannot find the current folder for the relative names");
    QTest::newRow("unknown option refused")
        << Arguments{"--bogus"} << w << QByteArray("refuse: Unknown option 'bogus'.");
    QTest::newRow("unknown option named in its own bytes")
        << Arguments{"--caf\xe9"} << w << QByteArray("refuse: Unknown option 'caf\xe9'.");
    // The missing value is reported with the dashes of the option, while an unknown option is
    // named without them.
    QTest::newRow("option without its value refused")
        << Arguments{"a", "--script"} << w << QByteArray("refuse: Missing value after '--script'.");
    QTest::newRow("--execute needs --output") << Arguments{"--script", "s", "--execute", "a"} << w
                                              << QByteArray("refuse: --execute needs --output");
    QTest::newRow("-0 needs --names-from")
        << Arguments{"-0", "--output", "o"} << w << QByteArray("refuse: -0 needs --names-from");
    QTest::newRow("names as they are, and more tokens")
        << Arguments{"--output", "o", "--raw-names", "--more-tokens", "a"} << w
        << QByteArray("batch file /w/a output /w/o raw-names more-tokens");
    QTest::newRow("the batch to standard output, with no folder needed")
        << Arguments{"--output", "-", "/a"} << QByteArray() << QByteArray("batch file /a output -");
    // Only the bare "-" means standard output. With a folder in front it is a file name, and it is
    // made absolute as /w/-.
    QTest::newRow("a batch called - is written as ./-")
        << Arguments{"--output", "./-", "/a"} << w << QByteArray("batch file /a output /w/-");
    QTest::newRow("standard output cannot be run")
        << Arguments{"--output", "-", "--execute", "/a"} << w
        << QByteArray("refuse: --execute cannot run a batch written to standard output");
    QTest::newRow("--raw-names needs --output")
        << Arguments{"--raw-names", "a"} << w << QByteArray("refuse: --raw-names needs --output");
    QTest::newRow("--more-tokens needs --output")
        << Arguments{"a", "--more-tokens"} << w
        << QByteArray("refuse: --more-tokens needs --output");
    QTest::newRow("an option given twice")
        << Arguments{"--script", "a", "--output", "o", "--script", "b"} << w
        << QByteArray("refuse: --script is given twice");
    QTest::newRow("a switch given twice")
        << Arguments{"--output", "o", "--raw-names", "x", "--raw-names"} << w
        << QByteArray("refuse: --raw-names is given twice");
    // -0 and --null are one option under two names. The message uses the long name, although the
    // short one came first.
    QTest::newRow("an option given twice by its two names")
        << Arguments{"--output", "o", "--names-from", "-", "-0", "--null"} << w
        << QByteArray("refuse: --null is given twice");
    // The line would otherwise be a valid batch command except for its missing script, yet -h
    // alone decides what is done.
    QTest::newRow("help wins over the rest")
        << Arguments{"a", "-h", "--output", "o"} << w << QByteArray("print");
}

void TestCommandLine::parse() {
    QFETCH(Arguments, arguments);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, expected);
    // Qt Test columns hold plain values here, so an empty folder in a row is turned into "unknown"
    // for the parser.
    const std::optional<std::string> current =
        folder.isEmpty() ? std::nullopt : std::optional<std::string>(Std(folder));
    const CommandLine line = Parse(arguments, current);
    QCOMPARE(Summary(line), expected);

    // zembrot-batch's own parser reads the same line alike, but for the
    // window, which it has not, and its own help and version.
    if (line.action == CommandLine::Action::PrintText)
        return;
    // Where zembrot would open its window, zembrot-batch has to refuse, and only that action is
    // compared, not its wording. For the other rows the whole summary must agree, the text of a
    // refusal included.
    const CommandLine batch = ParseBatch(arguments, current);
    if (line.action == CommandLine::Action::OpenWindow)
        QCOMPARE(batch.action, CommandLine::Action::Refuse);
    else
        QCOMPARE(Summary(batch), expected);
}

// The names of the operands and of a list, as both readers take them: the
// window's, which copies them, and the windowless run's, which keeps the list
// and points into it. Without a current folder the names of a list are taken
// only when they are all absolute: a relative one cannot be placed, and is
// not put under "/".
void TestCommandLine::listedNames_data() {
    QTest::addColumn<bool>("window");
    QTest::addColumn<Arguments>("operands");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("nulSeparated");
    QTest::addColumn<QByteArray>("folder"); // empty: the current folder is unknown
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QString>("error");

    // The same text is expected from both readers, and it is the one parse_data expects when an
    // operand cannot be placed.
    const QString noFolder =
        QStringLiteral("Cannot find the current folder for the relative names");
    // Each case is added once for each reader. The reader's name goes into the row's name, so that
    // a failure tells which of the two differs.
    for (const bool window : {true, false}) {
        const char* reader = window ? "window" : "without a window";
        QTest::addRow("%s: operands first, relative names made absolute, empty lines skipped",
                      reader)
            << window << Arguments{"z", "/y"} << QByteArray("a\n\n./b c\n/d\n\n") << false
            << QByteArray("/w") << QByteArrayList{"/w/z", "/y", "/w/a", "/w/b c", "/d"}
            << QString();
        // The folder is given with its final slash, and the name still becomes /w/x with a line
        // break and y, without a doubled slash. In this form a line break is part of the name,
        // since NUL alone ends it.
        QTest::addRow("%s: NUL-separated names keep their line breaks", reader)
            << window << Arguments() << Raw("x\ny\0/z\0") << true << QByteArray("/w/")
            << QByteArrayList{"/w/x\ny", "/z"} << QString();
        QTest::addRow("%s: absolute names need no current folder", reader)
            << window << Arguments() << QByteArray("/a b\n/c\n") << false << QByteArray()
            << QByteArrayList{"/a b", "/c"} << QString();
        // One relative name refuses the whole list: /a comes first and could be placed, but no
        // names are expected.
        QTest::addRow("%s: a relative name refused without a current folder", reader)
            << window << Arguments() << QByteArray("/a\nrel.txt\n") << false << QByteArray()
            << QByteArrayList() << noFolder;
        QTest::addRow("%s: a list that cannot be read", reader)
            << window << Arguments() << QByteArray("-") << false << QByteArray("/w")
            << QByteArrayList() << QStringLiteral("Cannot open file @W@/none.txt");
    }
}

void TestCommandLine::listedNames() {
    QFETCH(bool, window);
    QFETCH(Arguments, operands);
    QFETCH(QByteArray, list);
    QFETCH(bool, nulSeparated);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArrayList, names);
    QFETCH(QString, error);
    // The work folder has a new name for each row, so the table writes @W@ and the real path is
    // put in here.
    error.replace(QStringLiteral("@W@"), work());

    // "-" stands for a list that is not there.
    const QString listFile = work(list == "-" ? "none.txt" : "list.txt");
    if (list != "-")
        QVERIFY(writeFile(listFile, list));
    // The list is named by its absolute path, so the rows without a current folder fail over the
    // names in the list and not over the list itself.
    Arguments arguments = operands + Arguments{"--names-from", QFile::encodeName(listFile)};
    if (nulSeparated)
        arguments << "-0";
    const std::optional<std::string> current =
        folder.isEmpty() ? std::nullopt : std::optional<std::string>(Std(folder));
    const CommandLine line = Parse(arguments, current);
    // Without --output the line asks for a window. Both readers are given this same line,
    // including the one that serves runs without a window.
    QVERIFY(line.action == CommandLine::Action::OpenWindow);

    QByteArrayList listed;
    // The reading is wrapped so that a failure becomes a text to compare. A row that expects names
    // has an empty error, and a row that expects an error has no names.
    const QString thrown = ErrorOf([&] {
        if (window) {
            listed = NamesOf(WindowNames(line));
        } else {
            CommandLineNames read(line);
            // The count is taken first because it bounds the range asked for below. The names come
            // as views, so they are copied into bytes while the reader and the list behind it are
            // still alive.
            const std::size_t count = read.count(4);
            const std::unique_ptr<zembrot::NameReader> reader = read.reader();
            for (const std::string_view name : reader->names(0, count))
                listed << Bytes(name);
        }
    });
    QCOMPARE(thrown, error);
    QCOMPARE(listed, names);
}

// ---- the program, without a display ----

void TestCommandLine::program_data() {
    // Each row is one run of the program. The messages are compared whole, standard output by its
    // start, and the batch by its bytes or by its absence.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("outStart"); // what standard output starts with
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QString>("batchFile"); // where the batch is looked for
    QTest::addColumn<QByteArray>("batch");  // "-": no batch may be there; "*": any
    // "@W@" stands for the work folder, where the program runs.

    const QByteArray none = "-";
    const QString out = QStringLiteral("out.sh");
    // The start of many rows: the script one.bsc, which prints $1 in angle brackets and then $4
    // and $5, written to out.sh.
    const QStringList one = {"--script", "one.bsc", "--output", "out.sh"};
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0
                          << QByteArray("Usage: zembrot [options] [FILE...]\n") << QByteArray()
                          << out << none;
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0
                             << QByteArray("zembrot 1.00 BETA\n") << QByteArray() << out << none;
    QTest::newRow("unknown option")
        << QStringList{"--bogus", "a"} << QByteArray() << 1 << QByteArray()
        << QByteArray("zembrot: Unknown option 'bogus'.\n") << out << none;
    QTest::newRow("missing script")
        << QStringList{"--script", "none.bsc", "--output", "out.sh", "a"} << QByteArray() << 1
        << QByteArray() << QByteArray("zembrot: Cannot open file @W@/none.bsc\n") << out << none;
    // The counterpart of the next row: with a file listed, the missing script is what gets
    // reported.
    QTest::newRow("no script given")
        << QStringList{"--output", "out.sh", "a"} << QByteArray() << 1 << QByteArray()
        << QByteArray("zembrot: No script exists to process\n") << out << none;
    QTest::newRow("empty list, tested before the script")
        << QStringList{"--output", "out.sh"} << QByteArray() << 1 << QByteArray()
        << QByteArray("zembrot: No Files have been selected to process\n") << out << none;
    QTest::newRow("names from an empty standard input")
        << one + QStringList{"--names-from", "-"} << QByteArray() << 1 << QByteArray()
        << QByteArray("zembrot: No Files have been selected to process\n") << out << none;
    // The same file given twice gives two lines in the batch and no warning, unlike the three
    // different files of the row that reads standard input.
    QTest::newRow("operands in order, relative ones made absolute")
        << one + QStringList{"a.txt", "/abs/b.png", "a.txt"} << QByteArray() << 0 << QByteArray()
        << QByteArray() << out
        << QByteArray("<@W@/a.txt> a txt\n</abs/b.png> b png\n<@W@/a.txt> a txt\n");
    // Names are not looked up on the disk. "folder" has no dot, so $5 is empty and the line ends
    // in the blank that the script has before it.
    QTest::newRow("a missing file and a folder listed as given")
        << one + QStringList{"folder", "missing.jpeg"} << QByteArray() << 0 << QByteArray()
        << QByteArray() << out
        << QByteArray("<@W@/folder> folder \n<@W@/missing.jpeg> missing jpeg\n");
    // A token that holds a blank is quoted as a whole: $1 becomes '/abs/c d.png' inside the angle
    // brackets and $4 becomes 'c d', while png stays bare.
    QTest::newRow("names from a file, one a line, empty lines skipped")
        << one + QStringList{"--names-from", "names.txt"} << QByteArray() << 0 << QByteArray()
        << QByteArray() << out
        << QByteArray("<@W@/b.txt> b txt\n<'/abs/c d.png'> 'c d' png\n<@W@/sub/e> e \n");
    // A warning goes to standard error and changes neither the status nor the batch. Here $5 is
    // "txt" for three files; two are named and the third is counted.
    QTest::newRow("names from standard input, after the operands")
        << one + QStringList{"a.txt", "--names-from", "-"} << QByteArray("b.txt\n./c.txt\n") << 0
        << QByteArray()
        << QByteArray("zembrot: warning: 3 files would give the same name: line 1, \"txt\" from "
                      "\"@W@/a.txt\", \"@W@/b.txt\" and 1 more\n")
        << out << QByteArray("<@W@/a.txt> a txt\n<@W@/b.txt> b txt\n<@W@/c.txt> c txt\n");
    QTest::newRow("NUL-separated names may hold a line break")
        << one + QStringList{"--names-from", "-", "-0"} << Raw("x\ny.txt\0./z\0") << 0
        << QByteArray() << QByteArray() << out
        << QByteArray("<'@W@/x\ny.txt'> 'x\ny' txt\n<@W@/z> z \n");
    // The list is split at line ends, so the NUL ends up inside a name. The message shows it as
    // \0, and the good name before it does not lead to a partial batch.
    QTest::newRow("a name holding a NUL in a list read by lines: nothing is written")
        << one + QStringList{"--names-from", "-"} << Raw("a.txt\nb\0c\n") << 1 << QByteArray()
        << QByteArray("zembrot: Invalid filename: b\\0c\n") << out << none;
    // No file is written at all when the batch goes to standard output, not even under the name
    // that the other rows use.
    QTest::newRow("the batch on standard output")
        << QStringList{"--script", "one.bsc", "--output", "-", "a.txt", "b c.png"} << QByteArray()
        << 0 << QByteArray("<@W@/a.txt> a txt\n<'@W@/b c.png'> 'b c' png\n") << QByteArray() << out
        << none;
    // With quoting off, the blank in the name splits it into two words. The batch is written all
    // the same, with status 0 and a warning that names the line and the token.
    QTest::newRow("names as they are, and what the check says of them")
        << one + QStringList{"--raw-names", "b c.png"} << QByteArray() << 0 << QByteArray()
        << QByteArray("zembrot: warning: 1 name would not reach its command as one word: line 1, "
                      "\"$1\" unquoted, \"@W@/b c.png\" holds a blank\n")
        << out << QByteArray("<@W@/b c.png> b c png\n");
    // The script asks for $8 $6 $7 $9. For a.tar.gz that gives 1, the whole name, and a.tar; $9
    // stands for nothing and stays as written.
    QTest::newRow("more tokens: the file's number, whole name and name to its last dot")
        << QStringList{"--script",      "more.bsc", "--output", "out.sh",
                       "--more-tokens", "a.tar.gz", "b c.txt"}
        << QByteArray() << 0 << QByteArray() << QByteArray() << out
        << QByteArray("echo 1 a.tar.gz a.tar $9\necho 2 'b c.txt' 'b c' $9\n");
    QTest::newRow("without more tokens $6 ... $9 stay as written")
        << QStringList{"--script", "more.bsc", "--output", "out.sh", "a.tar.gz"} << QByteArray()
        << 0 << QByteArray() << QByteArray() << out << QByteArray("echo $8 $6 $7 $9\n");
    QTest::newRow("names list that cannot be read")
        << one + QStringList{"--names-from", "none.txt"} << QByteArray() << 1 << QByteArray()
        << QByteArray("zembrot: Cannot open file @W@/none.txt\n") << out << none;
    QTest::newRow("names list that is a folder")
        << one + QStringList{"--names-from", "folder"} << QByteArray() << 1 << QByteArray()
        << QByteArray("zembrot: Cannot open file @W@/folder\n") << out << none;
    QTest::newRow("script over 32K")
        << QStringList{"--script", "big.bsc", "--output", "out.sh", "a"} << QByteArray() << 1
        << QByteArray() << QByteArray("zembrot: Text greater than 32K\n") << out << none;
    QTest::newRow("output into a missing folder")
        << QStringList{"--script", "one.bsc", "--output", "nowhere/out.sh", "a"} << QByteArray()
        << 1 << QByteArray() << QByteArray("zembrot: Invalid filename: @W@/nowhere/out.sh\n")
        << QStringLiteral("nowhere/out.sh") << none;
    // /dev/full is a Linux device on which writes fail as on a disk without space, so the case
    // needs no file system of its own.
    QTest::newRow("output onto a full disk")
        << QStringList{"--script", "one.bsc", "--output", "/dev/full", "a"} << QByteArray() << 1
        << QByteArray() << QByteArray("zembrot: Disk full: /dev/full\n") << out << none;
    // With --execute, a failure of the program's own is 125, never a status
    // the batch could have given.
    QTest::newRow("--execute without --output")
        << QStringList{"--script", "one.bsc", "--execute", "a"} << QByteArray() << 125
        << QByteArray() << QByteArray("zembrot: --execute needs --output\n") << out << none;
    QTest::newRow("execute: an unknown option")
        << QStringList{"--bogus", "--execute", "--output", "out.sh", "a"} << QByteArray() << 125
        << QByteArray() << QByteArray("zembrot: Unknown option 'bogus'.\n") << out << none;
    QTest::newRow("execute: no files")
        << QStringList{"--script", "one.bsc", "--output", "out.sh", "--execute"} << QByteArray()
        << 125 << QByteArray() << QByteArray("zembrot: No Files have been selected to process\n")
        << out << none;
    QTest::newRow("execute: a script that cannot be opened")
        << QStringList{"--script", "none.bsc", "--output", "out.sh", "--execute", "a"}
        << QByteArray() << 125 << QByteArray()
        << QByteArray("zembrot: Cannot open file @W@/none.bsc\n") << out << none;
    QTest::newRow("execute: a batch that cannot be written")
        << QStringList{"--script", "one.bsc", "--output", "nowhere/out.sh", "--execute", "a"}
        << QByteArray() << 125 << QByteArray()
        << QByteArray("zembrot: Invalid filename: @W@/nowhere/out.sh\n")
        << QStringLiteral("nowhere/out.sh") << none;
    // The batch did run, so the shell's own 127 passes through and is not turned into 125. The
    // message is worded by the shell, and it names the batch by its full path and line.
    QTest::newRow("execute: a batch whose last command is missing, as the shell says")
        << QStringList{"--script", "missing.bsc", "--output", "out.sh", "--execute", "a"}
        << QByteArray() << 127 << QByteArray()
        << QByteArray("@W@/out.sh: 1: no-such-command-here: not found\n") << out
        << QByteArray("no-such-command-here\n");
    // The batch lies in "out", and pwd prints that folder although the program was started one
    // level above it. The typed line reaches the batch, and its exit status of 3 becomes the
    // program's.
    QTest::newRow("execute: in the batch's folder, with our input and output, its status")
        << QStringList{"--script", "exec.bsc", "--output", "out/run.sh", "--execute", "a.txt"}
        << QByteArray("typed\n") << 3 << QByteArray("a:typed:@W@/out\n") << QByteArray()
        << QStringLiteral("out/run.sh")
        << QByteArray("read line\necho \"a:$line:$(pwd)\"\nexit 3\n");
    // SIGTERM is signal 15, so the program itself exits normally with 143, as a shell reports a
    // command ended by a signal.
    QTest::newRow("execute: a batch ended by a signal")
        << QStringList{"--script", "kill.bsc", "--output", "out.sh", "--execute", "a"}
        << QByteArray() << 128 + SIGTERM << QByteArray() << QByteArray() << out
        << QByteArray("kill -TERM $$\n");

    QStringList twenty;
    // The names f1 to f20, of which jobs.bsc makes three fail.
    for (int i = 1; i <= 20; ++i)
        twenty << QStringLiteral("f%1").arg(i);
    // Ends in --jobs, so a row that uses it has to give the number first and the files after it.
    const QStringList jobs = {"--script", "jobs.bsc", "--output", "out.sh", "--execute", "--jobs"};
    QTest::newRow("jobs: every job succeeds")
        << jobs + QStringList{"4", "f1", "f2", "f4"} << QByteArray() << 0 << QByteArray()
        << QByteArray() << out
        << QByteArray("case f1 in f3|f7) exit 1;; f9) kill $$;; esac\n"
                      "case f2 in f3|f7) exit 1;; f9) kill $$;; esac\n"
                      "case f4 in f3|f7) exit 1;; f9) kill $$;; esac\n");
    // Four jobs run at once and may end in any order, yet the report has to follow the list: f3,
    // f7, f9. The status of 123 says that some jobs failed, whatever their own statuses were.
    QTest::newRow("jobs: 3 of 20 fail, named in the list's order with their status")
        << jobs + QStringList{"4"} + twenty << QByteArray() << 123 << QByteArray()
        << QByteArray("zembrot: 3 of 20 files failed\n"
                      "zembrot: @W@/f3: exit status 1\n"
                      "zembrot: @W@/f7: exit status 1\n"
                      "zembrot: @W@/f9: killed by SIGTERM\n")
        << out << QByteArray("*");
    // With one job at a time, a has to finish before b starts, so the output can be compared in
    // full. Nothing follows the last colon, because a job gets no input even when the program has
    // some.
    QTest::newRow("jobs: each job's output whole, from its folder, without input")
        << QStringList{"--script", "talk.bsc", "--output", "out/run.sh", "--execute",
                       "--jobs",   "1",        "a",        "b"}
        << QByteArray("never read\n") << 0
        << QByteArray("a:@W@/out:/dev/fd/3:\nend a\nb:@W@/out:/dev/fd/3:\nend b\n") << QByteArray()
        << QStringLiteral("out/run.sh") << QByteArray("*");
    // This gives 1, and the three rows after it give 125, because they contain --execute and this
    // one does not.
    QTest::newRow("--jobs without --execute")
        << QStringList{"--script", "one.bsc", "--output", "out.sh", "--jobs", "2", "a"}
        << QByteArray() << 1 << QByteArray() << QByteArray("zembrot: --jobs needs --execute\n")
        << out << none;
    QTest::newRow("--jobs 0") << jobs + QStringList{"0", "a"} << QByteArray() << 125 << QByteArray()
                              << QByteArray("zembrot: --jobs needs a number from 1 to 1024\n")
                              << out << none;
    QTest::newRow("--jobs that is no number")
        << jobs + QStringList{"all", "a"} << QByteArray() << 125 << QByteArray()
        << QByteArray("zembrot: --jobs needs a number from 1 to 1024\n") << out << none;
    // The largest number accepted is 1024, so this is the first one past it.
    QTest::newRow("--jobs past the most")
        << jobs + QStringList{"1025", "a"} << QByteArray() << 125 << QByteArray()
        << QByteArray("zembrot: --jobs needs a number from 1 to 1024\n") << out << none;
}

void TestCommandLine::program() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, outStart);
    QFETCH(QByteArray, err);
    QFETCH(QString, batchFile);
    QFETCH(QByteArray, batch);
    const QByteArray w = QFile::encodeName(work());
    outStart.replace("@W@", w);
    err.replace("@W@", w);
    batch.replace("@W@", w);

    const Finished finished = run(arguments, input);
    // Messages are compared before the status, so a run that fails unexpectedly shows its reason
    // in the test's output.
    QCOMPARE(finished.err, err);
    QCOMPARE(finished.exitCode, exitCode);
    QVERIFY2(finished.out.startsWith(outStart), finished.out.constData());
    // Every output starts with an empty text, so a row that expects no output needs this
    // comparison of its own.
    if (outStart.isEmpty())
        QCOMPARE(finished.out, QByteArray());
    if (batch == "-")
        QVERIFY(!QFile::exists(work(batchFile)));
    else if (batch != "*")
        QCOMPARE(readAll(work(batchFile)), batch);

    // zembrot-batch runs the same code for the same command line: the same
    // batch, the same messages, the same status. Only its help and version
    // are its own.
    if (arguments.contains(QLatin1String("--help")) ||
        arguments.contains(QLatin1String("--version")))
        return;
    // The batch from the first run is removed; otherwise it would be taken for the second
    // program's work if that wrote nothing.
    QFile::remove(work(batchFile));
    Arguments bytes;
    for (const QString& argument : std::as_const(arguments))
        bytes << QFile::encodeName(argument);
    const Finished batchProgram = run(bytes, input, m_batchProgram);
    // The messages must match to the byte, so zembrot-batch also begins its own with "zembrot: ".
    QCOMPARE(batchProgram.err, finished.err);
    QCOMPARE(batchProgram.exitCode, finished.exitCode);
    QCOMPARE(batchProgram.out, finished.out);
    if (batch == "-")
        QVERIFY(!QFile::exists(work(batchFile)));
    else if (batch != "*")
        QCOMPARE(readAll(work(batchFile)), batch);
}

// Qt's own options reach the window's QApplication: with no display, only
// -platform offscreen lets the window come up, on Qt's offscreen platform.
void TestCommandLine::toolkitOptionsReachTheWindow() {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(work());
    process.start(m_program, {"-platform", "offscreen", "a.txt"});
    QVERIFY(process.waitForStarted(10000));
    // Linux lists here the files mapped into a process, among them its shared libraries, so the
    // platform plugin can be seen from outside.
    const QString maps = QStringLiteral("/proc/%1/maps").arg(process.processId());
    QTRY_VERIFY2_WITH_TIMEOUT(readAll(maps).contains("libqoffscreen"),
                              process.readAllStandardError().constData(), 10000);
    // A plugin that was loaded by a program that then gave up would not prove that the window came
    // up.
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate(); // ends it at once, before it writes any settings
    QVERIFY(process.waitForFinished(10000));
}

// ---- the batch without a window is the window's ----

void TestCommandLine::sameBatchAsTheWindow_data() {
    QTest::addColumn<QByteArray>("script"); // the script file's bytes

    QTest::newRow("CR LF lines") << QByteArray("copy \"$1\" \"$3/$4.$5\"\r\necho $0\r\n");
    QTest::newRow("LF lines, none after the last") << QByteArray("echo $1\nrm '$4'");
    QTest::newRow("lone CR line ends") << QByteArray("a $1\rb $2$3\r");
    QTest::newRow("Windows-1252 bytes") << QByteArray("echo \xe9t\xe9 \x80 $4\r\n");
    // The literal is split after the mark because the "e" of echo is a hex digit and would be read
    // as part of the escape before it. The row with the line separators is split for the same
    // reason.
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xef\xbb\xbf"
                                                         "echo $1\r\n");
    QTest::newRow("line and paragraph separators") << QByteArray("a\xe2\x80\xa8"
                                                                 "b $1\xe2\x80\xa9"
                                                                 "c\r\n");
    // Raw keeps the bytes after the NUL; a QByteArray made from the plain literal would stop
    // there, and the row would test nothing.
    QTest::newRow("a NUL byte ends the text") << Raw("echo $1\r\n\0echo never\r\n");
    QTest::newRow("no-break space and tab") << QByteArray("echo\xc2\xa0$1\t$4\r\n");
    QTest::newRow("tokens that meet") << QByteArray("$$20 $$1 $1$2$3$4$5$0\r\n");
    // 32754 letters and the four bytes of "$1" with CR LF make 32758 bytes.
    QTest::newRow("the largest script that loads")
        << QByteArray(32758 - 4, 'x') + QByteArray("$1\r\n");
}

// The same names and script file, through the window's Run Process in the
// Save mode and through the command line: the two batches are the same bytes.
void TestCommandLine::sameBatchAsTheWindow() {
    QFETCH(QByteArray, script);
    // Chosen for the cases where the two paths could differ: a blank, a letter outside ASCII with
    // two dots in the name, a "$5" that is text and not a token, a leading dot, no dot, and the
    // first name again.
    const std::vector<std::string> names = {"/data/a b.txt",        "/data/Zürich.v2.tar.gz",
                                            "/data/cost $5 12.png", "/x/.bashrc",
                                            "/data/no extension",   "/data/a b.txt"};
    const QString scriptFile = work("script.bsc");
    QVERIFY(writeFile(scriptFile, script));

    // Names quoted, and names as they are (Quote Names off, --raw-names).
    for (const bool quoteNames : {true, false}) {
        const QString windowBatch = work("window.bat");
        {
            QTemporaryDir program;
            // The settings file has to be there before the form is built. Mode 1 makes Run Process
            // save the batch instead of running it, and QuoteNames is the setting that matches
            // --raw-names below.
            QVERIFY(writeFile(program.filePath("ZEMBROT.INI"),
                              QByteArray("[Options]\nMode=1\nQuoteNames=") +
                                  (quoteNames ? "1" : "0") + "\n"));
            FakeDialogs dialogs;
            FakeLauncher launcher;
            // The answers are used in the order of the two clicks below: the first opens the
            // script, the second names the batch to save.
            dialogs.answers = {{scriptFile}, {windowBatch}};
            TForm1 form(dialogs, launcher,
                        zembrot::FilesBesideProgram(Std(QFile::encodeName(program.path())) + '/'));
            zembrot::NameList listed;
            for (const std::string& name : names)
                listed.push_back(name);
            form.WMDropFiles(std::move(listed));
            form.SpeedButton15Click();
            form.SpeedButton8Click();
            QCOMPARE(dialogs.errors, QStringList());
            // Saving must not start the batch as well.
            QVERIFY(launcher.launched.isEmpty());
        }

        QStringList arguments = {"--script", scriptFile, "--output", work("cli.bat")};
        if (!quoteNames)
            arguments << QStringLiteral("--raw-names");
        for (const std::string& name : names)
            arguments << QString::fromStdString(name);
        const Finished finished = run(arguments);
        // What the check says is warnings, nothing else.
        for (const QByteArray& line : finished.err.split('\n')) {
            if (!line.isEmpty())
                QVERIFY2(line.startsWith("zembrot: warning: "), line.constData());
        }
        QCOMPARE(finished.exitCode, 0);

        // The batch the window wrote is the measure for the one from the command line; no expected
        // text is written down for it.
        const QByteArray expected = readAll(windowBatch);
        // If both batches were missing, readAll would give the same marker for each and the
        // comparison after this would pass.
        QVERIFY(expected != "<unreadable>" && !expected.isEmpty());
        QCOMPARE(readAll(work("cli.bat")), expected);
        // A byte-order mark is the file's, not the script's: the shell would
        // take it for part of the first command.
        QVERIFY(!expected.contains("\xef\xbb\xbf"));
    }
}

// ---- the window as the command line opens it ----

void TestCommandLine::windowStart_data() {
    // Each row gives the files and the script the window is opened with, and what it shows once
    // the script has been loaded or refused.
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("scriptFile"); // in the work folder; empty for none
    QTest::addColumn<QString>("scriptText"); // the editor's text afterwards
    QTest::addColumn<QString>("box");        // the error box's text; empty for none
    QTest::addColumn<QString>("scriptName"); // what the main view says of the script

    const QString none = QStringLiteral("<No Script Exists>");
    QTest::newRow("files listed in order and counted")
        << QByteArrayList{"/w/b b.txt", "/w/a", "/w/b b.txt"} << QString() << QString() << QString()
        << none;
    QTest::newRow("name that is not UTF-8 listed as its bytes")
        << QByteArrayList{"/w/caf\xe9 old.png", "/w/\xff"} << QString() << QString() << QString()
        << none;
    QTest::newRow("script loaded as Open Batch Script loads it, and shown as present")
        << QByteArrayList{"/w/a"} << QStringLiteral("one.bsc") << QStringLiteral("<$1> $4 $5\r\n")
        << QString() << QStringLiteral("<Script Present>");
    // The box ends its sentence with a full stop; the same failure without a window, in
    // program_data, does not.
    QTest::newRow("script that cannot be opened: the designed box")
        << QByteArrayList() << QStringLiteral("none.bsc") << QString()
        << QStringLiteral("Cannot open file @W@/none.bsc.") << none;
    QTest::newRow("script over 32K: the designed box")
        << QByteArrayList() << QStringLiteral("big.bsc") << QString()
        << QStringLiteral("Text greater than 32K.") << none;
}

void TestCommandLine::windowStart() {
    QFETCH(QByteArrayList, files);
    QFETCH(QString, scriptFile);
    QFETCH(QString, scriptText);
    QFETCH(QString, box);
    QFETCH(QString, scriptName);
    box.replace(QStringLiteral("@W@"), work());

    QTemporaryDir program;
    FakeDialogs dialogs;
    FakeLauncher launcher;
    // The program folder is new and empty, so the window finds no settings there and starts with
    // its defaults.
    TForm1 form(dialogs, launcher, QDir::toNativeSeparators(program.path()) + QDir::separator());
    QString shown;
    if (!box.isEmpty()) {
        // The box has to be announced before the window starts, as it may come up as soon as the
        // script is loaded. Its text arrives in "shown", which is waited for below.
        m_modal->expectMessageBox(&shown);
    }
    const std::optional<std::string> script =
        scriptFile.isEmpty() ? std::nullopt
                             : std::optional<std::string>(Std(QFile::encodeName(work(scriptFile))));
    // The list is filled at once, but the script is loaded later from the event loop. That is why
    // the names can be compared directly, while the script's text and the box have to be waited
    // for.
    StartWindow(form, NameListOf(files), script);
    QVERIFY(form.isVisible());

    // The names are compared as bytes, so a name that is not UTF-8 must not have passed through a
    // text conversion.
    QCOMPARE(NamesOf(form.fileList().names()), files);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("TotF"))->text(),
             QString::number(files.size()));
    if (!box.isEmpty())
        QTRY_COMPARE(shown, box);
    else if (script)
        QTRY_COMPARE(form.ScriptText(), scriptText);
    // The load was queued once, and has run.
    QCOMPARE(form.ScriptText(), scriptText);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("BatName"))->text(), scriptName);
    form.close();
}

// A window opened on a list of a million names holds one copy of them: no
// string per name, and no view into the list file, which another program may
// cut short while the window is open.
void TestCommandLine::windowKeepsOneCopyOfAList() {
    QByteArray list;
    constexpr int kNames = 1000000;
    // A line takes at most 49 bytes: 37 before the number, six digits, and six for the ending.
    // With 60 reserved for each, the list is built without being moved.
    list.reserve(qsizetype{kNames} * 60);
    for (int i = 0; i < kNames; ++i)
        list += "/home/user/pictures/holiday 2024/IMG_" + QByteArray::number(i) + ".jpeg\n";
    const QString listFile = work("pictures.txt");
    QVERIFY(writeFile(listFile, list));
    const qsizetype listBytes = list.size();
    // The test's own copy is freed before the first measurement. Freed later, it would lower the
    // second one and hide memory that the window uses.
    list = QByteArray();

    QTemporaryDir program;
    FakeDialogs dialogs;
    FakeLauncher launcher;
    TForm1 form(dialogs, launcher, QDir::toNativeSeparators(program.path()) + QDir::separator());
    // Measured once the form exists, so the difference covers reading and listing the names and
    // not the window itself.
    const long before = ResidentKilobytes();
    const CommandLine line = Parse(Arguments{"--names-from", QFile::encodeName(listFile)},
                                   Std(QFile::encodeName(work())));
    StartWindow(form, WindowNames(line), std::nullopt);
    // A list still mapped into memory would appear here under its path, so this shows that the
    // window does not depend on the file any more.
    QVERIFY(!readAll(QStringLiteral("/proc/self/maps")).contains(QFile::encodeName(listFile)));
    QCOMPARE(form.fileList().count(), std::size_t{kNames});
    const long listed = ResidentKilobytes() - before;
    qInfo("a list of %lld bytes: %ld kB more resident with its names listed",
          static_cast<long long>(listBytes), listed);
    // The names' bytes and an offset each, with room to spare; a second copy
    // would need as much again.
    if (kMemoryMeasured)
        QVERIFY2(listed < listBytes / 1024 * 3 / 2, qPrintable(QString::number(listed)));
    form.close();
}

// A name that is not UTF-8, given on the command line, reaches the batch as
// its bytes: through the window (listed, then Run Process in the Save mode)
// and without one.
void TestCommandLine::nameNotUtf8ReachesTheBatch_data() {
    QTest::addColumn<bool>("window");
    QTest::newRow("window") << true;
    QTest::newRow("without a window") << false;
}

void TestCommandLine::nameNotUtf8ReachesTheBatch() {
    QFETCH(bool, window);
    QVERIFY(writeFile(work("quoted.bsc"), "echo '$1' $4\r\n"));
    // The first name is relative and holds a blank, the second is absolute and holds none, so both
    // the added folder and the quoting are tested on raw bytes.
    const Arguments names = {"caf\xe9 old.png", "/d/\xff\xfe.txt"};
    // The script has its own quotes around $1, so no second pair is added there, while the bare $4
    // is quoted because of its blank. The second $4 has no blank and stays bare.
    const QByteArray expected = "echo '" + QFile::encodeName(work()) +
                                "/caf\xe9 old.png' 'caf\xe9 old'\n"
                                "echo '/d/\xff\xfe.txt' \xff\xfe\n";

    QByteArray batch;
    if (window) {
        const CommandLine line =
            Parse(names + Arguments{"--script", "quoted.bsc"}, Std(QFile::encodeName(work())));
        QVERIFY(line.action == CommandLine::Action::OpenWindow);
        QTemporaryDir program;
        QVERIFY(writeFile(program.filePath("ZEMBROT.INI"), "[Options]\nMode=1\n"));
        FakeDialogs dialogs;
        FakeLauncher launcher;
        // One answer is enough, because the script comes from the command line and only the batch
        // to save is asked for.
        dialogs.answers = {{work("window.bat")}};
        TForm1 form(dialogs, launcher,
                    zembrot::FilesBesideProgram(Std(QFile::encodeName(program.path())) + '/'));
        StartWindow(form, WindowNames(line), line.scriptFile);
        // The script is loaded from the event loop; Run Process clicked before that would find no
        // script.
        QTRY_VERIFY(!form.ScriptText().isEmpty());
        form.SpeedButton8Click();
        QCOMPARE(dialogs.errors, QStringList());
        form.close();
        batch = readAll(work("window.bat"));
    } else {
        // The overload for bytes is needed, as these names cannot pass through a QString
        // unchanged.
        const Finished finished =
            run(Arguments{"--script", "quoted.bsc", "--output", "cli.bat"} + names);
        QCOMPARE(finished.err, QByteArray());
        QCOMPARE(finished.exitCode, 0);
        batch = readAll(work("cli.bat"));
    }
    QCOMPARE(batch, expected);
}

// ---- the foreground run ----

// --execute runs the batch file it wrote, in that file's folder: it makes
// exactly the files its lines name, whatever blanks the names hold.
void TestCommandLine::executeRunsTheBatchFile() {
    // The script puts its own quotes around the token, so the batch gets no others, and a name
    // with two blanks or a leading one must come through the shell unchanged.
    QVERIFY(writeFile(work("touch.bsc"), "touch \"$4.done\"\r\n"));
    const Finished finished =
        run(QStringList{"--script", "touch.bsc", "--output", "out/run me.sh", "--execute",
                        "a b.txt", "two  blanks", " lead.c", "--names-from", "-"},
            QByteArray("from input.png\n"));
    QCOMPARE(finished.err, QByteArray());
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(readAll(work("out/run me.sh")),
             QByteArray("touch \"a b.done\"\ntouch \"two  blanks.done\"\n"
                        "touch \" lead.done\"\ntouch \"from input.done\"\n"));
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    QDir out(work("out"));
    out.setSorting(QDir::Name);
    // The exact listing of "out" proves two things: no name was split into several files, and
    // nothing but the batch and the files it made is left there.
    QCOMPARE(out.entryList(all), (QStringList{" lead.done", "a b.done", "from input.done",
                                              "run me.sh", "two  blanks.done"}));
    // Nothing was made in the folder the program was started from.
    QCOMPARE(QDir(work()).entryList({"*.done"}, all), QStringList());
}

// Whether the process has a file open in the folder other than those named:
// the new batch, unnamed or not, once the run has begun to write it.
bool WritesInto(qint64 pid, const QString& folder, const QStringList& known) {
    const QString fds = "/proc/" + QString::number(pid) + "/fd";
    // A file without a name has a link target that does not exist, and QDir leaves such broken
    // links out unless System is among the filters. A process that has ended gives an empty list,
    // and so false.
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds + "/" + fd);
        // The old batch is passed in as known, so reading it does not count as writing the new
        // one.
        if (target.startsWith(folder + "/") && !known.contains(target))
            return true;
    }
    return false;
}

// A run killed by a signal while it writes a large batch leaves the old batch
// whole and nothing beside it: not for SIGKILL either, which no program can
// catch, since the new batch has no name until it is complete.
void TestCommandLine::killedDuringARun_data() {
    // The first three signals can be caught by a program, SIGKILL cannot; the same result is
    // expected for them all.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGKILL") << SIGKILL;
}

void TestCommandLine::killedDuringARun() {
    QFETCH(int, signal);

    const QString folder = work("out");
    QByteArray list;
    // 300,000 names and a script of 20 lines make a batch of six million lines, so writing it
    // takes long enough to be caught in the middle.
    for (int i = 0; i < 300000; ++i)
        list += "/home/ann/Pictures/holiday " + QByteArray::number(i % 50) + "/IMG_" +
                QByteArray::number(100000 + i) + ".jpeg\n";
    QVERIFY(writeFile(work("many.txt"), list));
    QByteArray script;
    for (int line = 0; line < 20; ++line)
        script += "echo \"step " + QByteArray::number(line) + " of $4\" >> \"$3/log\"\r\n";
    QVERIFY(writeFile(work("long.bsc"), script));
    const QString batch = folder + "/run.bat";
    // This content has to survive the kill, so it is short and unlike anything the new batch would
    // hold.
    QVERIFY(writeFile(batch, "the old batch\n"));

    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(work());
    process.start(m_program, {"--script", work("long.bsc"), "--output", batch, "--names-from",
                              work("many.txt")});
    QVERIFY(process.waitForStarted(10000));
    // Looked at closely: a run takes a few tenths of a second.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends when the new batch is seen, when the program has ended, or after 30 seconds. The short
    // pause keeps the signal close to the moment at which writing begins.
    while (!WritesInto(process.processId(), folder, {batch}) &&
           process.state() == QProcess::Running && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    QVERIFY2(process.state() == QProcess::Running, "the run ended before it was seen writing");
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(30000));
    // QProcess reports a crash for a process ended by a signal, so a program that catches the
    // signal and exits with a status of its own would fail here.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    QCOMPARE(readAll(batch), QByteArray("the old batch\n"));
    QCOMPARE(Entries(folder), QStringList{"run.bat"});
}

// The jobs lead sessions of their own, so a Ctrl+C at the terminal reaches
// the program alone: it stops them all, says so, and then ends by that signal,
// as a shell that runs it expects. The same for SIGTERM and SIGHUP.
void TestCommandLine::interruptStopsTheJobs_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestCommandLine::interruptStopsTheJobs() {
    QFETCH(int, signal);
    // What the jobs leave behind comes back to this test, to be waited for.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Each job writes the process number of its shell to a file named after its input and then
    // sleeps far longer than the test waits. The file shows that the job has started, and its
    // number is used at the end.
    QVERIFY(writeFile(work("wait.bsc"), "echo $$ > \"$4.pid\"; sleep 100\r\n"));
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(work());
    process.start(m_program, {"--script", "wait.bsc", "--output", "out.sh", "--execute", "--jobs",
                              "2", "a", "b", "c"});
    QVERIFY(process.waitForStarted());
    // Both places are taken before the signal is sent; a signal that came earlier would give other
    // counts in the report. The third file has to wait, so its absence shows that no more than two
    // run at once.
    QTRY_VERIFY(QFile::exists(work("a.pid")) && QFile::exists(work("b.pid")));
    QVERIFY(!QFile::exists(work("c.pid")));
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    // At once: the jobs end on Stop's SIGTERM, without its grace.
    QVERIFY(process.waitForFinished(2500));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    const QByteArray w = QFile::encodeName(work());
    // The two running jobs count as failed and are named in the list's order. The third was not
    // started, so it is counted apart and has no line of its own.
    QCOMPARE(process.readAllStandardError(), "zembrot: 2 of 3 files failed, 1 not run\n"
                                             "zembrot: " +
                                                 w +
                                                 "/a: killed by SIGTERM\n"
                                                 "zembrot: " +
                                                 w + "/b: killed by SIGTERM\n");
    // Looked at again after the end, since stopping the first two jobs frees their places and must
    // not let the third one start.
    QVERIFY(!QFile::exists(work("c.pid")));
    QTRY_VERIFY(DescendantsEnded());
    for (const char* job : {"a.pid", "b.pid"}) {
        // A file that cannot be read gives 0 here. The check below stops the test then, as kill
        // with 0 would mean the test's own process group.
        const pid_t pid = readAll(work(job)).trimmed().toInt();
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and just asks whether the target exists. The negative number
        // means the whole process group led by the job's shell, so ESRCH shows that its sleep is
        // gone too.
        QCOMPARE(::kill(-pid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }
}

// Supplies the application object that the window tests need and runs the slots. The class is
// declared in this source file, so its generated meta-object code is included below.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
