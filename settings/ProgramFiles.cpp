#include "settings/ProgramFiles.h"

#include "core/PathStyle.h"
#include "platform/Folders.h"

#include <cstdlib>
#include <string_view>

namespace zembrot {

namespace {

constexpr std::string_view kSettingsFileName = "ZEMBROT.INI";
constexpr std::string_view kFolderName = "zembrot";

bool IsAbsolute(const std::optional<std::string>& path) {
    return path && zembrot::IsAbsolute(*path);
}

// The folder with one "/" at its end.
std::string WithSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// The base folder an XDG variable names, or its default under the home folder.
std::optional<std::string> BaseFolder(const std::optional<std::string>& variable,
                                      const std::optional<std::string>& home,
                                      std::string_view defaultUnderHome) {
    if (IsAbsolute(variable))
        return WithSlash(*variable);
    if (!home)
        return std::nullopt;
    return *home + std::string(defaultUnderHome);
}

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

ProgramFiles FilesBesideProgram(const std::string& programFolder) {
    return {programFolder + std::string(kSettingsFileName), programFolder, programFolder};
}

std::optional<ProgramFiles> ChooseProgramFiles(const ProgramFacts& facts) {
    if (facts.programFolder && facts.programFolderWritable && !facts.installed)
        return FilesBesideProgram(*facts.programFolder);

    std::optional<std::string> home;
    if (IsAbsolute(facts.home))
        home = WithSlash(*facts.home);
    else if (IsAbsolute(facts.accountHome))
        home = WithSlash(*facts.accountHome);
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
    facts.configHome = Variable("XDG_CONFIG_HOME");
    facts.stateHome = Variable("XDG_STATE_HOME");
    facts.home = Variable("HOME");
    // Asked only when needed: the account database may be a slow network one.
    if (!IsAbsolute(facts.home))
        facts.accountHome = AccountHomeFolder();
    return facts;
}

} // namespace zembrot
