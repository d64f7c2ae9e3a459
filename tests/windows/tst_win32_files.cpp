// SPDX-License-Identifier: MIT
// Files on Windows: the batch written through the engine and replaced whole,
// a batch that cmd.exe still runs, names Windows refuses, reading files, and
// the input/output texts that failures give.
#include "core/Error.h"
#include "core/PathStyle.h"
#include "engine/BatchWriter.h"
#include "engine/NamesInMemory.h"
#include "engine/ScriptFile.h"
#include "platform/FileContents.h"
#include "platform/FileIo.h"
#include "platform/FileReplacement.h"
#include "platform/Folders.h"
#include "platform/IoErrorText.h"
#include "platform/SystemError.h"
#include "platform/SystemLauncher.h"
#include "tests/plain/Checks.h"
#include "tests/plain/PlainTest.h"
#include "tests/plain/TestFolder.h"
#include "tests/windows/ChildProgram.h"

#include <windows.h>

#include <algorithm>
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

// Writes the batch of one script line over the names, as a run does.
void WriteBatch(const std::string& path, std::string_view script,
                const std::vector<std::string>& names,
                const zembrot::BatchWriteOptions& options = {}) {
    const zembrot::NamesInMemory<std::vector<std::string>> source(names);
    zembrot::WriteBatchFile(path, script, names.size(), source, zembrot::PathStyle::Dos, {},
                            options);
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(plain::Utf8(entry.path().filename()));
    return entries;
}

} // namespace

PLAIN_TEST(TheBatchIsWrittenWholeWithCrLfLines) {
    const TestFolder folder;
    const std::string batch = folder.name("RUN_BAT.BAT");
    // Many names, so that several threads expand them and the writer takes
    // many chunks.
    std::vector<std::string> names;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        names.push_back("C:\\Photos " + std::to_string(i) + "\\IMG" + std::to_string(i) + ".JPEG");
        expected += "copy \"" + names.back() + "\" \"D:\\Photos " + std::to_string(i) + "\\IMG" +
                    std::to_string(i) + ".JPE\"\r\necho C\r\n";
    }
    zembrot::BatchWriteOptions options;
    options.chunkSize = 4096;
    options.threads = 4;
    WriteBatch(batch, "copy \"$1\" \"D:$3\\$4.$5\"\r\necho $2\r\n", names, options);
    CHECK(ReadBytes(PathOf(batch)) == expected);
    // The new file took the old one's name: nothing else is left in the folder.
    WriteBatch(batch, "echo $4", {"C:\\A.TXT"});
    CHECK_EQUAL(ReadBytes(PathOf(batch)), std::string("echo A\r\n"));
    CHECK_EQUAL(FolderEntries(folder.path()), std::vector<std::string>{"RUN_BAT.BAT"});
}

