// SPDX-License-Identifier: MIT
// zembrot-batch.exe as a user runs it: names, a script, the .BAT it writes,
// cmd.exe running it through CreateProcessW, and the files the batch made;
// its exit statuses and its refusals.
#include "platform/Folders.h"
#include "tests/plain/PlainTest.h"
#include "tests/plain/TestFolder.h"
#include "tests/windows/ChildProgram.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using plain::Finished;
using plain::PathOf;
using plain::ReadBytes;
using plain::TestFolder;
using plain::WriteBytes;

namespace {

// zembrot-batch.exe lies in the build's own folder, two above this test's.
fs::path Program() {
    // The folder's text must end in a separator, as none is added before the "..". Without a
    // folder, the path is taken relative to the current one.
    return PathOf(zembrot::ExecutableFolder().value_or("") + "..\\..\\zembrot-batch.exe");
}

// Starts the program with the test's folder as its working folder, so the bare names in the
// arguments, such as "x.bat" or "copy.bsc", are found and made there. With no input given,
// standard input is an empty string.
Finished Run(const TestFolder& folder, const std::vector<std::string>& arguments,
             const std::string& input = {}) {
    return plain::RunProgram(Program(), arguments, input, folder.path());
}

} // namespace

PLAIN_TEST(TheBatchCopiesEveryFile) {
    // Names that cmd.exe would split or act on outside quotes, and a letter
    // beyond ASCII, which reaches cmd.exe in the console's code page.
    const TestFolder folder;
    fs::create_directory(folder.path() / "in");
    // copy does not make a missing folder, so the target must exist before the batch runs.
    fs::create_directory(folder.path() / "copies");
    // The names are UTF-8. A hex escape runs on as long as hex digits follow, and here the "."
    // ends it.
    const std::vector<std::string> files = {"a b.txt", "c&d.txt", "e(f).txt", "caf\xC3\xA9.txt",
                                            "k^l.txt"};
    std::vector<std::string> arguments = {"--script", "copy.bsc", "--output", "RUN BAT.BAT",
                                          "--execute"};
    for (const std::string& file : files) {
        // Each file holds its own name, so the check below also notices a copy that got another
        // file's contents.
        WriteBytes(folder.path() / "in" / PathOf(file), file);
        arguments.push_back("in\\" + file); // relative, made absolute against the folder
    }
    // For "in\a b.txt", $2 is the drive letter, $3 the folder without its last backslash, $4 "a b"
    // and $5 "txt". The target becomes "C:...\in\..\copies\a b.txt". The >nul hides copy's own
    // message.
    WriteBytes(folder.path() / "copy.bsc", "@copy \"$1\" \"$2:$3\\..\\copies\\$4.$5\" >nul\r\n");
    const Finished finished = Run(folder, arguments);
    // Checked before the exit code, so that a failing run shows its message first. A warning would
    // fail the test too.
    CHECK_EQUAL(finished.err, std::string());
    CHECK_EQUAL(finished.exitCode, 0ul);
    for (const std::string& file : files) {
        const plain::Row current(file);
        CHECK_EQUAL(ReadBytes(folder.path() / "copies" / PathOf(file)), file);
    }
    // DOS names, CR LF lines, and "é" as code page 437 has it.
    const std::string batch = ReadBytes(folder.path() / "RUN BAT.BAT");
    const std::string in = folder.name("in");
    // The substr(2) drops the "C:" in front of the folder, since the script writes drive and colon
    // itself. The expected text therefore needs the test's folder to be on drive C.
    CHECK(batch.find("@copy \"" + in + "\\caf\x82.txt\" \"C:" + in.substr(2) +
                     "\\..\\copies\\caf\x82.txt\" >nul\r\n") != std::string::npos);
}

PLAIN_TEST(ExitStatusesAndRefusals) {
    const TestFolder folder;
    WriteBytes(folder.path() / "exit.bsc", "@exit /b 7\r\n");
    WriteBytes(folder.path() / "echo.bsc", "@echo $4\r\n");
    // This script is not written anywhere in the test. The message names it by its absolute path,
    // though the argument is relative.
    const std::string missing = folder.name("none.bsc");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Unsigned, as Windows exit codes are: "exit /b -1" comes back as 0xFFFFFFFF.
        unsigned long exitCode;
        std::string err;
    };
    // The program's own failures end in 1, or in 125 once --execute is among the arguments, even
    // when it stands after the option that is refused. The rows share one folder, so the second
    // batch that runs replaces the first one's x.bat. The file "a" is not created, as these
    // scripts do not open it.
    const Case cases[] = {
        {"the batch's own status",
         {"--script", "exit.bsc", "--output", "x.bat", "--execute", "a"},
         7,
         ""},
        {"all 32 bits of it",
         {"--script", "neg.bsc", "--output", "x.bat", "--execute", "a"},
         0xFFFFFFFFul,
         ""},
        {"a failure of the program's own, with --execute",
         {"--script", "none.bsc", "--output", "x.bat", "--execute", "a"},
         125,
         "zembrot: Cannot open file " + missing + "\n"},
        {"and without",
         {"--script", "none.bsc", "--output", "x.bat", "a"},
         1,
         "zembrot: Cannot open file " + missing + "\n"},
        {"a usage error", {"--bogus"}, 1, "zembrot: Unknown option 'bogus'.\n"},
        {"a usage error with --execute",
         {"--bogus", "--execute"},
         125,
         "zembrot: Unknown option 'bogus'.\n"},
        {"no files",
         {"--script", "echo.bsc", "--output", "x.bat"},
         1,
         "zembrot: No Files have been selected to process\n"},
        {"a name the console's code page cannot hold",
         {"--script", "echo.bsc", "--output", "x.bat", "\xE6\x97\xA5.txt"},
         1,
         "zembrot: A name that the batch's code page 437 cannot hold: " +
             folder.name("\xE6\x97\xA5.txt") + "\n"},
        {"an option given twice",
         {"--script", "echo.bsc", "--output", "x.bat", "--output", "y.bat", "a"},
         1,
         "zembrot: --output is given twice\n"},
        {"standard output cannot be run",
         {"--script", "echo.bsc", "--output", "-", "--execute", "a"},
         125,
         "zembrot: --execute cannot run a batch written to standard output\n"},
        {"a batch name Windows refuses",
         {"--script", "echo.bsc", "--output", "x?.bat", "a"},
         1,
         "zembrot: Invalid filename: " + folder.name("x?.bat") + "\n"},
    };
    // The table above only holds this script's name, so writing it here is early enough: the first
    // run starts in the loop below.
    WriteBytes(folder.path() / "neg.bsc", "@exit /b -1\r\n");
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        const Finished finished = Run(folder, row.arguments);
        // The C runtime writes standard error in text mode: its lines end in CR LF.
        std::string err = finished.err;
        // Each round removes one CR and searches again from the start, until no CR LF is left:
        // "a\r\n" becomes "a\n".
        for (std::size_t at; (at = err.find("\r\n")) != std::string::npos;)
            err.erase(at, 1);
        CHECK_EQUAL(err, row.err);
        CHECK_EQUAL(finished.exitCode, row.exitCode);
    }
}

