// SPDX-License-Identifier: MIT
// Batches made from everyday cmd script shapes and hard names, run by the
// system's cmd.exe with every command replaced by a logger of its arguments.
// A name reaches its command when what the commands receive, what cmd.exe
// prints and its exit code equal those of the same batch with safe
// placeholders in place of the values, mapped back. With escaping on, no
// name may break without a warning, and the shapes that escaping can make
// safe give neither a warning nor a break for a name that escaping can carry;
// with escaping off (the raw insertion) no name may break without a warning
// either, and the warnings that were not needed are counted.
//
// Where Wine's cmd.exe is known to differ from Windows' own, or to crash or
// hang, a case proves nothing and is left out, counted by its reason; what is
// known of those cases is in the escaper's own tables. CMDDIFF_ALL=1 prints
// every failure, CMDDIFF_RUNNERS=N runs N batches at once.
#include "core/FileFields.h"
#include "engine/BatchWriter.h"
#include "engine/NameCheck.h"
#include "engine/NamesInMemory.h"
#include "engine/ScriptTemplate.h"
#include "engine/ShellContextText.h"
#include "platform/BatchCodePage.h"
#include "platform/Folders.h"
#include "tests/plain/PlainTest.h"
#include "tests/plain/TestFolder.h"
#include "tests/support/DifferentialCases.h"
#include "tests/windows/CmdRuns.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using plain::CmdOutcome;
using zembrot::PathStyle;

