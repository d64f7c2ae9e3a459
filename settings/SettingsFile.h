#pragma once

#include "engine/BatchMode.h"
#include "engine/FileDialogSpec.h"
#include "settings/ProfileFile.h"

#include <array>
#include <optional>
#include <string>

namespace zembrot {

// The ten keys of the settings file as one value.
struct Settings {
    // The window's frame: its outer position and size. Read, nothing stands for
    // a key that is missing or holds no number, and leaves that coordinate as
    // the window has it; written, nothing leaves the key as the file has it.
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> width;
    std::optional<int> height;

    std::string batchFilePath; // "Script"
    BatchMode mode = 0;

    // The folder kept for each file dialog, by DialogId, as the file stores it:
    // the directory part of the name last confirmed in the dialog, ending in
    // its separator; empty when the dialog was never confirmed.
    std::array<std::string, kDialogCount> dialogFolders;
};

// The settings file's full name: the program's directory + "ZEMBROT.INI".
std::string SettingsFilePath(const std::string& programDirectory);

// Reads every key; cannot fail. A missing key takes its default: the run file
// "RUN_BAT.BAT" in programDirectory as the batch path, mode 0, programDirectory
// as each dialog's folder. A mode beyond 16 bits wraps as a 16-bit store does.
Settings ReadSettings(const std::string& programDirectory);

// Writes every key, replacing the file atomically. Throws Error "Unable to
// write to <full path>" when the file cannot be written; the old file then
// stays whole.
void WriteSettings(const std::string& programDirectory, const Settings& settings);

// The same on a file already in memory: what ReadSettings and WriteSettings do
// between loading and saving it.
Settings ReadSettingsFrom(const ProfileFile& file, const std::string& programDirectory);
void WriteSettingsTo(ProfileFile& file, const Settings& settings);

} // namespace zembrot
