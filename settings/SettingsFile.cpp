#include "SettingsFile.h"

#include "Error.h"
#include "FileBytes.h"
#include "FileFields.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace zembrot {
namespace {

constexpr std::string_view kDefault = "Default";
constexpr std::string_view kOptions = "Options";
constexpr std::string_view kFiles = "Files";

int ReadInteger(const ProfileFile& file, std::string_view section, std::string_view key,
                int defaultValue) {
    const auto text = file.value(section, key);
    if (!text)
        return defaultValue;
    return ParseSettingsInteger(*text).value_or(defaultValue);
}

void ReadDirectory(const ProfileFile& file, std::string_view key, DialogId dialog,
                   const std::string& programDirectory, SettingsTarget& target, PathStyle style) {
    target.setDialogInitialDirectory(
        dialog, InitialDirectory(file.getString(kFiles, key, programDirectory), style));
}

void WriteDirectory(ProfileFile& file, std::string_view key, DialogId dialog,
                    const SettingsTarget& target, PathStyle style) {
    file.set(kFiles, key, DirectoryPart(target.dialogFileName(dialog), style));
}

} // namespace

std::string SettingsFilePath(const std::string& programDirectory) {
    return programDirectory + "ZEMBROT.INI";
}

void ReadSettingsFrom(const ProfileFile& file, const std::string& programDirectory,
                      SettingsTarget& target, PathStyle style) {
    // Each coordinate is applied before the next is read, so that a missing
    // key leaves the window where it is.
    target.setWindowTop(ReadInteger(file, kDefault, "Top", target.windowTop()));
    target.setWindowLeft(ReadInteger(file, kDefault, "Left", target.windowLeft()));
    target.setWindowWidth(ReadInteger(file, kDefault, "Width", target.windowWidth()));
    target.setWindowHeight(ReadInteger(file, kDefault, "Height", target.windowHeight()));

    target.setBatchFilePath(file.getString(kOptions, "Script", programDirectory + "RUN_BAT.BAT"));
    // A value beyond 16 bits wraps as a 16-bit store does.
    target.setBatchMode(static_cast<BatchMode>(ReadInteger(file, kOptions, "Mode", 0)));

    ReadDirectory(file, "Output", DialogId::SaveScript, programDirectory, target, style);
    ReadDirectory(file, "Input", DialogId::OpenScript, programDirectory, target, style);
    ReadDirectory(file, "BatchDir", DialogId::SaveBatch, programDirectory, target, style);
    ReadDirectory(file, "FilesDir", DialogId::OpenFiles, programDirectory, target, style);
}

void WriteSettingsTo(ProfileFile& file, const SettingsTarget& target, PathStyle style) {
    file.set(kDefault, "Top", std::to_string(target.windowTop()));
    file.set(kDefault, "Left", std::to_string(target.windowLeft()));
    file.set(kDefault, "Width", std::to_string(target.windowWidth()));
    file.set(kDefault, "Height", std::to_string(target.windowHeight()));

    file.set(kOptions, "Script", target.batchFilePath());
    file.set(kOptions, "Mode", std::to_string(target.batchMode()));

    WriteDirectory(file, "Input", DialogId::OpenScript, target, style);
    WriteDirectory(file, "Output", DialogId::SaveScript, target, style);
    WriteDirectory(file, "BatchDir", DialogId::SaveBatch, target, style);
    WriteDirectory(file, "FilesDir", DialogId::OpenFiles, target, style);
}

void ReadSettings(const std::string& programDirectory, SettingsTarget& target, PathStyle style) {
    // Reading cannot fail: a file that cannot be read is no file, and every
    // key takes its default.
    std::string bytes;
    ReadFileBytes(SettingsFilePath(programDirectory), bytes);
    ReadSettingsFrom(ProfileFile(std::move(bytes)), programDirectory, target, style);
}

void WriteSettings(const std::string& programDirectory, const SettingsTarget& target,
                   PathStyle style) {
    const std::string path = SettingsFilePath(programDirectory);
    std::string bytes;
    // A file that exists but cannot be read is not replaced: its other
    // sections would be lost.
    if (const int error = ReadFileBytes(path, bytes); error != 0 && error != ENOENT)
        throw Error("Unable to write to " + path);
    ProfileFile file(std::move(bytes));
    WriteSettingsTo(file, target, style);
    if (ReplaceFileBytes(path, file.bytes()) != 0)
        throw Error("Unable to write to " + path);
}

} // namespace zembrot
