// SPDX-License-Identifier: MIT
#include "settings/ProgramFiles.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using zembrot::ProgramFacts;
using zembrot::ProgramFiles;

// Lets the struct be the type of a test column, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(ProgramFacts)

namespace {

// The three paths one a line, or "none": what the probe prints.
QByteArray Lines(const std::optional<ProgramFiles>& files) {
    // Gives the same text for facts made by hand and for the probe's output, so one expected value
    // format serves both tests.
    if (!files)
        return "none\n";
    return Bytes(files->settingsFile) + '\n' + Bytes(files->programDirectory) + '\n' +
           Bytes(files->dialogDirectory) + '\n';
}

// The two homes differ on purpose of comparison: a path under /home/ann came from HOME, one under
// /home/ann-account from the account. The XDG folders keep their default values until With sets
// them.
ProgramFacts Facts(std::optional<std::string> folder, bool writable, bool installed) {
    ProgramFacts facts;
    facts.programFolder = std::move(folder);
    facts.programFolderWritable = writable;
    facts.installed = installed;
    facts.home = "/home/ann";
    facts.accountHome = "/home/ann-account";
    return facts;
}

// Takes the facts by value and returns the changed copy, so calls can be nested to alter several
// facts. The member pointer lets one helper set whichever optional string is named.
ProgramFacts With(ProgramFacts facts, std::optional<std::string> ProgramFacts::*field,
                  std::optional<std::string> value) {
    facts.*field = std::move(value);
    return facts;
}

// The per-user paths under a config and a state folder, with the dialogs in dialogs.
QByteArray PerUser(const QByteArray& config, const QByteArray& state, const QByteArray& dialogs) {
    // All three arguments must end in a slash already, as none is added: "/cfg/" gives
    // "/cfg/zembrot/ZEMBROT.INI".
    return config + "zembrot/ZEMBROT.INI\n" + state + "zembrot/\n" + dialogs + '\n';
}

// Copies the probe, with its mode, to a path given as bytes, which QFile could
// not name.
bool CopyProbe(const std::string& to) {
    // With an error code the copy reports failure as false rather than by an exception, which
    // suits the QVERIFY around it.
    std::error_code error;
    return std::filesystem::copy_file(ZEMBROT_PROGRAM_FILES_PROBE, to, error);
}

} // namespace

// Covers the choice twice: rules passes facts made by hand to ChooseProgramFiles and touches no
// disk, while foundFromTheExecutable runs the probe, so that gathering the facts with
// FindProgramFacts is tested too.
class ProgramFilesTest final : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void foundFromTheExecutable_data();
    void foundFromTheExecutable();
};