PLAIN_TEST(NamesBeyondAsciiAndPastMaxPath) {
    const TestFolder folder;
    struct Case {
        const char* name;
        std::string relative;
    };
    const std::string part(100, 'p');
    const Case cases[] = {
        {"letters beyond ASCII", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.bat"},
        {"a name past MAX_PATH", part + "\\" + part + "\\" + part + "\\batch.bat"},
        {"blanks, & and % in the folder", "My Photos & 100% (1)\\batch.bat"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        const std::string batch = folder.name(row.relative);
        fs::create_directories(PathOf(batch).parent_path());
        WriteBatch(batch, "echo $4", {"C:\\X.TXT"});
        CHECK_EQUAL(ReadBytes(PathOf(batch)), std::string("echo X\r\n"));
        // And replaced again.
        WriteBatch(batch, "echo $5", {"C:\\X.TXT"});
        CHECK_EQUAL(ReadBytes(PathOf(batch)), std::string("echo TXT\r\n"));
    }
}

PLAIN_TEST(RefusedBatchFilesSayWhyAndKeepTheOldOne) {
    const TestFolder folder;
    const std::string plainFile = folder.name("plain.txt");
    const std::string readOnly = folder.name("read-only.bat");
    WriteBytes(PathOf(plainFile), "old");
    WriteBytes(PathOf(readOnly), "old");
    SetFileAttributesW(PathOf(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    struct Case {
        const char* name;
        std::string path;
        const char* error;
    };
    const Case cases[] = {
        {"a folder", folder.name(""), "File access denied"},
        {"a file made read-only", readOnly, "File access denied"},
        {"a missing folder", folder.name("missing\\batch.bat"), "Invalid filename"},
        {"a path through a file", plainFile + "\\batch.bat", "Invalid filename"},
        {"a colon, which would name a stream of a file", folder.name("") + "a:b.bat",
         "Invalid filename"},
        {"a wildcard", folder.name("a*.bat"), "Invalid filename"},
        {"a pipe sign", folder.name("a|b.bat"), "Invalid filename"},
        {"angle brackets", folder.name("<a>.bat"), "Invalid filename"},
        {"a name that is not UTF-8", folder.name("") + "caf\xE9.bat", "Invalid filename"},
        {"a drive that does not exist", "Q:\\batch.bat", "Invalid drive"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        CHECK_EQUAL(ErrorOf([&] { WriteBatch(row.path, "echo $1", {"C:\\A"}); }),
                    std::string(row.error));
    }
    CHECK_EQUAL(ReadBytes(PathOf(readOnly)), std::string("old"));
    SetFileAttributesW(PathOf(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    std::vector<std::string> left = FolderEntries(folder.path());
    std::sort(left.begin(), left.end());
    CHECK_EQUAL(left, (std::vector<std::string>{"plain.txt", "read-only.bat"}));
}

PLAIN_TEST(ADeviceTakesTheBatchInPlace) {
    // NUL in any folder is the null device, as /dev/null is on POSIX.
    const TestFolder folder;
    for (const std::string& device : {std::string("NUL"), folder.name("NUL.txt")}) {
        const plain::Row current(device);
        CHECK_EQUAL(ErrorOf([&] { WriteBatch(device, "echo $1", {"C:\\A"}); }), std::string());
    }
    CHECK(FolderEntries(folder.path()).empty());
    // Settings and scripts are no batch: a device is refused for them.
    CHECK_EQUAL(zembrot::ReplaceFileBytes("NUL", "x"), ERROR_ACCESS_DENIED);
}

PLAIN_TEST(AFailedWriteLeavesTheOldBatchWhole) {
    struct Case {
        const char* name;
        DWORD error; // what the write reports; 0: it writes nothing and no error
        const char* text;
    };
    const Case cases[] = {
        {"a full disk", ERROR_DISK_FULL, "Disk full"},
        {"a full disk as a handle says it", ERROR_HANDLE_DISK_FULL, "Disk full"},
        {"a write that makes no progress", 0, "Disk full"},
        {"a network gone", ERROR_NETNAME_DELETED, "I/O error 64"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        const TestFolder folder;
        const std::string batch = folder.name("run.bat");
        WriteBytes(PathOf(batch), "old batch\r\n");
        static DWORD s_error;
        s_error = row.error;
        zembrot::BatchWriteOptions options;
        options.calls.write = [](int, const void*, std::size_t) -> std::ptrdiff_t {
            if (s_error == 0)
                return 0;
            SetLastError(s_error);
            return -1;
        };
        CHECK_EQUAL(ErrorOf([&] { WriteBatch(batch, "echo $1", {"C:\\A"}, options); }),
                    std::string(row.text));
        CHECK_EQUAL(ReadBytes(PathOf(batch)), std::string("old batch\r\n"));
        CHECK_EQUAL(FolderEntries(folder.path()).size(), std::size_t{1});
    }
}

PLAIN_TEST(ABatchThatCmdStillRunsIsNotReplacedUnderIt) {
    // Wine's cmd.exe holds its batch open without letting others delete it, so
    // the new batch cannot take its name: the run says so, and the running
    // batch goes on with its own lines. (Windows' own cmd.exe reopens the batch
    // by name for each line; there the new file would take its place and be
    // read on from the old offset. Either way a running batch cannot keep its
    // file as on POSIX.)
    const TestFolder folder;
    const std::string batch = folder.name("RUN_BAT.BAT");
    const std::string running = "@echo off\r\n"
                                "echo started> started.txt\r\n"
                                ":wait\r\n"
                                "if not exist go.txt goto wait\r\n"
                                "echo old batch> result.txt\r\n";
    WriteBytes(PathOf(batch), running);
    zembrot::SystemLauncher launcher({.useTerminal = false, .shell = {}});
    launcher.launch(batch);
    CHECK(plain::Eventually([&] { return fs::exists(folder.path() / "started.txt"); }));

    CHECK_EQUAL(ErrorOf([&] { WriteBatch(batch, "echo new batch> result.txt", {"C:\\A"}); }),
                std::string("File in use by another program"));
    CHECK_EQUAL(ReadBytes(PathOf(batch)), running);

    WriteBytes(folder.path() / "go.txt", "");
    CHECK(plain::Eventually([&] { return fs::exists(folder.path() / "result.txt"); }));
    // Once cmd.exe has let go of it, the batch is replaced as ever.
    CHECK(plain::Eventually(
        [&] { return ErrorOf([&] { WriteBatch(batch, "echo $4", {"C:\\NEW.TXT"}); }).empty(); }));
    CHECK_EQUAL(ReadBytes(folder.path() / "result.txt"), std::string("old batch\r\n"));
    CHECK_EQUAL(ReadBytes(PathOf(batch)), std::string("echo NEW\r\n"));
}

PLAIN_TEST(AKilledRunLeavesTheOldFileAndNothingBesideIt) {
    // Ended from outside as Task Manager ends a program, with no chance to
    // clean up: the new file goes with its handle.
    const TestFolder folder;
    const TestFolder streams;
    const std::string target = folder.name("RUN_BAT.BAT");
    WriteBytes(PathOf(target), "old batch\r\n");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const std::filesystem::path outputName = streams.path() / "out.txt";
    const HANDLE output =
        CreateFileW(outputName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const fs::path child =
        PathOf(zembrot::ExecutableFolder().value_or("") + "zembrot_replacement_child.exe");
    std::wstring commandLine = plain::QuotedArgument(child.wstring()) + L" " +
                               plain::QuotedArgument(PathOf(target).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(child.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
    CloseHandle(output);
    CHECK(started);
    if (!started)
        return;
    CHECK(plain::Eventually(
        [&] { return ReadBytes(outputName).find("writing") != std::string::npos; }));
    CHECK_EQUAL(FolderEntries(folder.path()).size(), std::size_t{2}); // the new file is there
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CHECK(plain::Eventually([&] { return FolderEntries(folder.path()).size() == 1; }));
    CHECK_EQUAL(FolderEntries(folder.path()), std::vector<std::string>{"RUN_BAT.BAT"});
    CHECK_EQUAL(ReadBytes(PathOf(target)), std::string("old batch\r\n"));
}

PLAIN_TEST(ReadingFiles) {
    const TestFolder folder;
    const std::string file = folder.name("caf\xC3\xA9.bsc");
    WriteBytes(PathOf(file), "echo $1\r\n");
    std::string bytes;
    CHECK_EQUAL(zembrot::ReadRegularFile(file, bytes, 100), 0);
    CHECK_EQUAL(bytes, std::string("echo $1\r\n"));
    CHECK_EQUAL(zembrot::ReadRegularFile(file, bytes, 8), zembrot::kFileTooLargeError);
    CHECK_EQUAL(zembrot::ReadRegularFile(folder.name("missing"), bytes, 100),
                zembrot::kFileNotFoundError);
    // A folder and a device are refused without waiting on them.
    CHECK(zembrot::ReadRegularFile(folder.name(""), bytes, 100) != 0);
    CHECK(zembrot::ReadRegularFile("CON", bytes, 100) != 0);
    CHECK(zembrot::ReadRegularFile(folder.name("NUL.bsc"), bytes, 100) != 0);

    // Read in pieces, from any offset, on several threads at once; a file
    // that another program cuts short meanwhile reads short.
    zembrot::FileContents contents;
    CHECK_EQUAL(contents.openFile(file), 0);
    CHECK_EQUAL(contents.size(), std::uint64_t{9});
    char piece[4] = {};
    CHECK_EQUAL(contents.read(5, piece), 0);
    CHECK_EQUAL(std::string_view(piece, 4), std::string_view("$1\r\n"));
    CHECK_EQUAL(contents.read(0, std::span(piece, 4)), 0);
    CHECK_EQUAL(std::string_view(piece, 4), std::string_view("echo"));
    {
        const HANDLE shorter = CreateFileW(PathOf(file).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, TRUNCATE_EXISTING, 0, nullptr);
        CHECK(shorter != INVALID_HANDLE_VALUE);
        CloseHandle(shorter);
    }
    CHECK_EQUAL(contents.read(5, piece), zembrot::FileContents::kShorter);
    zembrot::FileContents empty;
    WriteBytes(folder.path() / "empty", "");
    CHECK_EQUAL(empty.openFile(folder.name("empty")), 0);
    CHECK_EQUAL(empty.size(), std::uint64_t{0});
    zembrot::FileContents missing;
    CHECK_EQUAL(missing.openFile(folder.name("missing")), zembrot::kFileNotFoundError);
}

PLAIN_TEST(ScriptFilesRefusedWithTheirTexts) {
    const TestFolder folder;
    const std::string big = folder.name("big.bsc");
    WriteBytes(PathOf(big), std::string(32759, 'x'));
    struct Case {
        const char* name;
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"one byte over the limit", big, "Text greater than 32K"},
        {"missing", folder.name("missing.bsc"), "Cannot open file " + folder.name("missing.bsc")},
        {"a folder", folder.name(""), "Cannot open file " + folder.name("")},
        {"the console", "CON", "Cannot open file CON"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        CHECK_EQUAL(ErrorOf([&] { zembrot::ReadScriptFile(row.file); }), row.error);
    }
}

PLAIN_TEST(Win32ErrorsGiveTheInputOutputTexts) {
    // Win32 keeps the DOS codes the texts were made for; the other codes
    // that mean one of them give its text, and any other its number.
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "File not found"},
        {ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {ERROR_INVALID_NAME, "Invalid filename"},
        {ERROR_FILENAME_EXCED_RANGE, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
        {ERROR_ACCESS_DENIED, "File access denied"},
        {ERROR_WRITE_PROTECT, "File access denied"},
        {ERROR_SHARING_VIOLATION, "File in use by another program"},
        {ERROR_INVALID_DRIVE, "Invalid drive"},
        {ERROR_NOT_READY, "Invalid drive"},
        {ERROR_HANDLE_EOF, "Read beyond end of file"},
        {ERROR_DISK_FULL, "Disk full"},
        {100, "I/O error 100"},
        {ERROR_IO_DEVICE, "I/O error 1117"},
    };
    for (const Case& row : cases) {
        const plain::Row current(std::to_string(row.code));
        CHECK_EQUAL(zembrot::IoErrorText(row.code, "C:\\x.bat"), std::string(row.text));
    }
}
