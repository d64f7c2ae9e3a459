#pragma once

#include <string>
#include <string_view>

namespace zembrot {

// The run's refusals, shown in the "Error" box after the warning sound.
inline constexpr std::string_view kNoFilesText = "No Files have been selected to process";
inline constexpr std::string_view kNoScriptText = "No script exists to process";

// The text of an error creating, writing or closing the batch file at path:
// the errno mapped onto the program's input/output error texts. The path is
// only used to tell a missing folder from a missing file.
std::string IoErrorText(int errnum, const std::string& path);

} // namespace zembrot
