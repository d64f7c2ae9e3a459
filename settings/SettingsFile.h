#pragma once

#include "PathStyle.h"
#include "SettingsTarget.h"

#include <string>

namespace zembrot {

// The settings file's full name: the program's directory + "ZEMBROT.INI".
std::string SettingsFilePath(const std::string& programDirectory);

// Reads every key into the target, in their fixed order; cannot fail.
void ReadSettings(const std::string& programDirectory, SettingsTarget& target,
                  PathStyle style = kNativePathStyle);

// Writes every key from the target, replacing the file atomically. Throws Error
// "Unable to write to <full path>" when the file cannot be written; the old
// file then stays whole.
void WriteSettings(const std::string& programDirectory, const SettingsTarget& target,
                   PathStyle style = kNativePathStyle);

} // namespace zembrot
