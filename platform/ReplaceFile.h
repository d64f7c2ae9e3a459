#pragma once

#include <string>
#include <string_view>

namespace zembrot {

// Replaces the file's contents as a FileReplacement does, flushed to disk
// before the rename. Returns 0 or the errno of the failure; no temporary file
// is left behind.
int ReplaceFileBytes(const std::string& path, std::string_view bytes);

} // namespace zembrot