namespace {

using differential::Case;
using differential::PlaceholderFor;
using differential::ReplaceAll;

// What Wine's cmd.exe cannot decide in a shape.
enum Unsure : unsigned {
    kNothing = 0,
    // A for loop's set with the variable f: a "%" and the loop's letter there
    // crash Wine's cmd.exe, and a wildcard in quotes matches nothing there
    // (Windows' own matches the files).
    kForSet = 1,
    // A value that reaches the commands through a variable (%N%): Wine reads
    // the "%" it holds once more.
    kThroughVariable = 2,
    // Delayed expansion on: Wine gives no literal "!".
    kDelayed = 4,
    // A call line: Windows' own cmd.exe reads its "%" twice, Wine's once.
    kCall = 8,
};

// A script as the user writes it (lines end in CR LF), whether escaping can
// make every name safe in it, whether its placeholders' batch runs without
// an error, and what Wine cannot decide in it.
struct Shape {
    const char* name;
    std::string_view script;
    bool escapable;
    bool quiet;
    unsigned unsure = kNothing;
};

// "r" and "s" are the logger; N is the script's own variable.
constexpr std::array kShapes = {
    Shape{"unquoted argument", "r $1", true, true},
    Shape{"quoted argument", "r \"$1\"", true, true},
    Shape{"tokens inside a word", "r x$4y $5", true, true},
    Shape{"a path made of the fields", "r \"$2:$3\\$4.$5\" $2:$3\\$4", true, true},
    Shape{"quoted folder", "r \"$3\" next", true, true},
    // A blank cannot stand between the script's quote and the quotes a value
    // gets, nor right after the script's "^": a program splits its arguments there.
    Shape{"quoted pieces side by side", "r $4\"$5\"$4 \"$4\"$5", false, true},
    Shape{"separators next to tokens", "r $4,$5;x=$4", true, true},
    // A quoted name that ends in a byte that needs the quotes is warned
    // before another name, which may open with a quote.
    Shape{"tokens side by side", "r $4$5 $5$4$5", false, true},
    Shape{"after a command's &", "r a & r $4 b", true, true},
    Shape{"a second command after &&", "r $1 && s \"$4\"", true, true},
    Shape{"command name", "$4 a", true, false},
    Shape{"caret before a token", "r ^$4 a^$5", false, true},
    Shape{"if and else", "if exist $1 (r y) else (r \"$4\" n)", true, true},
    Shape{"a block", "if 1==1 (\r\nr $1\r\nr \"$4\"\r\n)", true, true},
    Shape{"set and its variable", "set N=$1\r\nr \"%N%\"", true, true, kThroughVariable},
    Shape{"quoted set", "set \"N=$1\"\r\nr \"%N%\"", true, true, kThroughVariable},
    Shape{"for set", "for %%f in ($1) do r %%f", true, true, kForSet},
    Shape{"quoted for set", "for %%f in (\"$1\") do r \"%%~f\"", true, true, kForSet},
    Shape{"for body", "for %%f in (x) do r \"$4\" %%f", false, true},
    Shape{"for block", "for %%f in (x) do (\r\nr $1 %%f\r\nr \"$5\"\r\n)", false, true},
    Shape{"echo", "echo $1", true, true},
    Shape{"echo quoted", "echo \"$4\" $5", true, true},
    Shape{"rem", "rem $1\r\nr next", true, true},
    Shape{"label comment", ":: $1 & $4\r\nr next", true, true},
    Shape{"delayed expansion", "setlocal EnableDelayedExpansion\r\nr $1 \"$4\"", true, true,
          kDelayed},
    Shape{"call", "call r $1 \"$4\"", true, true, kCall},
    Shape{"set name", "set X$4=1\r\nr next", false, true},
    Shape{"for options", "for /f \"tokens=$4\" %%f in (\"a b\") do r %%f", false, true},
    Shape{"unterminated quote", "r \"$4 $5", false, true},
};

// Pieces of names: plain bytes, every byte cmd acts on somewhere, cmd's
// words, and what cmd reads after "%" and "!". None holds "Q" or "Z", which
// only the placeholders use.
constexpr std::array<std::string_view, 64> kAtoms = {
    "a",   "b",  "x",  "0",    "1",    "7",  " ",    "  ",   "\t", "\n",   "\r",   "'",   "\"",
    "`",   "\\", "#",  "~",    "=",    "*",  "?",    "[",    "]",  "(",    ")",    ";",   "&",
    "|",   "<",  ">",  "!",    "%",    "^",  ",",    "-",    ".",  ":",    "@",    "+",   "_",
    "$",   "{",  "}",  "é",    "%f",   "%%", "%OS%", "%1",   "%~", "!OS!", "^^",   "rem", "set",
    "for", "do", "if", "else", "echo", "on", "off",  "call", "::", "/?",   "\\\\", "&r"};

// Plain pieces, for names with only one or two bytes that matter.
constexpr std::array<std::string_view, 8> kPlainAtoms = {"a", "b", "x", "0", "7", "_", "-", "é"};

// A name under C:\zz, a folder that does not exist.
std::string RandomName(std::mt19937& random) {
    return differential::RandomName(random, kAtoms, kPlainAtoms, "C:\\zz", '\\');
}

// Why a case proves nothing under Wine, or nothing.
const char* WhyUnsure(const Shape& shape, std::string_view name) {
    if (name.find('\r') != std::string_view::npos)
        return "a CR in a name cuts Wine's line (Windows drops it)";
    if (shape.unsure & kCall)
        return "call lines: Wine reads their \"%\" once, Windows twice";
    if ((shape.unsure & kForSet) && name.find_first_of("*?") != std::string_view::npos)
        return "a wildcard in a for set: Wine matches nothing in quotes";
    if (shape.unsure & kForSet) {
        for (std::size_t at = name.find('%'); at != std::string_view::npos;
             at = name.find('%', at + 1)) {
            std::size_t next = at;
            while (next < name.size() && name[next] == '%')
                ++next;
            if (next < name.size() && (name[next] == 'f' || name[next] == 'F'))
                return "a \"%\" and the loop's letter in a for set crash Wine's cmd.exe";
        }
    }
    if ((shape.unsure & kThroughVariable) && name.find('%') != std::string_view::npos)
        return "a \"%\" reaching cmd.exe through a variable: Wine reads it again";
    if ((shape.unsure & kDelayed) && name.find('!') != std::string_view::npos)
        return "a \"!\" with delayed expansion on: Wine gives no literal \"!\"";
    return nullptr;
}

// The batch's bytes as the program writes them: in the code page cmd.exe reads.
std::string InCodePage(const std::string& text) {
    return zembrot::InBatchCodePage(text).value_or("<no code page>");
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

// The escaped and the raw batch are written by the run itself, from the
// script and the name in the code page, as the program hands them to it, into
// the file at batchPath; the placeholders go where the values went.
void Build(Case& built, const std::string& batchPath) {
    const std::string text = "@echo off\r\n" + std::string(kShapes[built.shape].script);
    const std::string script = InCodePage(text);
    const std::vector<std::string> names{InCodePage(built.name)};
    const auto written = [&](bool quoteNames) {
        zembrot::WriteBatchFile(batchPath, script, names.size(), zembrot::NamesInMemory(names),
                                PathStyle::Dos, {quoteNames, false});
        return plain::ReadBytes(plain::PathOf(batchPath));
    };
    built.escapedBatch = written(true);
    built.rawBatch = written(false);
    built.warningOn =
        Warning(zembrot::ScriptTemplate(script, PathStyle::Dos, {true, false}), names.front());
    built.warningOff =
        Warning(zembrot::ScriptTemplate(script, PathStyle::Dos, {false, false}), names.front());

    const zembrot::ScriptTemplate raw(text, PathStyle::Dos, {false, false});
    std::string placeholderBatch;
    raw.forEachPiece(raw.fieldsOf(built.name), [&](const zembrot::ExpansionPiece& piece) {
        if (zembrot::IsLiteral(piece.source)) {
            placeholderBatch += piece.bytes;
            return;
        }
        const std::string placeholder = PlaceholderFor(piece.source, piece.value);
        built.placeholders.emplace_back(placeholder, std::string(piece.value));
        placeholderBatch += placeholder;
    });
    built.placeholderBatch = InCodePage(placeholderBatch);
}

// The logger writes "\" as "\\" and control bytes as \xNN; a value's bytes
// are mapped back in the same form, and as they are into what cmd.exe printed.
std::string AsLogged(std::string_view value) {
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

CmdOutcome MappedBack(CmdOutcome outcome, const Case& built) {
    for (const auto& [placeholder, value] : built.placeholders) {
        if (placeholder == value)
            continue;
        const std::string logged = AsLogged(value);
        for (std::vector<std::string>& command : outcome.commands) {
            for (std::string& field : command)
                ReplaceAll(field, placeholder, logged);
        }
        ReplaceAll(outcome.out, placeholder, value);
        ReplaceAll(outcome.errors, placeholder, value);
    }
    return outcome;
}

// cmd.exe's messages show the quotes of a command it cannot find, which are
// how the name was written, not what it was.
CmdOutcome Unquoted(CmdOutcome outcome) {
    std::erase(outcome.errors, '"');
    return outcome;
}

std::string Shown(const CmdOutcome& outcome) {
    std::string text;
    for (const auto& command : outcome.commands) {
        text += "  command";
        for (const std::string& field : command)
            text += ' ' + zembrot::QuotedValue(field);
        text += '\n';
    }
    return text + "  out " + zembrot::QuotedValue(outcome.out) + "\n  errors " +
           zembrot::QuotedValue(outcome.errors) + ", status " + outcome.status + '\n';
}

fs::path Logger() {
    return plain::PathOf(zembrot::ExecutableFolder().value_or("") + "zembrot_arglog.exe");
}

} // namespace

PLAIN_TEST(NamesReachTheirCommandsUnderCmd) {
    constexpr int kNamesPerShape = 40;
    std::mt19937 random(20261224);

    std::vector<Case> cases;
    std::vector<std::string> batches;
    std::map<std::string, std::size_t> jobOf; // the same batch runs once
    std::map<std::string, std::size_t> unsure;
    const auto jobFor = [&](const std::string& batch) {
        const auto [found, added] = jobOf.emplace(batch, batches.size());
        if (added)
            batches.push_back(batch);
        return found->second;
    };
    const plain::TestFolder folder;
    const std::string batchPath = folder.name("made.bat");
    for (std::size_t shape = 0; shape < kShapes.size(); ++shape) {
        for (int i = 0; i < kNamesPerShape; ++i) {
            Case built;
            built.shape = shape;
            // An empty value has no slot and the script's bytes around it
            // meet, which the shapes are not written for.
            for (;;) {
                built.name = RandomName(random);
                const zembrot::FileFields fields =
                    zembrot::DeriveFileFields(built.name, PathStyle::Dos);
                if (!fields.value(zembrot::Field::FileName).empty() &&
                    !fields.value(zembrot::Field::Extension).empty() &&
                    !fields.value(zembrot::Field::Path).empty())
                    break;
            }
            if (const char* why = WhyUnsure(kShapes[shape], built.name)) {
                ++unsure[why];
                continue;
            }
            Build(built, batchPath);
            built.placeholderJob = jobFor(built.placeholderBatch);
            built.escapedJob = jobFor(built.escapedBatch);
            built.rawJob = jobFor(built.rawBatch);
            cases.push_back(std::move(built));
        }
    }

    const plain::CmdRuns runs(Logger(), {"r", "s"}, folder.path());
    const auto started = std::chrono::steady_clock::now();
    const char* runnersGiven = std::getenv("CMDDIFF_RUNNERS");
    const unsigned runners = runnersGiven != nullptr
                                 ? static_cast<unsigned>(std::atoi(runnersGiven))
                                 : std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u);
    const std::vector<CmdOutcome> outcomes = runs.run(batches, runners);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();

    std::size_t warnedOn = 0, brokenOff = 0, warnedOff = 0, falseAlarmsOff = 0, failures = 0;
    std::vector<std::size_t> rawBreaksOfShape(kShapes.size());
    std::map<std::string, std::size_t> failuresOf;
    const auto fail = [&](const Case& built, const std::string& what, const CmdOutcome& expected,
                          const CmdOutcome& got, const std::string& batch) {
        ++failuresOf[std::string(kShapes[built.shape].name) + ": " +
                     what.substr(0, what.find(':'))];
        if (std::getenv("CMDDIFF_ALL") == nullptr && ++failures > 8)
            return;
        plain::Fail(__FILE__, __LINE__,
                    what + ": shape \"" + kShapes[built.shape].name + "\", name " +
                        zembrot::QuotedValue(built.name) + "\n batch " +
                        zembrot::QuotedValue(batch) + "\n warning on: " + built.warningOn +
                        "\n warning off: " + built.warningOff + "\n expected\n" + Shown(expected) +
                        " got\n" + Shown(got));
    };
    for (const Case& built : cases) {
        const Shape& shape = kShapes[built.shape];
        const CmdOutcome expected = Unquoted(MappedBack(outcomes[built.placeholderJob], built));
        const CmdOutcome escaped = Unquoted(outcomes[built.escapedJob]);
        const CmdOutcome raw = Unquoted(outcomes[built.rawJob]);
        const bool brokenEscaped = !(escaped == expected);
        const bool brokenRaw = !(raw == expected);
        // No escape writes a double quote or a line break for cmd.exe: such a
        // name is warned wherever it goes; nor a folder's final backslash that
        // a following name's quote would meet, which only an empty folder
        // part ("\\\\", no Windows name has one) makes.
        const bool carried = built.name.find_first_of("\"\n") == std::string::npos &&
                             built.name.find("\\\\") == std::string::npos;
        warnedOn += !built.warningOn.empty();
        brokenOff += brokenRaw;
        warnedOff += !built.warningOff.empty();
        falseAlarmsOff += !built.warningOff.empty() && !brokenRaw;
        rawBreaksOfShape[built.shape] += brokenRaw;

        if (brokenEscaped && built.warningOn.empty())
            fail(built, "escaped, broken without a warning", expected, escaped, built.escapedBatch);
        if (shape.escapable && carried && !built.warningOn.empty())
            fail(built, "escaped, warned in a shape escaping makes safe: " + built.warningOn,
                 expected, escaped, built.escapedBatch);
        if (shape.escapable && carried && brokenEscaped)
            fail(built, "escaped, broken in a shape escaping makes safe", expected, escaped,
                 built.escapedBatch);
        if (brokenRaw && built.warningOff.empty())
            fail(built, "raw, broken without a warning", expected, raw, built.rawBatch);
        // The shapes themselves must be good scripts with safe values.
        if (shape.quiet && (!expected.errors.empty() || expected.status != "0"))
            fail(built, "the placeholders' batch fails", expected, expected,
                 built.placeholderBatch);
    }
    std::printf("  %zu cases (%zu shapes x %d names, less those left out), %zu cmd.exe runs in "
                "%lld ms on %u runners\n",
                cases.size(), kShapes.size(), kNamesPerShape, batches.size(),
                static_cast<long long>(elapsed), runners);
    std::printf("  escaping on: %zu names warned, every other one reached its command\n", warnedOn);
    std::printf("  escaping off: %zu names broke, %zu were warned, %zu of them false alarms\n",
                brokenOff, warnedOff, falseAlarmsOff);
    for (const auto& [why, count] : unsure)
        std::printf("  left out, %zu cases: %s\n", count, why.c_str());
    if (failures > 8)
        std::printf("  ... and %zu failures more\n", failures - 8);
    for (const auto& [what, count] : failuresOf)
        std::printf("  failed %zu: %s\n", count, what.c_str());
    // Every shape that escaping can make safe must have met names that break
    // it raw, or it proves nothing.
    for (std::size_t shape = 0; shape < kShapes.size(); ++shape) {
        const plain::Row current(kShapes[shape].name);
        if (kShapes[shape].escapable && !(kShapes[shape].unsure & kCall))
            CHECK(rawBreaksOfShape[shape] > 0);
    }
}
