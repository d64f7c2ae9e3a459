#pragma once

#include <string>
#include <string_view>

namespace zembrot {

// Replaces the file's contents so that a failure leaves the old file whole: a
// temporary file beside it is written, flushed to disk and renamed over it. A
// symbolic link is followed and its target replaced; an existing file keeps
// its permission bits, and one that is not writable is refused. When the
// folder refuses the temporary file but the file itself is writable, the file
// is written in place. Returns 0 or the errno of the failure; no temporary file
// is left behind.
int ReplaceFileBytes(const std::string& path, std::string_view bytes);

} // namespace zembrot
