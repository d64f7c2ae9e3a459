// SPDX-License-Identifier: MIT
// Batches made from everyday script shapes and hard names by the run itself,
// run by the real shell (dash) with every command replaced by a recorder of
// its arguments and standard input. A name reaches its command when what the commands receive,
// the shell's own error output and the exit status equal those of the same
// batch with safe placeholders in place of the values, mapped back. With
// escaping on, no name may break without a warning, and the shapes that
// escaping can make safe give neither a warning nor a break; with escaping
// off (the raw insertion) no name may break without a warning either, and
// the warnings that were not needed are counted.
#include "core/FileFields.h"
#include "engine/BatchPreview.h"
#include "engine/BatchWriter.h"
#include "engine/NamesInMemory.h"
#include "engine/ScriptTemplate.h"
#include "engine/ShellContextText.h"
#include "tests/support/DifferentialCases.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using differential::Case;
using differential::PlaceholderFor;
using differential::ReplaceAll;

using zembrot::PathStyle;

// A script as the user writes it (lines end in LF here, in CR LF in the
// editor), and whether escaping can make every name safe in it.
struct Shape {
    const char* name;
    std::string_view script;
    bool escapable;
};

// "r" and "s" are the recorder; X and U are the script's own variables.
constexpr std::array kShapes = {
    Shape{"unquoted argument", "r $1", true},
    Shape{"double-quoted argument", "r \"$1\"", true},
    Shape{"single-quoted argument", "r '$1'", true},
    Shape{"tokens inside a word", "r x$4y $5", true},
    Shape{"mixed quoting", "r \"a $3 b\" '$4'.$5", true},
    Shape{"quoted pieces side by side", "r $4$5 \"$4\"'$5'$1", true},
    Shape{"command name", "$4 a", true},
    Shape{"command name after a semicolon", "r a; $4 b", true},
    Shape{"assignment", "A=$1 B=x$4; r \"$A\" \"$B\"", true},
    Shape{"if and a brace group", "if r $4; then { s \"$5\"; }; fi", true},
    Shape{"for loop", "for f in $1 $4; do r \"$f\"; done", true},
    Shape{"case subject and pattern", "case x$4 in x$4) r y;; *) r n;; esac", true},
    Shape{"case pattern at a line's start", "case $4 in\n$4) r y;;\n(a|x$5) r z;;\nesac", true},
    Shape{"hash after a token", "r a$4#b $5", true},
    Shape{"line continued between tokens", "r \"$4\"\\\n\"$5\"", true},
    Shape{"backslash before a token in double quotes", "r \"\\$4\" \"a\\$5\"", true},
    Shape{"command substitution", "r $(s $1)", true},
    Shape{"command substitution in double quotes", "r \"$(s $1)\" \"$(s \"$4\")\"", true},
    Shape{"nested command substitution", "r $(s $(s $4))", true},
    Shape{"backquotes", "r `s $1`", true},
    Shape{"backquotes in double quotes", "r \"`s $1`\" \"`s \\\"$4\\\"`\"", true},
    Shape{"double quotes in backquotes", "r `s \"$1\"`", true},
    Shape{"single quotes in backquotes", "r `s '$1'`", true},
    Shape{"nested backquotes", "r `s \\`s $4\\``", true},
    Shape{"backquotes in a command substitution", "r \"$(s `s $4`)\"", true},
    Shape{"parameter word", "r ${U:-$1}", true},
    Shape{"parameter word in double quotes", "r \"${U:-$1}\" \"${U:-a}$4\"", true},
    Shape{"double quotes in a parameter word", "r ${U:-\"$1\"} \"${U:-\"$4\"}\"", true},
    Shape{"single quotes in a double-quoted parameter word", "r \"${U:-'$4'}\"", true},
    Shape{"nested parameter words", "r ${U:-${U:-$4}}", true},
    Shape{"parameter patterns", "X=QaQbQ; r ${X#$4} ${X%%$5}", true},
    Shape{"parameter patterns in double quotes", "X=QaQbQ; r \"${X#$4}\" \"${X%$5}\"", true},
    Shape{"single quotes in a double-quoted pattern", "X=QaQ; r \"${X#'$4'}\"", true},
    Shape{"command substitution in a here-document", "r <<EOF\n$(s $1)\nEOF", true},
    Shape{"backquotes in a here-document", "r <<EOF\n`s $4`\nEOF", true},
    Shape{"here-document", "r <<EOF\n$1\nEOF", false},
    Shape{"here-document line", "r <<EOF\nx $4 y\n$5\nEOF", false},
    Shape{"quoted here-document", "r <<'EOF'\n$1\nEOF", false},
    Shape{"here-document without tabs", "r <<-EOF\n\t$4 $5\n\tEOF", false},
    Shape{"two here-documents on one line", "r <<A; s <<B\n$4\nA\n$5\nB", false},
    Shape{"here-document in a command substitution", "x=$(s <<EOF\n$4\nEOF\n); r \"$x\"", false},
    Shape{"parameter word in a here-document", "r <<EOF\n${U:-$4}\nEOF", false},
    Shape{"here-document, then a command", "s <<EOF\n$4\nEOF\nr $5", false},
    Shape{"arithmetic", "r $((1+$4))", false},
    Shape{"comment", "r a # $1", false},
    Shape{"comment after a quoted token", "r \"$1\" # $4", false},
    Shape{"comment in backquotes", "r `s a # $4\n`", false},
    Shape{"backslash before a token", "r \\$4 a\\$5", false},
    Shape{"backslash before a token in backquotes", "r `s \\$4`", false},
    Shape{"dollar before a token", "r $$4", false},
    Shape{"dollar before a token in double quotes", "r \"$$4\"", false},
    Shape{"unterminated quote", "r '$4", false},
};