PLAIN_TEST(NamesFromStandardInput) {
    const TestFolder folder;
    // This batch is written but not run, so the script needs no "@" to keep its commands from
    // being echoed.
    WriteBytes(folder.path() / "echo.bsc", "echo $4\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string input;
        std::string batch;
    };
    // The length 13 is 7 bytes of "a b.txt", the NUL and 5 bytes of "c.txt". Without it the string
    // would end at the NUL. It also shows that the last name needs no NUL after it.
    const Case cases[] = {
        {"one a line", {}, "a.txt\nb.txt\n", "echo a\r\necho b\r\n"},
        {"ended in NUL bytes", {"-0"}, std::string("a b.txt\0c.txt", 13), "echo a b\r\necho c\r\n"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        std::vector<std::string> arguments = {"--script", "echo.bsc",     "--output",
                                              "x.bat",    "--names-from", "-"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const Finished finished = Run(folder, arguments, row.input);
        CHECK_EQUAL(finished.exitCode, 0ul);
        CHECK_EQUAL(ReadBytes(folder.path() / "x.bat"), row.batch);
    }
}

// The batch on standard output byte for byte, CR LF lines untouched by the
// C runtime's text mode, and the check's warnings on standard error.
PLAIN_TEST(TheBatchToStandardOutput) {
    const TestFolder folder;
    // In the batch this is "copy $1 D:\" and CR LF.
    WriteBytes(folder.path() / "copy.bsc", "copy $1 D:\\\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string out;
        std::string err;
    };
    // The blank in the name makes the difference: escaped, $1 gets quotes of its own, while raw it
    // would reach copy as two words. The warning leaves the exit status at 0.
    const Case cases[] = {
        {"escaped for cmd.exe", {}, "copy \"C:\\a b.txt\" D:\\\r\n", ""},
        {"raw, and warned",
         {"--raw-names"},
         "copy C:\\a b.txt D:\\\r\n",
         "zembrot: warning: 1 name would not reach its command as one word: line 1, \"$1\" "
         "unquoted, \"C:\\a b.txt\" holds a blank\n"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        std::vector<std::string> arguments = {"--script", "copy.bsc", "--output", "-"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        // An absolute name, so the expected batch does not depend on where the test's folder lies.
        // The file need not exist, as the batch is only printed.
        arguments.push_back("C:\\a b.txt");
        const Finished finished = Run(folder, arguments);
        std::string err = finished.err;
        for (std::size_t at; (at = err.find("\r\n")) != std::string::npos;)
            err.erase(at, 1);
        // Compared as it came: dropping CRs here, as is done for standard error, would hide a
        // changed line end.
        CHECK_EQUAL(finished.out, row.out);
        CHECK_EQUAL(err, row.err);
        CHECK_EQUAL(finished.exitCode, 0ul);
    }
}

PLAIN_TEST(EachFileAsAJob) {
    const TestFolder folder;
    // Only the job for "b" meets the condition and ends with 3; those for "a" and "c" run to the
    // end of the script.
    WriteBytes(folder.path() / "jobs.bsc", "@echo $4\r\n@if $4==b exit /b 3\r\n");
    const Finished finished = Run(folder, {"--script", "jobs.bsc", "--output", "x.bat", "--execute",
                                           "--jobs", "2", "a", "b", "c"});
    // The run's status is 123, not the failed job's own 3, which is told on standard error
    // instead.
    CHECK_EQUAL(finished.exitCode, 123ul);
    std::string err = finished.err;
    for (std::size_t at; (at = err.find("\r\n")) != std::string::npos;)
        err.erase(at, 1);
    // The count comes first, then the failed file by its absolute path. The jobs for the other
    // files still print their lines.
    CHECK_EQUAL(err,
                "zembrot: 1 of 3 files failed\nzembrot: " + folder.name("b") + ": exit status 3\n");
    // Each job's output whole, in the order the jobs ended.
    for (const char* line : {"a\r\n", "b\r\n", "c\r\n"})
        CHECK(finished.out.find(line) != std::string::npos);
}
