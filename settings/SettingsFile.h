// SPDX-License-Identifier: MIT
#pragma once

#include "core/BatchMode.h"
#include "core/DialogId.h"
#include "core/RunChoices.h"
#include "settings/ProfileFile.h"
#include "settings/ProgramFiles.h"

#include <array>
#include <optional>
#include <string>

namespace zembrot {

// The keys of the settings file as one value.
struct Settings {
    // The window's frame: its outer position and size. Read, nothing stands for
    // a key that is missing or holds no number, and leaves that coordinate as
    // the window has it; written, nothing leaves the key as the file has it.
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> width;
    std::optional<int> height;

    std::string batchFilePath; // "Script"
    BatchMode mode = kExecuteMode;
    // "RunIn": "Window" or "Terminal"; any other value, or none, is Window.
    RunIn runIn = RunIn::Window;
    // "Jobs": 0 runs the batch as one, N from 1 runs each file's block as a
    // job, N at once. Read, a value below 0 is 0 and one above the most is
    // the most.
    int jobs = 0;
    // "QuoteNames" and "MoreTokens": 1 or 0; a key missing or holding
    // anything else reads as its default.
    bool quoteNames = true;
    bool moreTokens = false;

    // The folder kept for each file dialog, by DialogId, as the file stores it:
    // the directory part of the name last confirmed in the dialog, ending in
    // its separator; empty when the dialog was never confirmed.
    std::array<std::string, kDialogCount> dialogFolders;
};

// Reads every key of files.settingsFile; cannot fail. A missing key takes its
// default: the run file "RUN_BAT.BAT" in files.programDirectory as the batch
// path, mode 0, files.dialogDirectory as each dialog's folder. A mode beyond
// 16 bits wraps as a 16-bit store does; RunIn is Window and Jobs 0.
Settings ReadSettings(const ProgramFiles& files);

// Writes every key, replacing the file atomically; its folder is made first
// when it is missing. Throws Error "Unable to write to <settingsFile>" when the
// file cannot be written; the old file then stays whole.
void WriteSettings(const std::string& settingsFile, const Settings& settings);

// The same on a file already in memory: what ReadSettings and WriteSettings do
// between loading and saving it.
Settings ReadSettingsFrom(const ProfileFile& file, const ProgramFiles& files);
void WriteSettingsTo(ProfileFile& file, const Settings& settings);

} // namespace zembrot