void ProgramFilesTest::rules_data() {
    QTest::addColumn<ProgramFacts>("facts");
    QTest::addColumn<QByteArray>("expected");

    const std::string program = "/opt/z/";
    const QByteArray beside = "/opt/z/ZEMBROT.INI\n/opt/z/\n/opt/z/\n";
    const QByteArray defaults =
        PerUser("/home/ann/.config/", "/home/ann/.local/state/", "/home/ann/");
    using F = ProgramFacts;

    QTest::newRow("writable folder, not installed: beside the program")
        << Facts(program, true, false) << beside;
    QTest::newRow("folder the user cannot write: per-user folders")
        << Facts(program, false, false) << defaults;
    // Being installed outranks a writable folder.
    QTest::newRow("installed: per-user folders, even in a writable folder")
        << Facts(program, true, true) << defaults;
    // The writable flag carries no weight when there is no folder for it to describe.
    QTest::newRow("program folder unknown: per-user folders")
        << Facts(std::nullopt, true, false) << defaults;
    // One folder comes without a closing slash and one with it; both results must hold exactly
    // one.
    QTest::newRow("XDG folders given")
        << With(With(Facts(program, false, false), &F::configHome, "/cfg"), &F::stateHome, "/st/")
        << PerUser("/cfg/", "/st/", "/home/ann/");
    // A relative path would depend on the current folder, so it counts as not given and the
    // default under HOME is used.
    QTest::newRow("relative XDG folders ignored")
        << With(With(Facts(program, false, false), &F::configHome, "cfg"), &F::stateHome, "./st")
        << defaults;
    QTest::newRow("empty XDG folders ignored")
        << With(With(Facts(program, false, false), &F::configHome, ""), &F::stateHome, "")
        << defaults;
    // Surplus slashes are removed before the rest of the path is added: "/home/ann//" still gives
    // "/home/ann/.config/".
    QTest::newRow("HOME with a slash at its end")
        << With(Facts(program, false, false), &F::home, "/home/ann//") << defaults;
    // A relative HOME is treated like a missing one, as the next row shows with the same result.
    QTest::newRow("relative HOME: the account's home")
        << With(Facts(program, false, false), &F::home, "ann")
        << PerUser("/home/ann-account/.config/", "/home/ann-account/.local/state/",
                   "/home/ann-account/");
    QTest::newRow("no HOME: the account's home")
        << With(Facts(program, false, false), &F::home, std::nullopt)
        << PerUser("/home/ann-account/.config/", "/home/ann-account/.local/state/",
                   "/home/ann-account/");
    // The files need only the XDG folders. The dialogs, which otherwise start in the home, fall
    // back to the program's own state folder.
    QTest::newRow("no home at all, XDG folders given")
        << With(With(With(With(Facts(program, false, false), &F::home, std::nullopt),
                          &F::accountHome, std::nullopt),
                     &F::configHome, "/cfg"),
                &F::stateHome, "/st")
        << PerUser("/cfg/", "/st/", "/st/zembrot/");
    QTest::newRow("no home at all, never the root or the current folder")
        << With(With(Facts(program, false, false), &F::home, std::nullopt), &F::accountHome,
                std::nullopt)
        << QByteArray("none\n");
    // The home is needed only for the per-user paths, so its absence does not matter here.
    QTest::newRow("no home needed beside the program")
        << With(With(Facts(program, true, false), &F::home, std::nullopt), &F::accountHome,
                std::nullopt)
        << beside;

    // On Windows: beside the program, or both in %APPDATA%\zembrot\.
    const auto windows = [](std::optional<std::string> folder, bool writable,
                            std::optional<std::string> appData) {
        // Facts not set here, such as the homes and the XDG folders, keep their default values.
        ProgramFacts facts;
        facts.style = zembrot::PathStyle::Dos;
        facts.programFolder = std::move(folder);
        facts.programFolderWritable = writable;
        facts.applicationData = std::move(appData);
        return facts;
    };
    const std::string roaming = "C:\\Users\\ann\\AppData\\Roaming";
    // Unlike the per-user case with a home, the dialogs here start in the program's folder
    // although nothing can be written there.
    const QByteArray inAppData = "C:\\Users\\ann\\AppData\\Roaming\\zembrot\\ZEMBROT.INI\n"
                                 "C:\\Users\\ann\\AppData\\Roaming\\zembrot\\\n"
                                 "C:\\Program Files\\Zembrot\\\n";
    QTest::newRow("Windows, writable folder: beside the program")
        << windows("C:\\Zembrot\\", true, roaming)
        << QByteArray("C:\\Zembrot\\ZEMBROT.INI\nC:\\Zembrot\\\nC:\\Zembrot\\\n");
    QTest::newRow("Windows, folder the user cannot write: %APPDATA%\\zembrot")
        << windows("C:\\Program Files\\Zembrot\\", false, roaming) << inAppData;
    // The appended literal is two backslashes, which must shrink to one in the result.
    QTest::newRow("Windows, %APPDATA% with a separator at its end")
        << windows("C:\\Program Files\\Zembrot\\", false, roaming + "\\\\") << inAppData;
    QTest::newRow("Windows, a relative %APPDATA% is none")
        << windows("C:\\Program Files\\Zembrot\\", false, "Roaming") << QByteArray("none\n");
    QTest::newRow("Windows, no %APPDATA%: never the root or the current folder")
        << windows("C:\\Program Files\\Zembrot\\", false, std::nullopt) << QByteArray("none\n");
    // With neither a program folder nor %APPDATA%, the config folder must not be picked up as a
    // way out.
    QTest::newRow("Windows, the XDG folders mean nothing")
        << With(windows(std::nullopt, true, std::nullopt), &F::configHome, "/cfg")
        << QByteArray("none\n");
}

void ProgramFilesTest::rules() {
    QFETCH(ProgramFacts, facts);
    QFETCH(QByteArray, expected);
    QCOMPARE(Lines(zembrot::ChooseProgramFiles(facts)), expected);
}

