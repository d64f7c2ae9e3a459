#pragma once

#include "PathStyle.h"
#include "ProfileFile.h"
#include "SettingsTarget.h"

#include <string>

namespace zembrot {

// The keys of the settings file read from and written to a file already in
// memory; ReadSettings and WriteSettings add the file's loading and saving.
void ReadSettingsFrom(const ProfileFile& file, const std::string& programDirectory,
                      SettingsTarget& target, PathStyle style = kNativePathStyle);
void WriteSettingsTo(ProfileFile& file, const SettingsTarget& target,
                     PathStyle style = kNativePathStyle);

} // namespace zembrot
