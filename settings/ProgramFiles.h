// SPDX-License-Identifier: MIT
#pragma once

#include "core/PathStyle.h"

#include <optional>
#include <string>

namespace zembrot {

// Where the program keeps its own files. Folders end in their separator.
struct ProgramFiles {
    std::string settingsFile;     // ZEMBROT.INI
    std::string programDirectory; // the run file RUN_BAT.BAT and the default "Script"
    std::string dialogDirectory;  // where the file dialogs start before the settings say otherwise
};

// Everything beside the program in its folder.
ProgramFiles FilesBesideProgram(const std::string& programFolder);

// What the choice of folders rests on, as found on the running system.
struct ProgramFacts {
    PathStyle style = kNativePathStyle;       // how the system's names are written
    std::optional<std::string> programFolder; // the executable's folder, ending in its separator
    bool programFolderWritable = false;
    bool installed =
        false; // "../share/applications/<application ID>.desktop" lies beside the folder
    std::optional<std::string> configHome;  // $XDG_CONFIG_HOME, when set
    std::optional<std::string> stateHome;   // $XDG_STATE_HOME, when set
    std::optional<std::string> home;        // $HOME, when set
    std::optional<std::string> accountHome; // the home folder of the user's account
    // Windows' folder for each user's program settings (%APPDATA%); none on POSIX.
    std::optional<std::string> applicationData;
};

// Beside the program when its folder is writable and it was not installed,
// with the file dialogs starting there too; otherwise, on Windows, both in
// %APPDATA%\zembrot\, and on POSIX
// $XDG_CONFIG_HOME/zembrot/ZEMBROT.INI (default ~/.config) and
// $XDG_STATE_HOME/zembrot/ (default ~/.local/state), with the file dialogs
// starting in the home folder (the state folder when there is no home). A variable that is empty or
// not an absolute path is ignored, as the XDG rules say. Nothing when the per-user folders are
// needed and no home folder can be found.
std::optional<ProgramFiles> ChooseProgramFiles(const ProgramFacts& facts);

// The facts of this process: its executable, its environment, its account.
ProgramFacts FindProgramFacts();

} // namespace zembrot