// The expected outcome is a column of its own, as both a read-only folder and an installed tree
// lead to the per-user paths.
void ProgramFilesTest::foundFromTheExecutable_data() {
    QTest::addColumn<QByteArray>("folder"); // under the test's folder
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("perUser");

    QTest::newRow("writable folder") << QByteArray("w/") << false << false << false;
    QTest::newRow("folder whose name is not UTF-8, found as its bytes")
        << QByteArray("caf\xe9 \xff/") << false << false << false;
    QTest::newRow("read-only folder, as a user who cannot write it")
        << QByteArray("ro/") << true << false << true;
    QTest::newRow("installed tree") << QByteArray("prefix/bin/") << false << true << true;
}

// The probe runs from a folder of each kind and reports what it found from
// its own executable; as root, the read-only case runs as nobody, since root
// may write any folder.
void ProgramFilesTest::foundFromTheExecutable() {
    QFETCH(QByteArray, folder);
    QFETCH(bool, readOnly);
    QFETCH(bool, installed);
    QFETCH(bool, perUser);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    // Another user must be able to reach the probe.
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const std::string base = Std(QFile::encodeName(top.path())) + '/';
    const std::string programFolder = base + Std(folder);
    // The search starts behind the slash that ends base, so it finds the end of the first new
    // name: "w/" gives base + "w", and "prefix/bin/" gives base + "prefix". That is the folder to
    // create now and to remove at the end.
    const std::string firstFolder = programFolder.substr(0, programFolder.find('/', base.size()));
    QCOMPARE(::mkdir(firstFolder.c_str(), 0755), 0);
    // QTemporaryDir cannot remove a name that is not UTF-8, nor, unless root,
    // a folder it may not write.
    const auto removeFolder = qScopeGuard([&] {
        ::chmod(programFolder.c_str(), 0755);
        // Needs the mode restored just above, since a folder of mode 0555 does not let its owner
        // delete the probe in it. The guard also runs when a failed check returns early, and,
        // declared after top, it runs before that folder is removed.
        std::filesystem::remove_all(firstFolder);
    });
    // Parents come before children, and prefix itself exists already. For this row, bin is the
    // program's folder, so the copy below depends on this step.
    if (installed) {
        for (const char* sub : {"bin", "share", "share/applications"})
            QCOMPARE(::mkdir((base + "prefix/" + sub).c_str(), 0755), 0);
        // This desktop entry under the same prefix as bin is what makes the tree an installed one.
        QVERIFY(writeFile(base + "prefix/share/applications/" + ZEMBROT_APP_ID + ".desktop",
                          "[Desktop Entry]\n"));
    }
    // The probe is started through a link with a plain name, which QProcess
    // can pass; /proc/self/exe then names the copy itself, in its own bytes.
    const std::string probe = programFolder + "probe";
    QVERIFY(CopyProbe(probe));
    const std::string link = base + "probe-link";
    QCOMPARE(::symlink(probe.c_str(), link.c_str()), 0);
    // Must wait until the probe has been copied, as the folder takes no new file after this.
    if (readOnly)
        QCOMPARE(::chmod(programFolder.c_str(), 0555), 0);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The three variables are fixed so the tester's own settings cannot leak in. With a config
    // folder given and no state folder, one run covers both an XDG path and a default built from
    // HOME.
    environment.insert("HOME", "/home/probe");
    environment.insert("XDG_CONFIG_HOME", top.filePath("config"));
    environment.remove("XDG_STATE_HOME");
    process.setProcessEnvironment(environment);
    const QStringList probeCommand{QFile::decodeName(QByteArray::fromStdString(link))};
    QStringList command = readOnly ? Unprivileged(probeCommand) : probeCommand;
    // Only the read-only case can get here, through an empty list from Unprivileged.
    if (command.isEmpty())
        QSKIP("running as root without setpriv to drop privileges");
    // takeFirst removes the program's name from the list, and start takes the list by reference,
    // so it receives just the arguments.
    process.start(command.takeFirst(), command);
    QVERIFY(process.waitForFinished(30000));
    // Checked before the exit code, so that a message from the probe appears in the failure.
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);

    // Taken from the folder's bytes and not through a QString, which could not hold the name that
    // is not UTF-8.
    const QByteArray besideProgram = Bytes(programFolder);
    const QByteArray expected =
        perUser ? PerUser(top.filePath("config").toUtf8() + '/', "/home/probe/.local/state/",
                          "/home/probe/")
                : besideProgram + "ZEMBROT.INI\n" + besideProgram + '\n' + besideProgram + '\n';
    QCOMPARE(process.readAllStandardOutput(), expected);
}

QTEST_GUILESS_MAIN(ProgramFilesTest)
#include "tst_programfiles.moc"
