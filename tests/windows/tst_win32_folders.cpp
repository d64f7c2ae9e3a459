// SPDX-License-Identifier: MIT
// Folders on Windows: the program's own, the current one, the user's, made
// when missing; the environment as UTF-8; where the settings live and how a
// new settings file ends its lines.
#include "platform/Folders.h"
#include "settings/ProgramFiles.h"
#include "settings/SettingsFile.h"
#include "tests/plain/PlainTest.h"
#include "tests/plain/TestFolder.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using plain::PathOf;
using plain::ReadBytes;
using plain::TestFolder;
using plain::Utf8;
using plain::WriteBytes;

namespace {

// Sets an environment variable for this process while it lives.
class Variable final {
public:
    // The value may be a temporary, since Windows copies it into the environment block during this
    // call. The name is kept as a bare pointer for the destructor, so it has to outlive the
    // object, as a string literal does.
    Variable(const wchar_t* name, const wchar_t* value)
        : m_name(name) {
        SetEnvironmentVariableW(name, value);
    }
    // A null value removes the variable from this process altogether, rather than setting it to an
    // empty text.
    ~Variable() { SetEnvironmentVariableW(m_name, nullptr); }
    // A copy would remove the variable when it ended, while the other object still counted on it.
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const wchar_t* m_name;
};

} // namespace

PLAIN_TEST(TheProgramsFolderAndTheCurrentOne) {
    const std::optional<std::string> folder = zembrot::ExecutableFolder();
    // The test program has to be built into tests\windows for this to hold. The backslash at the
    // end lets the next check append a file name directly.
    CHECK(folder && folder->ends_with("\\tests\\windows\\"));
    CHECK(folder && zembrot::IsRegularFile(*folder + "tst_win32_folders.exe"));
    CHECK_EQUAL(zembrot::CurrentFolder(), std::optional(Utf8(fs::current_path())));
    const std::optional<std::string> appData = zembrot::ApplicationDataFolder();
    CHECK(appData && zembrot::IsFolder(*appData) && appData->ends_with("\\"));
    CHECK(zembrot::AccountHomeFolder().has_value());
}

PLAIN_TEST(FoldersAreMadeWithEveryFolderAbove) {
    const TestFolder folder;
    // Three such parts with two separators make 302 characters before the test folder's own path
    // is added, and MAX_PATH is 260.
    const std::string part(100, 'm');
    struct Case {
        const char* name;
        std::string folder;
    };
    const Case cases[] = {
        {"three new folders", folder.name("a\\b\\c")},
        {"a separator at the end", folder.name("d\\e\\")},
        {"letters beyond ASCII", folder.name("caf\xC3\xA9\\\xE6\x97\xA5")},
        {"past MAX_PATH", folder.name(part + "\\" + part + "\\" + part)},
        {"one that is there", folder.name("")},
        {"forward slashes", folder.name("f/g")},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        // 0 means success, also for the row whose folder is there already: making it again is no
        // error.
        CHECK_EQUAL(zembrot::MakeFolders(row.folder, 0700), 0);
        CHECK(zembrot::IsFolder(row.folder));
        CHECK(!zembrot::IsRegularFile(row.folder));
        CHECK(zembrot::IsWritableFolder(row.folder));
    }
    // A plain file in the way must fail both as a parent and as the last part, unlike a folder
    // that already exists.
    WriteBytes(folder.path() / "file", "");
    CHECK(zembrot::MakeFolders(folder.name("file\\below"), 0700) != 0);
    CHECK(zembrot::MakeFolders(folder.name("file"), 0700) != 0);
    CHECK(!zembrot::IsWritableFolder(folder.name("missing")));
    CHECK(!zembrot::IsFolder(folder.name("file")));
    CHECK(zembrot::IsRegularFile(folder.name("file")));
}

PLAIN_TEST(TheEnvironmentIsReadAsUtf8) {
    // Set as UTF-16 through the wide call and expected back as UTF-8: U+00E9 becomes C3 A9, U+65E5
    // becomes E6 97 A5.
    const Variable set(L"ZEMBROT_TEST_VARIABLE", L"caf\u00E9 \u65E5\u672C");
    CHECK_EQUAL(zembrot::EnvironmentVariable("ZEMBROT_TEST_VARIABLE"),
                std::optional<std::string>("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"));
    // A variable that is not set gives an empty optional, which differs from one holding an empty
    // string.
    CHECK_EQUAL(zembrot::EnvironmentVariable("ZEMBROT_NO_SUCH_VARIABLE"),
                std::optional<std::string>());
}

PLAIN_TEST(SettingsLiveBesideTheProgramOrInApplicationData) {
    const TestFolder folder;
    // Set before the facts are gathered, because they take the folder from APPDATA.
    const Variable appData(L"APPDATA", PathOf(folder.name("Roaming")).c_str());
    zembrot::ProgramFacts facts = zembrot::FindProgramFacts();
    CHECK_EQUAL(facts.applicationData, std::optional(folder.name("Roaming")));
    CHECK_EQUAL(facts.programFolder, zembrot::ExecutableFolder());
    // The build's folder can be written: the files lie beside the program.
    const std::optional<zembrot::ProgramFiles> beside = zembrot::ChooseProgramFiles(facts);
    CHECK(beside && beside->settingsFile == *facts.programFolder + "ZEMBROT.INI");
    // A folder that cannot be written (Program Files) sends them to %APPDATA%.
    facts.programFolderWritable = false;
    const std::optional<zembrot::ProgramFiles> perUser = zembrot::ChooseProgramFiles(facts);
    CHECK(perUser.has_value());
    if (!perUser)
        return;
    // The facts hold the folder without a separator at its end, so the choice adds "\zembrot\"
    // itself. The directory then ends in a backslash, and the batch's name can be appended to it
    // below.
    CHECK_EQUAL(perUser->settingsFile, folder.name("Roaming\\zembrot\\ZEMBROT.INI"));
    CHECK_EQUAL(perUser->programDirectory, folder.name("Roaming\\zembrot\\"));

    // Written there, its folders made, a new file ends its lines in CR LF.
    zembrot::Settings settings;
    settings.mode = 2;
    settings.batchFilePath = perUser->programDirectory + "RUN_BAT.BAT";
    zembrot::WriteSettings(perUser->settingsFile, settings);
    const std::string written = ReadBytes(PathOf(perUser->settingsFile));
    CHECK(written.find("Mode=2\r\n") != std::string::npos);
    std::size_t bareLineFeeds = 0;
    // Counts each LF without a CR before it: "a\r\nb\n" gives 1, for the last LF. The test for
    // index 0 comes first, so nothing before the text is read.
    for (std::size_t i = 0; i < written.size(); ++i)
        bareLineFeeds += written[i] == '\n' && (i == 0 || written[i - 1] != '\r');
    CHECK_EQUAL(bareLineFeeds, std::size_t{0});
    CHECK_EQUAL(zembrot::ReadSettings(*perUser).mode, zembrot::BatchMode{2});
}