// Pieces of names: plain bytes, every byte sh acts on somewhere, bytes that
// are not UTF-8 (among them the ones dash uses inside), reserved words, the
// delimiter of the shapes' here-documents, and openers of expansions. None
// holds "Q" or "Z", which only the placeholders and the scripts' own
// variables use.
constexpr std::array<std::string_view, 62> kAtoms = {
    "a",    "b",    "x",        "0",    "1",  "7",    " ",  "  ",  "\t", "\n",   "\r",
    "'",    "\"",   "$",        "`",    "\\", "#",    "~",  "=",   "}",  "{",    "*",
    "?",    "[",    "]",        "(",    ")",  ";",    "&",  "|",   "<",  ">",    "!",
    "%",    "^",    ",",        "-",    ".",  ":",    "@",  "+",   "_",  "\xe9", "\xff",
    "\x81", "\x88", "\xc3\xa9", "done", "if", "esac", "in", "EOF", "$(", "${",   "$((",
    "\\\n", "-x",   "--",       "*.",   "~/", "\n\t", "''"};

// Plain pieces, for names with only one or two bytes that matter.
constexpr std::array<std::string_view, 8> kPlainAtoms = {"a", "b", "x", "0", "7", "_", "-", "\xe9"};

// A name under /zz, a folder that does not exist.
std::string RandomName(std::mt19937& random) {
    return differential::RandomName(random, kAtoms, kPlainAtoms, "/zz", '/');
}

