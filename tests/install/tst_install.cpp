// SPDX-License-Identifier: MIT
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kAppId = QStringLiteral(ZEMBROT_APP_ID);

struct Finished {
    bool ran = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished Run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit, process.exitCode(),
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// cmake --install of this build under the prefix; the output when it failed.
QByteArray Install(const QString& prefix) {
    const Finished finished =
        Run(QStringLiteral(ZEMBROT_CMAKE),
            {"--install", QStringLiteral(ZEMBROT_BUILD_DIR), "--prefix", prefix});
    return finished.ran && finished.exitCode == 0 ? QByteArray() : finished.out + finished.err;
}

// A tool the test needs, or an empty string to skip it with.
QString Tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// What desktop-file-validate says of the entry; nothing when it is sound.
QByteArray DesktopEntryProblems(const QString& entry) {
    const Finished finished = Run(Tool("desktop-file-validate"), {entry});
    if (!finished.ran || finished.exitCode != 0)
        return "exit " + QByteArray::number(finished.exitCode) + ": " + finished.out + finished.err;
    return finished.out + finished.err;
}

// The value of a key of the desktop entry's main group.
QString EntryValue(const QByteArray& entry, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(entry)).captured(1);
}

// The program an Exec= value starts, read back as the Desktop Entry rules
// say: first the string value's escapes, then the quoting of the command.
QString ExecProgram(const QString& exec) {
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
        } else {
            unescaped += exec[i];
        }
    }
    QString program;
    if (!unescaped.startsWith(u'"'))
        return unescaped.section(u' ', 0, 0).replace(QStringLiteral("%%"), QStringLiteral("%"));
    for (qsizetype i = 1; i < unescaped.size() && unescaped[i] != u'"'; ++i) {
        if (unescaped[i] == u'\\' && i + 1 < unescaped.size())
            ++i;
        program += unescaped[i];
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// The words bash offers for the last of the words typed after "zembrot", by
// the installed completion (its function called as bash calls it, with the
// words split as bash splits them: "=" is a word of its own).
QStringList Completions(const QString& completion, const QStringList& words) {
    QString script = QStringLiteral("source \"$1\" || exit 9\nCOMP_WORDS=(zembrot");
    for (const QString& word : words)
        script += " '" + word + "'";
    script += QStringLiteral(")\nCOMP_CWORD=%1\n").arg(words.size());
    script += QStringLiteral("_zembrot zembrot \"${COMP_WORDS[COMP_CWORD]}\" "
                             "\"${COMP_WORDS[COMP_CWORD-1]}\" || exit 8\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    const Finished finished = Run(Tool("bash"), {"-c", script, "bash", completion});
    if (!finished.ran || finished.exitCode != 0 || !finished.err.isEmpty())
        return {"<failed: " + QString::fromUtf8(finished.err) + ">"};
    QStringList offered = QString::fromUtf8(finished.out).split(u'\n', Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

// The long options the program's help names.
QStringList HelpOptions(const QString& program) {
    const Finished help = Run(program, {"--help"});
    const QRegularExpression option(QStringLiteral("--[a-z][a-z-]+"));
    QStringList options;
    for (const QRegularExpressionMatch& match : option.globalMatch(QString::fromUtf8(help.out)))
        options << match.captured();
    options.removeDuplicates();
    return options;
}

} // namespace

class TestInstall final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void desktopEntry();
    void desktopEntryUnderAnOddPrefix_data();
    void desktopEntryUnderAnOddPrefix();
    void appStreamFile();
    void manPage_data();
    void manPage();
    void licence();
    void scalableIcon();
    void bashCompletion_data();
    void bashCompletion();
    void bashCompletionOffersEveryOption_data();
    void bashCompletionOffersEveryOption();
    void testTargetWithoutTests();

private:
    QString installed(const QString& path) const { return m_prefix.filePath(path); }

    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase() {
    QVERIFY(m_prefix.isValid());
    const QByteArray failure = Install(m_prefix.path());
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void TestInstall::installedFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("iconSize"); // 0 for a file that is no icon

    QTest::newRow("the program") << "bin/zembrot" << 0;
    QTest::newRow("the desktop entry") << "share/applications/" + kAppId + ".desktop" << 0;
    QTest::newRow("the AppStream file") << "share/metainfo/" + kAppId + ".metainfo.xml" << 0;
    QTest::newRow("the man page") << "share/man/man1/zembrot.1" << 0;
    QTest::newRow("the licence") << "share/doc/zembrot/LICENSE" << 0;
    QTest::newRow("the bash completion") << "share/bash-completion/completions/zembrot" << 0;
    QTest::newRow("the scalable icon")
        << "share/icons/hicolor/scalable/apps/" + kAppId + ".svg" << 0;
    QTest::newRow("the program without a window") << "bin/zembrot-batch" << 0;
    QTest::newRow("its man page") << "share/man/man1/zembrot-batch.1" << 0;
    QTest::newRow("its bash completion") << "share/bash-completion/completions/zembrot-batch" << 0;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("%1x%1").arg(size);
        QTest::addRow("icon %s", qPrintable(name))
            << "share/icons/hicolor/" + name + "/apps/" + kAppId + ".png" << size;
    }
}

void TestInstall::installedFiles() {
    QFETCH(QString, path);
    QFETCH(int, iconSize);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    if (path.startsWith(QLatin1String("bin/")))
        QVERIFY(file.isExecutable());
    if (iconSize != 0)
        QCOMPARE(QImage(file.filePath()).size(), QSize(iconSize, iconSize));
}

void TestInstall::desktopEntry() {
    const QString entry = installed("share/applications/" + kAppId + ".desktop");
    const QByteArray text = readAll(entry);
    QCOMPARE(EntryValue(text, "Exec"), installed("bin/zembrot") + " %F");
    QCOMPARE(EntryValue(text, "Icon"), kAppId);
    QCOMPARE(EntryValue(text, "Categories"), QStringLiteral("Utility;"));
    QCOMPARE(EntryValue(text, "StartupWMClass"), QStringLiteral("zembrot"));

    // The validators are part of what the tests need (scripts/install-deps
    // installs them): a missing one fails rather than passing unchecked.
    QVERIFY2(!Tool("desktop-file-validate").isEmpty(),
             "desktop-file-validate is missing (Debian: desktop-file-utils)");
    QCOMPARE(DesktopEntryProblems(entry), QByteArray());
}

void TestInstall::desktopEntryUnderAnOddPrefix_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a blank") << QStringLiteral("my programs");
    // A backslash is left out: CMake's own install script cannot install there.
    QTest::newRow("a dollar sign, quotes, a percent sign and a semicolon")
        << QStringLiteral("a$b\"c'd%e;f");
}

// The installed program's path reaches Exec= quoted as the rules ask, and
// reads back as the same path.
void TestInstall::desktopEntryUnderAnOddPrefix() {
    QFETCH(QString, name);
    QTemporaryDir top;
    const QString prefix = top.filePath(name);
    const QByteArray failure = Install(prefix);
    QVERIFY2(failure.isEmpty(), failure.constData());
    const QString entry = prefix + "/share/applications/" + kAppId + ".desktop";
    const QString exec = EntryValue(readAll(entry), "Exec");
    QVERIFY2(exec.startsWith(u'"') && exec.endsWith(QLatin1String("\" %F")), qPrintable(exec));
    QCOMPARE(ExecProgram(exec), prefix + "/bin/zembrot");

    // The validators are part of what the tests need (scripts/install-deps
    // installs them): a missing one fails rather than passing unchecked.
    QVERIFY2(!Tool("desktop-file-validate").isEmpty(),
             "desktop-file-validate is missing (Debian: desktop-file-utils)");
    QCOMPARE(DesktopEntryProblems(entry), QByteArray());
}

void TestInstall::appStreamFile() {
    const QString file = installed("share/metainfo/" + kAppId + ".metainfo.xml");
    const QByteArray text = readAll(file);
    QVERIFY(text.contains("<id>" + kAppId.toUtf8() + "</id>"));
    QVERIFY(text.contains("<launchable type=\"desktop-id\">" + kAppId.toUtf8() +
                          ".desktop</launchable>"));
    // The program's licence, and the licence of this file itself, which
    // software centres copy.
    QVERIFY(text.contains("<project_license>MIT</project_license>"));
    QVERIFY(text.contains("<metadata_license>CC0-1.0</metadata_license>"));
    // The release is the version the installed program reports.
    const Finished version = Run(installed("bin/zembrot"), {"--version"});
    QCOMPARE(version.exitCode, 0);
    const QByteArray programVersion = version.out.trimmed().mid(version.out.indexOf(' ') + 1);
    QVERIFY2(text.contains("<release version=\"" + programVersion + "\" date=\""),
             programVersion.constData());

    const QString appstream = Tool("appstreamcli");
    QVERIFY2(!appstream.isEmpty(), "appstreamcli is missing (Debian: appstream)");
    const Finished finished = Run(appstream, {"validate", "--no-net", file});
    QVERIFY2(finished.exitCode == 0, (finished.out + finished.err).constData());
}

void TestInstall::manPage_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("zembrot") << QStringLiteral("zembrot");
    QTest::newRow("zembrot-batch") << QStringLiteral("zembrot-batch");
}

