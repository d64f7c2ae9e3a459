#pragma once

#include "engine/BatchHost.h"
#include "engine/PathStyle.h"

#include <string_view>

namespace zembrot {

inline constexpr std::string_view kRunFileName = "RUN_BAT.BAT";

// What "Run Process" does: refuses without files or script, fixes the batch
// file by the mode, writes one expansion of the script per listed file, launches
// it in modes 0 and 2 and empties the list. Throws Error on a failure to write
// (list kept, nothing launched) or to launch (after the list was emptied).
void RunBatch(BatchHost& host, BatchState& state, PathStyle style = kNativePathStyle);

} // namespace zembrot