std::string WithCrLf(std::string_view script) {
    std::string text;
    for (const char c : script) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first thing the run's check warns of for this one name: a value that
// would not reach its command, or what the script leaves open.
std::string Warning(const zembrot::ScriptTemplate& script, const std::string& name) {
    const std::vector<std::string> names{name};
    const zembrot::NameTotals totals =
        zembrot::CountNames(script, names.size(), zembrot::NamesInMemory(names));
    if (totals.firstProblem)
        return zembrot::ProblemText(*totals.firstProblem);
    return zembrot::OpenSummary(totals);
}

// The escaped and the raw batch are written by the run itself, into the file
// at batchPath; the placeholders go where the values went.
void Build(Case& built, const std::string& batchPath) {
    const std::string text = WithCrLf(kShapes[built.shape].script);
    const std::vector<std::string> names{built.name};
    const auto written = [&](bool quoteNames) {
        zembrot::WriteBatchFile(batchPath, text, names.size(), zembrot::NamesInMemory(names),
                                PathStyle::Posix, {quoteNames, false});
        return ReadFile(QString::fromStdString(batchPath));
    };
    built.escapedBatch = written(true);
    built.rawBatch = written(false);

    const zembrot::ScriptTemplate raw(text, PathStyle::Posix, {false, false});
    raw.forEachPiece(raw.fieldsOf(built.name), [&](const zembrot::ExpansionPiece& piece) {
        if (zembrot::IsLiteral(piece.source)) {
            built.placeholderBatch += piece.bytes;
            return;
        }
        const std::string placeholder = PlaceholderFor(piece.source, piece.value);
        built.placeholders.emplace_back(placeholder, std::string(piece.value));
        built.placeholderBatch += placeholder;
    });
    built.warningOn =
        Warning(zembrot::ScriptTemplate(text, PathStyle::Posix, {true, false}), built.name);
    built.warningOff = Warning(raw, built.name);
}

// What a batch did: each command's name, arguments and standard input, the
// shell's error output and its exit status.
struct Outcome {
    std::vector<std::vector<std::string>> commands;
    std::string errors;
    std::string status;
    bool operator==(const Outcome&) const = default;
};

std::vector<std::vector<std::string>> ParseRecords(const std::string& log) {
    std::vector<std::vector<std::string>> commands;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t lineEnd = log.find('\n', at);
        const int argc = std::stoi(log.substr(at + 8, lineEnd - at - 8)); // "command N"
        at = lineEnd + 1;
        std::vector<std::string> fields;
        for (int i = 0; i <= argc; ++i) {
            const std::size_t colon = log.find(':', at);
            const std::size_t length = std::stoul(log.substr(at, colon - at));
            fields.push_back(log.substr(colon + 1, length));
            at = colon + 1 + length + 1;
        }
        commands.push_back(std::move(fields));
    }
    return commands;
}

// The error output without what differs from run to run of the same batch:
// the driver's name and line ("driver3: 12: ") and the batch's file name.
std::string NormalizedErrors(std::string errors, const std::string& batchPath) {
    ReplaceAll(errors, batchPath + ": ", "");
    const auto digitsFrom = [&](std::size_t at) {
        while (at < errors.size() && errors[at] >= '0' && errors[at] <= '9')
            ++at;
        return at;
    };
    std::string out;
    for (std::size_t at = 0; at < errors.size();) {
        if (errors.compare(at, 6, "driver") == 0) {
            const std::size_t number = digitsFrom(at + 6);
            if (errors.compare(number, 2, ": ") == 0) {
                const std::size_t line = digitsFrom(number + 2);
                if (line > number + 2 && errors.compare(line, 2, ": ") == 0) {
                    at = line + 2;
                    continue;
                }
            }
        }
        out += errors[at++];
    }
    return out;
}

Outcome MappedBack(Outcome outcome, const Case& built) {
    for (const auto& [placeholder, value] : built.placeholders) {
        if (placeholder == value)
            continue;
        for (std::vector<std::string>& command : outcome.commands) {
            for (std::string& field : command)
                ReplaceAll(field, placeholder, value);
        }
        ReplaceAll(outcome.errors, placeholder, value);
    }
    return outcome;
}

std::string Shown(const Outcome& outcome) {
    std::string text;
    for (const auto& command : outcome.commands) {
        text += "  command";
        for (const std::string& field : command)
            text += ' ' + zembrot::QuotedValue(field);
        text += '\n';
    }
    return text + "  errors " + zembrot::QuotedValue(outcome.errors) + ", status " +
           outcome.status + '\n';
}

} // namespace

class TestShellDifferential final : public QObject {
    Q_OBJECT

private slots:
    void namesReachTheirCommands();
    // What raw names wrote there may have names that are not UTF-8, which
    // QDir cannot remove.
    void cleanupTestCase() { std::filesystem::remove_all(m_folder.path().toStdString()); }

private:
    // Runs every batch once, each by dash in a subshell of its own, several
    // drivers side by side; the outcomes by batch.
    std::vector<Outcome> run(const std::vector<std::string>& batches);

