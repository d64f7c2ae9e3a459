// SPDX-License-Identifier: MIT
// The batch run by the system's cmd.exe in its own folder, waited for, with
// its exit code; and what keeps it from running.
#include "core/PathStyle.h"
#include "engine/BatchWriter.h"
#include "engine/NamesInMemory.h"
#include "platform/SystemLauncher.h"
#include "tests/plain/Checks.h"
#include "tests/plain/PlainTest.h"
#include "tests/plain/TestFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using plain::ErrorOf;
using plain::PathOf;
using plain::ReadBytes;
using plain::TestFolder;
using plain::WriteBytes;

namespace {

int RunInForeground(const std::string& batch) {
    return zembrot::SystemLauncher({.useTerminal = false, .shell = {}}).runInForeground(batch);
}

} // namespace

PLAIN_TEST(TheExitCodePassesWhole) {
    struct Case {
        const char* name;
        const char* batch;
        int exitCode;
    };
    const Case cases[] = {
        {"exit /b with a number", "@exit /b 7\r\n", 7},
        {"exit with a number", "@exit 9\r\n", 9},
        {"the last command's", "@echo off\r\ncmd /c exit 3\r\n", 3},
        {"nothing failed", "@echo off\r\nrem\r\n", 0},
        // More than a POSIX status holds: all 32 bits of the code.
        {"more than 8 bits", "@exit /b 300\r\n", 300},
        {"all 32 bits", "@exit /b -1\r\n", -1},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        const TestFolder folder;
        const std::string batch = folder.name("x.bat");
        WriteBytes(PathOf(batch), row.batch);
        CHECK_EQUAL(RunInForeground(batch), row.exitCode);
    }
}

PLAIN_TEST(TheBatchRunsInItsOwnFolder) {
    // cmd.exe strips only the outer quotes of its command line: a folder that
    // holds blanks, "&", "(", "%" or "^" is still one name.
    const char* folders[] = {"My Photos", "A&B (1)", "100% ^x", "caf\xC3\xA9 \xE6\x97\xA5"};
    for (const char* name : folders) {
        const plain::Row current(name);
        const TestFolder folder;
        fs::create_directory(folder.path() / PathOf(name));
        const std::string batch = folder.name(std::string(name) + "\\run.bat");
        WriteBytes(PathOf(batch), "@echo here> made.txt\r\n@exit /b 4\r\n");
        CHECK_EQUAL(RunInForeground(batch), 4);
        CHECK_EQUAL(ReadBytes(folder.path() / PathOf(name) / "made.txt"), std::string("here\r\n"));
    }
}

PLAIN_TEST(WhatCannotRunIsSaid) {
    const TestFolder folder;
    const std::string batch = folder.name("x.bat");
    WriteBytes(PathOf(batch), "@exit /b 0\r\n");
    // cmd.exe cannot start in a folder of MAX_PATH - 1 units or more.
    const std::string deep = folder.name(std::string(130, 'd') + "\\" + std::string(130, 'e'));
    fs::create_directories(PathOf(deep));
    WriteBytes(PathOf(deep + "\\x.bat"), "@exit /b 0\r\n");
    struct Case {
        const char* name;
        std::string batch;
        std::string shell;
    };
    const Case cases[] = {
        {"a missing batch", folder.name("missing.bat"), ""},
        {"a folder", folder.name(""), ""},
        {"the null device", "NUL", ""},
        {"no cmd.exe", batch, folder.name("missing\\cmd.exe")},
        {"a folder too long for cmd.exe", deep + "\\x.bat", ""},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        zembrot::SystemLauncher launcher({.useTerminal = false, .shell = row.shell});
        CHECK_EQUAL(ErrorOf([&] { launcher.runInForeground(row.batch); }),
                    "Unable to run " + row.batch);
        CHECK_EQUAL(ErrorOf([&] { launcher.launch(row.batch); }), "Unable to run " + row.batch);
    }
}

PLAIN_TEST(ABatchOfTheEngineCopiesEveryFile) {
    // Names that cmd.exe would split or act on outside quotes, in a script
    // that quotes its tokens; cmd.exe's own copy does the work.
    const TestFolder folder;
    fs::create_directory(folder.path() / "in");
    fs::create_directory(folder.path() / "copies");
    const std::vector<std::string> files = {"a b.txt", "c&d.txt", "e(f).txt", "g;h,i=j.txt",
                                            "k^l.txt"};
    std::vector<std::string> names;
    for (const std::string& file : files) {
        WriteBytes(folder.path() / "in" / PathOf(file), file);
        names.push_back(folder.name("in\\" + file));
    }
    const std::string batch = folder.name("RUN_BAT.BAT");
    const zembrot::NamesInMemory<std::vector<std::string>> source(names);
    zembrot::WriteBatchFile(batch, "@copy \"$1\" \"$2:$3\\..\\copies\\$4.$5\" >nul\r\n",
                            names.size(), source, zembrot::PathStyle::Dos);
    CHECK_EQUAL(RunInForeground(batch), 0);
    for (const std::string& file : files) {
        const plain::Row current(file);
        CHECK_EQUAL(ReadBytes(folder.path() / "copies" / PathOf(file)), file);
    }
}
