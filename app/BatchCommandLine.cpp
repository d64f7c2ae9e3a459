// SPDX-License-Identifier: MIT
#include "app/BatchCommandLine.h"

#include "app/CommandLineRules.h"
#include "app/OptionScanner.h"
#include "app/ProgramName.h"

#include <vector>

namespace {

// The options by their place in kOptions.
enum Option : std::size_t {
    // The values count from 0 and serve as indexes: kJobs is 7, the row of "jobs" in kOptions. An
    // entry added or moved here needs the same change there, or isSet and value would answer for
    // another option.
    kHelp,
    kVersion,
    kScript,
    kOutput,
    kNamesFrom,
    kNulSeparated,
    kExecute,
    kJobs,
    kRawNames,
    kMoreTokens,
};

// Each row holds the spellings of one option and whether it takes a value. Spellings in one row
// share an index, which is how "-0 --null" is later found to be one option given twice.
const std::vector<KnownOption> kOptions = {
    {{"h", "help", "?"}, false}, {{"v", "version"}, false}, {{"script"}, true},
    {{"output"}, true},          {{"names-from"}, true},    {{"0", "null"}, false},
    {{"execute"}, false},        {{"jobs"}, true},          {{"raw-names"}, false},
    {{"more-tokens"}, false},
};

// Written by hand and not built from kOptions, so a new or changed option has to be entered here
// as well. It is printed as it stands, with its own last line end.
constexpr char kHelpText[] =
    "Usage: zembrot-batch --output BATCH [options] [FILE...]\n"
    "Makes one batch file from a script, without a window: the script is\n"
    "expanded once for every FILE, in order, its tokens $1 .. $5 standing for\n"
    "parts of the file's name, each name escaped for its place in the script,\n"
    "as Zembrot's Run Process does in the Save mode.\n"
    "\n"
    "Options:\n"
    "  -h, --help, -?     Print this help and exit.\n"
    "  -v, --version      Print the version and exit.\n"
    "  --script SCRIPT    Load the script from SCRIPT.\n"
    "  --output BATCH     Write the batch to BATCH (- for standard output).\n"
    "  --names-from LIST  Also process the names in LIST (- for standard input),\n"
    "                     one a line.\n"
    "  -0, --null         The names in LIST end in a NUL byte, as find -print0\n"
    "                     writes them.\n"
    "  --execute          Then run BATCH in its folder, in the foreground, and\n"
    "                     exit with its status (125 when zembrot itself fails).\n"
    "  --jobs N           With --execute: run each file's lines as a job of its\n"
    "                     own, N at once; exit 0 when every job succeeds and 123\n"
    "                     when one fails.\n"
    "  --raw-names        Write each name into the batch as it is, instead of\n"
    "                     escaping it for its place in the script.\n"
    "  --more-tokens      Also take $6 (the name with its extensions), $7 (the\n"
    "                     name up to its last dot) and $8 (the file's number) as\n"
    "                     tokens.\n"
    "  --                 End the options: what follows are files.\n"
    "\n"
    "Arguments:\n"
    "  FILE               A file to process; a folder or a name that does not\n"
    "                     exist is listed all the same.\n";

} // namespace

// The checks run from the most basic to the most specific: a scan error, then help, then version,
// then the rules that CheckOptions applies to the options together.
CommandLine ParseBatchCommandLine(int argc, const char* const* argv,
                                  const std::optional<std::string>& currentFolder) {
    const ScannedOptions scanned = ScanOptions(kOptions, argc - 1, argv + 1);
    // Read before the scan error is looked at, because a refusal carries it too: OwnFailureStatus
    // then gives 125 instead of 1.
    const bool execute = scanned.isSet(kExecute);
    if (!scanned.error.empty())
        return RefusedCommandLine(scanned.error, execute);
    // Help and version are answered before CheckOptions, so "--help --execute" prints the help
    // although --execute lacks its --output. With both given, help wins.
    if (scanned.isSet(kHelp))
        return PrintedText(kHelpText);
    if (scanned.isSet(kVersion))
        return PrintedText(std::string(kBatchProgramName) + ' ' + kAppVersion + '\n');

    GivenOptions given;
    given.script = scanned.value(kScript);
    given.output = scanned.value(kOutput);
    given.namesFrom = scanned.value(kNamesFrom);
    given.jobs = scanned.value(kJobs);
    given.nulSeparated = scanned.isSet(kNulSeparated);
    given.execute = execute;
    given.rawNames = scanned.isSet(kRawNames);
    given.moreTokens = scanned.isSet(kMoreTokens);
    given.operands = scanned.operands;
    // Pairs of option index and spelling as typed; CheckOptions finds repeats by the index and
    // names the spelling in its message.
    given.named = scanned.named;
    CommandLine line = CheckOptions(given, currentFolder);
    // CheckOptions chooses OpenWindow just when --output is absent. A line with --execute,
    // --raw-names or --more-tokens but no --output does not get this far: it was refused there
    // with a message naming that option.
    if (line.action == CommandLine::Action::OpenWindow)
        return RefusedCommandLine("zembrot-batch needs --output: it has no window", execute);
    return line;
}
