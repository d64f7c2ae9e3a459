// SPDX-License-Identifier: MIT
#include "settings/ProgramFiles.h"

#include "core/PathStyle.h"
#include "platform/Folders.h"

#include <string_view>

namespace zembrot {

namespace {

constexpr std::string_view kSettingsFileName = "ZEMBROT.INI";
constexpr std::string_view kFolderName = "zembrot";

bool IsAbsolute(const std::optional<std::string>& path, PathStyle style) {
    return path && zembrot::IsAbsolute(*path, style);
}

// The folder with one separator at its end.
std::string WithSeparator(std::string folder, PathStyle style) {
    const char separator = FolderSeparator(style);
    while (folder.size() > 1 && folder.back() == separator)
        folder.pop_back();
    if (folder.back() != separator)
        folder += separator;
    return folder;
}

// The base folder an XDG variable names, or its default under the home folder.
std::optional<std::string> BaseFolder(const std::optional<std::string>& variable,
                                      const std::optional<std::string>& home,
                                      std::string_view defaultUnderHome) {
    if (IsAbsolute(variable, PathStyle::Posix))
        return WithSeparator(*variable, PathStyle::Posix);
    if (!home)
        return std::nullopt;
    return *home + std::string(defaultUnderHome);
}

// Both files in %APPDATA%\zembrot\, the dialogs starting in the program's folder.
ProgramFiles FilesInApplicationData(const ProgramFacts& facts) {
    const std::string folder = WithSeparator(*facts.applicationData, facts.style) +
                               std::string(kFolderName) + FolderSeparator(facts.style);
    return {folder + std::string(kSettingsFileName), folder, facts.programFolder.value_or(folder)};
}

} // namespace

ProgramFiles FilesBesideProgram(const std::string& programFolder) {
    return {programFolder + std::string(kSettingsFileName), programFolder, programFolder};
}

std::optional<ProgramFiles> ChooseProgramFiles(const ProgramFacts& facts) {
    if (facts.programFolder && facts.programFolderWritable && !facts.installed)
        return FilesBesideProgram(*facts.programFolder);
    if (facts.style == PathStyle::Dos)
        return IsAbsolute(facts.applicationData, facts.style)
                   ? std::optional<ProgramFiles>(FilesInApplicationData(facts))
                   : std::nullopt;

    std::optional<std::string> home;
    if (IsAbsolute(facts.home, PathStyle::Posix))
        home = WithSeparator(*facts.home, PathStyle::Posix);
    else if (IsAbsolute(facts.accountHome, PathStyle::Posix))
        home = WithSeparator(*facts.accountHome, PathStyle::Posix);
    const std::optional<std::string> config = BaseFolder(facts.configHome, home, ".config/");
    const std::optional<std::string> state = BaseFolder(facts.stateHome, home, ".local/state/");
    if (!config || !state)
        return std::nullopt;

    ProgramFiles files;
    const std::string folder = std::string(kFolderName) + '/';
    files.settingsFile = *config + folder + std::string(kSettingsFileName);
    files.programDirectory = *state + folder;
    // The dialogs start in the user's own files, not in the program's folder
    // (an installed program's bin/), where a first Save would write.
    files.dialogDirectory = home.value_or(files.programDirectory);
    return files;
}

ProgramFacts FindProgramFacts() {
    ProgramFacts facts;
    facts.programFolder = ExecutableFolder();
    if (facts.programFolder) {
        facts.programFolderWritable = IsWritableFolder(*facts.programFolder);
        facts.installed = IsRegularFile(*facts.programFolder + "../share/applications/" +
                                        ZEMBROT_APP_ID + ".desktop");
    }
    if (facts.style == PathStyle::Dos) {
        // %APPDATA% as the user's environment sets it, else as the shell knows it.
        facts.applicationData = EnvironmentVariable("APPDATA");
        if (!IsAbsolute(facts.applicationData, facts.style))
            facts.applicationData = ApplicationDataFolder();
        return facts;
    }
    facts.configHome = EnvironmentVariable("XDG_CONFIG_HOME");
    facts.stateHome = EnvironmentVariable("XDG_STATE_HOME");
    facts.home = EnvironmentVariable("HOME");
    // Asked only when needed: the account database may be a slow network one.
    if (!IsAbsolute(facts.home, PathStyle::Posix))
        facts.accountHome = AccountHomeFolder();
    return facts;
}

} // namespace zembrot
