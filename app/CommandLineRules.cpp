// SPDX-License-Identifier: MIT
#include "app/CommandLineRules.h"

#include "app/ProgramName.h"
#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "core/NameList.h"
#include "core/PathStyle.h"
#include "core/RunChoices.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// An absent --output compares unequal to "-", so this is false without one.
bool ToStandardOutput(const GivenOptions& given) {
    return given.output == "-";
}

// Options that make sense only with another one, or not with it.
std::optional<std::string> MissingOption(const GivenOptions& given) {
    // The order here decides which option is named when several lack --output: "--raw-names
    // --execute" is told that --execute needs it.
    for (const auto& [set, name] :
         {std::pair{given.execute, "execute"}, std::pair{given.rawNames, "raw-names"},
          std::pair{given.moreTokens, "more-tokens"}}) {
        if (set && !given.output)
            return "--" + std::string(name) + " needs --output";
    }
    // Reached with --execute only when --output is there too, so --jobs needs no test of its own
    // for --output.
    if (given.jobs && !given.execute)
        return "--jobs needs --execute";
    if (given.nulSeparated && !given.namesFrom)
        return "-0 needs --names-from";
    // The batch is run from its file, in that file's folder, and standard output gives neither.
    if (given.execute && ToStandardOutput(given))
        return "--execute cannot run a batch written to standard output";
    return std::nullopt;
}

// An option of the program's own given twice: which one was meant is no guess to make.
std::optional<std::string> RepeatedOption(const GivenOptions& given) {
    // Holds the options' indexes, not their spellings, so "-v --version" is a repeat and the
    // answer is "--version is given twice". A one-letter spelling is shown with one dash. The loop
    // stops at the first repeat, so the list stays as short as the set of options.
    std::vector<std::size_t> seen;
    for (const auto& [option, name] : given.named) {
        if (std::find(seen.begin(), seen.end(), option) != seen.end())
            return (name.size() == 1 ? "-" : "--") + name + " is given twice";
        seen.push_back(option);
    }
    return std::nullopt;
}

// The value of --jobs: a number from 1 to the most jobs at once.
std::optional<int> JobsAtOnce(const std::string& digits) {
    int jobs = 0;
    // from_chars stops at the first character that is no digit, so "4x" reads as 4 and is refused
    // because end is not at the end of the text. An empty value and a number too large for an int
    // come back as errors, "-3" fails the lower bound, and "08" is taken as 8.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), jobs);
    if (error != std::errc() || end != digits.data() + digits.size() || jobs < 1 ||
        jobs > zembrot::kMaxJobsAtOnce)
        return std::nullopt;
    return jobs;
}

bool IsRelative(const std::string& name) {
    return !zembrot::IsAbsolute(name);
}

// Whether a name or path is relative, and so needs the current folder.
bool NeedsCurrentFolder(const GivenOptions& given) {
    const auto relative = [](const std::optional<std::string>& value) {
        return value && IsRelative(*value);
    };
    // A plain "-" would count as relative, so it is excepted for --output and --names-from, where
    // it means a standard stream. --script has no such meaning: "--script -" is a file called "-"
    // in the current folder. Names inside the list are not looked at here.
    return std::any_of(given.operands.begin(), given.operands.end(), IsRelative) ||
           relative(given.script) || (relative(given.output) && !ToStandardOutput(given)) ||
           (relative(given.namesFrom) && *given.namesFrom != "-");
}

// The files, the script, the batch and the list, made absolute.
void TakeNames(const GivenOptions& given, CommandLine& line) {
    // Reads line.currentFolder by reference, so the caller must have set it first. It may be empty
    // only when no name here is relative, which CheckOptions has made sure of.
    const auto absolute = [&line](const std::string& name) {
        return zembrot::AbsoluteName(name, line.currentFolder);
    };
    for (const std::string& operand : given.operands)
        line.files.push_back(absolute(operand));
    if (given.script)
        line.scriptFile = absolute(*given.script);
    // "-" is kept from becoming a path: made absolute in /work it would be "/work/-", and the
    // batch would go to a file.
    if (given.output)
        line.outputFile = ToStandardOutput(given) ? std::string("-") : absolute(*given.output);
    if (given.namesFrom)
        line.namesFrom = *given.namesFrom == "-" ? std::string("-") : absolute(*given.namesFrom);
    line.nameSeparator = given.nulSeparated ? '\0' : '\n';
}

} // namespace

CommandLine RefusedCommandLine(std::string text, bool execute) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.text = std::move(text);
    // Kept in a refusal for OwnFailureStatus, which chooses the exit status by it.
    line.execute = execute;
    return line;
}

CommandLine PrintedText(std::string text) {
    CommandLine line;
    line.action = CommandLine::Action::PrintText;
    line.text = std::move(text);
    return line;
}

CommandLine CheckOptions(const GivenOptions& given,
                         const std::optional<std::string>& currentFolder) {
    // Repeats are refused first, because the later checks see one value per option: "--jobs 2
    // --jobs 3" is answered as a repeat and neither number is judged.
    if (const std::optional<std::string> repeated = RepeatedOption(given))
        return RefusedCommandLine(*repeated, given.execute);
    if (const std::optional<std::string> missing = MissingOption(given))
        return RefusedCommandLine(*missing, given.execute);
    std::optional<int> jobs;
    // The assignment inside the test is meant: a good number stays in jobs for the line below, and
    // an empty result means the text was no number in the range.
    if (given.jobs && !(jobs = JobsAtOnce(*given.jobs)))
        return RefusedCommandLine("--jobs needs a number from 1 to " +
                                      std::to_string(zembrot::kMaxJobsAtOnce),
                                  given.execute);
    // An unknown current folder is an error only when a name depends on it; with absolute names
    // and "-" alone the run goes on.
    if (!currentFolder && NeedsCurrentFolder(given))
        return RefusedCommandLine(std::string(zembrot::kNoCurrentFolderText), given.execute);

    CommandLine line;
    line.action = given.output ? CommandLine::Action::WriteBatch : CommandLine::Action::OpenWindow;
    // Has to come before TakeNames, which joins relative names to it.
    line.currentFolder = currentFolder.value_or(std::string());
    TakeNames(given, line);
    line.execute = given.execute;
    // JobsAtOnce never gives 0, so 0 can stand for a line without --jobs.
    line.jobs = jobs.value_or(0);
    line.rawNames = given.rawNames;
    line.moreTokens = given.moreTokens;
    return line;
}

int OwnFailureStatus(const CommandLine& line) {
    return line.execute ? 125 : 1;
}

void PrintCommandLineError(const zembrot::Error& error) {
    // An error without a path prints its text alone, with no colon left hanging after it.
    if (error.path().empty())
        PrintCommandLineError(error.what());
    else
        PrintCommandLineError(std::string(error.what()) + ": " + error.path());
}

void PrintCommandLineError(std::string_view text) {
    // A string_view need not end in a NUL, so its length is passed as the precision, which printf
    // takes as an int.
    std::fprintf(stderr, "%s: %.*s\n", kAppName, static_cast<int>(text.size()), text.data());
}

void PrintCommandLineWarning(std::string_view text) {
    std::fprintf(stderr, "%s: warning: %.*s\n", kAppName, static_cast<int>(text.size()),
                 text.data());
}