// The page renders without a warning, and names every option the program's
// help lists.
void TestInstall::manPage() {
    QFETCH(QString, program);
    const QString man = Tool("man");
    QVERIFY2(!man.isEmpty(), "man is missing (Debian: man-db)");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    const Finished page =
        Run(man, {"--warnings", "-l", installed("share/man/man1/" + program + ".1")}, environment);
    QCOMPARE(page.err, QByteArray());
    QCOMPARE(page.exitCode, 0);
    // Plain text: man marks bold and underline with backspaces when it
    // writes to a pipe.
    const QString rendered =
        QString::fromUtf8(page.out).remove(QRegularExpression(QStringLiteral(".\\x08")));

    const QStringList options = HelpOptions(installed("bin/" + program));
    QVERIFY(options.size() >= 6);
    for (const QString& name : std::as_const(options))
        QVERIFY2(rendered.contains(name), qPrintable(name));
}

// The licence a distribution ships: MIT, with the project's copyright.
void TestInstall::licence() {
    const QByteArray text = readAll(installed("share/doc/zembrot/LICENSE"));
    QVERIFY(text.startsWith("MIT License\n"));
    QVERIFY(text.contains("\nCopyright (c) 2026 The Zembrot developers\n"));
    QVERIFY(text.contains("Permission is hereby granted, free of charge"));
}

