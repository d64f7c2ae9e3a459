// SPDX-License-Identifier: MIT
#include "settings/SettingsFile.h"

#include "core/Ascii.h"
#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "core/FileFields.h"
#include "platform/FileIo.h"
#include "platform/FileReplacement.h"
#include "platform/Folders.h"
#include "platform/SystemError.h"
#include "settings/SettingsValues.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace zembrot {
namespace {

constexpr std::string_view kDefault = "Default";
constexpr std::string_view kOptions = "Options";
constexpr std::string_view kFiles = "Files";

// A settings file is a few hundred bytes; one far larger than any hand-edited
// file is not read whole into memory.
constexpr std::size_t kMaxSettingsFileSize = std::size_t{64} << 20;

// The "Files" key of each dialog, by DialogId.
constexpr std::array<std::string_view, kDialogCount> kDialogKeys = {"FilesDir", "Input", "Output",
                                                                    "BatchDir"};

constexpr std::string_view kRunInWindow = "Window";
constexpr std::string_view kRunInTerminal = "Terminal";

std::optional<int> ReadInteger(const ProfileFile& file, std::string_view section,
                               std::string_view key) {
    const std::optional<std::string> text = file.value(section, key);
    if (!text)
        return std::nullopt;
    return ParseSettingsInteger(*text);
}

// A switch kept as 1 or 0.
bool ReadSwitch(const ProfileFile& file, std::string_view section, std::string_view key,
                bool fallback) {
    const std::optional<int> value = ReadInteger(file, section, key);
    return value == 0 || value == 1 ? *value == 1 : fallback;
}

void WriteInteger(ProfileFile& file, std::string_view section, std::string_view key,
                  std::optional<int> value) {
    if (value)
        file.set(section, key, std::to_string(*value));
}

// A hand-edited file may spell the value in any case.
RunIn ReadRunIn(const ProfileFile& file) {
    const std::optional<std::string> text = file.value(kOptions, "RunIn");
    return text && EqualIgnoringAsciiCase(*text, kRunInTerminal) ? RunIn::Terminal : RunIn::Window;
}

int ReadJobs(const ProfileFile& file) {
    return std::clamp(ReadInteger(file, kOptions, "Jobs").value_or(0), 0, kMaxJobsAtOnce);
}

} // namespace

Settings ReadSettingsFrom(const ProfileFile& file, const ProgramFiles& files) {
    Settings settings;
    settings.top = ReadInteger(file, kDefault, "Top");
    settings.left = ReadInteger(file, kDefault, "Left");
    settings.width = ReadInteger(file, kDefault, "Width");
    settings.height = ReadInteger(file, kDefault, "Height");
    settings.batchFilePath = file.getString(kOptions, "Script", RunFileIn(files.programDirectory));
    settings.mode =
        static_cast<BatchMode>(ReadInteger(file, kOptions, "Mode").value_or(kExecuteMode));
    settings.runIn = ReadRunIn(file);
    settings.jobs = ReadJobs(file);
    settings.quoteNames = ReadSwitch(file, kOptions, "QuoteNames", true);
    settings.moreTokens = ReadSwitch(file, kOptions, "MoreTokens", false);
    for (std::size_t dialog = 0; dialog < kDialogCount; ++dialog)
        settings.dialogFolders[dialog] =
            file.getString(kFiles, kDialogKeys[dialog], files.dialogDirectory);
    return settings;
}

void WriteSettingsTo(ProfileFile& file, const Settings& settings) {
    // The keys in their designed order, so that a new file lists them so.
    WriteInteger(file, kDefault, "Top", settings.top);
    WriteInteger(file, kDefault, "Left", settings.left);
    WriteInteger(file, kDefault, "Width", settings.width);
    WriteInteger(file, kDefault, "Height", settings.height);
    file.set(kOptions, "Script", settings.batchFilePath);
    file.set(kOptions, "Mode", std::to_string(settings.mode));
    file.set(kOptions, "RunIn", settings.runIn == RunIn::Terminal ? kRunInTerminal : kRunInWindow);
    file.set(kOptions, "Jobs", std::to_string(settings.jobs));
    file.set(kOptions, "QuoteNames", settings.quoteNames ? "1" : "0");
    file.set(kOptions, "MoreTokens", settings.moreTokens ? "1" : "0");
    for (const DialogId dialog :
         {DialogId::OpenScript, DialogId::SaveScript, DialogId::SaveBatch, DialogId::OpenFiles}) {
        const auto index = static_cast<std::size_t>(dialog);
        file.set(kFiles, kDialogKeys[index], settings.dialogFolders[index]);
    }
}

Settings ReadSettings(const ProgramFiles& files) {
    // Reading cannot fail: a file that cannot be read is no file, and every
    // key takes its default.
    std::string bytes;
    ReadRegularFile(files.settingsFile, bytes, kMaxSettingsFileSize);
    return ReadSettingsFrom(ProfileFile(std::move(bytes)), files);
}

void WriteSettings(const std::string& path, const Settings& settings) {
    // A per-user folder is made on first use, private as the XDG rules ask.
    if (const std::string folder(DirectoryPart(path));
        !folder.empty() && MakeFolders(folder, 0700) != 0)
        throw Error(UnableToWriteText(path));
    std::string bytes;
    // A file that exists but cannot be read is not replaced: its other
    // sections would be lost.
    if (const int error = ReadRegularFile(path, bytes, kMaxSettingsFileSize);
        error != 0 && error != kFileNotFoundError)
        throw Error(UnableToWriteText(path));
    ProfileFile file(std::move(bytes));
    WriteSettingsTo(file, settings);
    if (ReplaceFileBytes(path, file.bytes()) != 0)
        throw Error(UnableToWriteText(path));
}

} // namespace zembrot