    QTemporaryDir m_folder;
};

std::vector<Outcome> TestShellDifferential::run(const std::vector<std::string>& batches) {
    const QString dash = QStandardPaths::findExecutable("dash");
    [&] { QVERIFY2(!dash.isEmpty(), "dash is missing (Debian: dash)"); }();
    if (QTest::currentTestFailed())
        return {};
    const QString root = m_folder.path();
    QDir(root).mkpath("jobs");
    QDir(root).mkpath("home");
    QDir(root).mkpath("bin");
    // Every command name of the shapes, and nothing else, is on the PATH.
    for (const char* command : {"r", "s"})
        QFile::link(ZEMBROT_COMMAND_RECORDER, root + "/bin/" + command);

    for (std::size_t job = 0; job < batches.size(); ++job) {
        std::ofstream out((root + "/jobs/c" + QString::number(job)).toStdString(),
                          std::ios::binary);
        out << batches[job];
    }
    const std::size_t drivers =
        std::clamp<std::size_t>(static_cast<std::size_t>(QThread::idealThreadCount()) / 2, 1, 8);
    std::vector<std::unique_ptr<QProcess>> processes;
    for (std::size_t driver = 0; driver < drivers; ++driver) {
        // Each driver has a working folder of its own, with a few files for
        // globs to find; what a raw name's redirection writes stays there.
        const QString work = root + "/work" + QString::number(driver);
        QDir(root).mkpath(work);
        for (const char* file : {"a", "b", "ab", "a b"})
            QFile(work + '/' + file).open(QIODevice::WriteOnly);
        std::string script = "cd '" + work.toStdString() + "'\n";
        for (std::size_t job = driver; job < batches.size(); job += drivers) {
            const std::string path = (root + "/jobs/").toStdString() + 'c' + std::to_string(job);
            script += "ZEMBROT_RECORDER_LOG='" + path + ".log'; export ZEMBROT_RECORDER_LOG\n";
            script += "( . '" + path + "' ) </dev/null 2>'" + path + ".err'; echo $? >'" + path +
                      ".status'\n";
        }
        const QString driverPath = root + "/driver";
        std::ofstream((driverPath + QString::number(driver)).toStdString(), std::ios::binary)
            << script;
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment;
        environment.insert("PATH", root + "/bin");
        environment.insert("HOME", root + "/home");
        environment.insert("LC_ALL", "C");
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(root);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The driver's own name starts every line of the shell's error output.
        process->start(dash, {"driver" + QString::number(driver)});
        processes.push_back(std::move(process));
    }
    for (const auto& process : processes) {
        [&] {
            QVERIFY2(process->waitForFinished(600000), "dash did not finish");
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        }();
    }
    if (QTest::currentTestFailed())
        return {};

    std::vector<Outcome> outcomes(batches.size());
    for (std::size_t job = 0; job < batches.size(); ++job) {
        const QString path = root + "/jobs/c" + QString::number(job);
        outcomes[job].commands = ParseRecords(ReadFile(path + ".log"));
        outcomes[job].errors = NormalizedErrors(ReadFile(path + ".err"), path.toStdString());
        outcomes[job].status = ReadFile(path + ".status");
    }
    return outcomes;
}