// The icon a desktop scales to any size: an SVG picture with a view box, as
// the icon theme rules ask of a scalable icon.
void TestInstall::scalableIcon() {
    const QByteArray svg =
        readAll(installed("share/icons/hicolor/scalable/apps/" + kAppId + ".svg"));
    QVERIFY(svg.startsWith("<svg ") || svg.startsWith("<?xml"));
    QVERIFY(svg.contains("xmlns=\"http://www.w3.org/2000/svg\""));
    QVERIFY(svg.contains("viewBox=\""));
}

void TestInstall::bashCompletion_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("an option's start") << QStringList{"--sc"} << QStringList{"--script"};
    QTest::newRow("several options that start alike")
        << QStringList{"--n"} << QStringList{"--names-from", "--null"};
    QTest::newRow("an option after names")
        << QStringList{"a.png", "--ex"} << QStringList{"--execute"};
    // An empty answer leaves the word to the shell's own completion of names.
    QTest::newRow("a name to process") << QStringList{"pi"} << QStringList{};
    QTest::newRow("the script's file") << QStringList{"--script", ""} << QStringList{};
    QTest::newRow("the script's file after =") << QStringList{"--script", "=", ""} << QStringList{};
    QTest::newRow("no option where a file is named")
        << QStringList{"--script", "--"} << QStringList{};
    QTest::newRow("standard output for the batch")
        << QStringList{"--output", "-"} << QStringList{"-"};
    QTest::newRow("standard input for the list")
        << QStringList{"--names-from", "=", "-"} << QStringList{"-"};
    QTest::newRow("only names after --") << QStringList{"--", "--s"} << QStringList{};
    const QStringList cpus{QString::fromUtf8(Run(Tool("nproc"), {}).out.trimmed())};
    QTest::newRow("jobs: the CPUs it may use") << QStringList{"--jobs", ""} << cpus;
    QTest::newRow("jobs right after =") << QStringList{"--jobs", "="} << cpus;
}

void TestInstall::bashCompletion() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    QVERIFY2(!Tool("bash").isEmpty(), "bash is missing");
    QCOMPARE(Completions(installed("share/bash-completion/completions/zembrot"), words), expected);
}

void TestInstall::bashCompletionOffersEveryOption_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("zembrot") << QStringLiteral("zembrot");
    QTest::newRow("zembrot-batch") << QStringLiteral("zembrot-batch");
}

// Every option the installed program's help names is offered, none that it
// would refuse, and the completion that bash-completion loads by the
// command's name is bound to it.
void TestInstall::bashCompletionOffersEveryOption() {
    QFETCH(QString, program);
    QVERIFY2(!Tool("bash").isEmpty(), "bash is missing");
    const QString completion = installed("share/bash-completion/completions/" + program);
    const QStringList offered = Completions(completion, {"--"});
    const QStringList options = HelpOptions(installed("bin/" + program));
    QVERIFY(options.size() >= 6);
    for (const QString& option : options)
        QVERIFY2(offered.contains(option), qPrintable(option));
    // "--" ends the options, which the program takes without naming it.
    for (const QString& option : offered)
        QVERIFY2(options.contains(option) || option == QLatin1String("--"), qPrintable(option));

    const Finished bound = Run(
        Tool("bash"), {"-c", "source \"$1\" && complete -p \"$2\"", "bash", completion, program});
    QCOMPARE(QString::fromUtf8(bound.out.trimmed()), "complete -o default -F _zembrot " + program);
}

// A distribution's build helper runs the test target of whatever it built:
// a build without the tests has one too, and it passes.
void TestInstall::testTargetWithoutTests() {
    QTemporaryDir build;
    QVERIFY(build.isValid());
    const Finished configured = Run(QStringLiteral(ZEMBROT_CMAKE),
                                    {"-S", QStringLiteral(ZEMBROT_SOURCE_DIR), "-B", build.path(),
                                     "-G", QStringLiteral(ZEMBROT_GENERATOR),
                                     "-DZEMBROT_BUILD_TESTS=OFF", "-DZEMBROT_BUILD_BENCH=OFF"});
    QVERIFY2(configured.ran && configured.exitCode == 0,
             (configured.out + configured.err).constData());
    const Finished tested =
        Run(QStringLiteral(ZEMBROT_CMAKE), {"--build", build.path(), "--target", "test"});
    QVERIFY2(tested.ran && tested.exitCode == 0, (tested.out + tested.err).constData());
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