void TestShellDifferential::namesReachTheirCommands() {
    QVERIFY(m_folder.isValid());
    constexpr int kNamesPerShape = 80;
    std::mt19937 random(20261227);

    std::vector<Case> cases;
    std::vector<std::string> batches;
    std::map<std::string, std::size_t> jobOf; // the same batch runs once
    const auto jobFor = [&](const std::string& batch) {
        const auto [found, added] = jobOf.emplace(batch, batches.size());
        if (added)
            batches.push_back(batch);
        return found->second;
    };
    for (std::size_t shape = 0; shape < kShapes.size(); ++shape) {
        for (int i = 0; i < kNamesPerShape; ++i) {
            Case built;
            built.shape = shape;
            // An empty value has no slot and the script's bytes around it
            // meet, which the shapes are not written for; and a builtin as a
            // command name is no name reaching a command of ours.
            for (;;) {
                built.name = RandomName(random);
                const zembrot::FileFields fields =
                    zembrot::DeriveFileFields(built.name, PathStyle::Posix);
                const std::string_view fileName = fields.value(zembrot::Field::FileName);
                if (!fileName.empty() && !fields.value(zembrot::Field::Extension).empty() &&
                    fileName != ":" && fileName != "[" && fileName != ".")
                    break;
            }
            Build(built, m_folder.filePath("batch.sh").toStdString());
            built.placeholderJob = jobFor(built.placeholderBatch);
            built.escapedJob = jobFor(built.escapedBatch);
            built.rawJob = jobFor(built.rawBatch);
            cases.push_back(std::move(built));
        }
    }

    QElapsedTimer timer;
    timer.start();
    const std::vector<Outcome> outcomes = run(batches);
    if (QTest::currentTestFailed())
        return;
    const qint64 elapsed = timer.elapsed();

    std::size_t warnedOn = 0, brokenOff = 0, warnedOff = 0, falseAlarmsOff = 0;
    std::vector<std::size_t> rawBreaksOfShape(kShapes.size());
    QStringList failures;
    const auto fail = [&](const Case& built, const char* what, const Outcome& expected,
                          const Outcome& got, const std::string& batch) {
        if (failures.size() >= 5)
            return;
        failures << QString::fromStdString(
            std::string(what) + ": shape \"" + kShapes[built.shape].name + "\", name " +
            zembrot::QuotedValue(built.name) + "\n batch " + zembrot::QuotedValue(batch) +
            "\n warning on: " + built.warningOn + "\n expected\n" + Shown(expected) + " got\n" +
            Shown(got));
    };
    for (const Case& built : cases) {
        const Shape& shape = kShapes[built.shape];
        const Outcome expected = MappedBack(outcomes[built.placeholderJob], built);
        const Outcome& escaped = outcomes[built.escapedJob];
        const Outcome& raw = outcomes[built.rawJob];
        const bool brokenEscaped = !(escaped == expected);
        const bool brokenRaw = !(raw == expected);
        warnedOn += !built.warningOn.empty();
        brokenOff += brokenRaw;
        warnedOff += !built.warningOff.empty();
        falseAlarmsOff += !built.warningOff.empty() && !brokenRaw;
        rawBreaksOfShape[built.shape] += brokenRaw;

        if (brokenEscaped && built.warningOn.empty())
            fail(built, "escaped, broken without a warning", expected, escaped, built.escapedBatch);
        if (shape.escapable && !built.warningOn.empty())
            fail(built,
                 ("escaped, warned in a shape escaping makes safe: " + built.warningOn).c_str(),
                 expected, escaped, built.escapedBatch);
        if (shape.escapable && brokenEscaped)
            fail(built, "escaped, broken in a shape escaping makes safe", expected, escaped,
                 built.escapedBatch);
        if (brokenRaw && built.warningOff.empty())
            fail(built, "raw, broken without a warning", expected, raw, built.rawBatch);
        // The shapes themselves must be good scripts with safe values.
        if (shape.escapable && expected.errors.find("Syntax error") != std::string::npos)
            fail(built, "the placeholders' batch fails", expected, expected,
                 built.placeholderBatch);
    }
    qInfo("%zu cases (%zu shapes x %d names), %zu dash runs in %lld ms", cases.size(),
          kShapes.size(), kNamesPerShape, batches.size(), static_cast<long long>(elapsed));
    qInfo("escaping on: %zu names warned, every other one reached its command", warnedOn);
    qInfo("escaping off: %zu names broke, %zu were warned, %zu of them false alarms", brokenOff,
          warnedOff, falseAlarmsOff);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    // Every shape that escaping can make safe must have met names that break
    // it raw, or it proves nothing.
    for (std::size_t shape = 0; shape < kShapes.size(); ++shape) {
        if (kShapes[shape].escapable)
            QVERIFY2(rawBreaksOfShape[shape] > 0, kShapes[shape].name);
    }
}

QTEST_GUILESS_MAIN(TestShellDifferential)
#include "tst_shelldifferential.moc"
