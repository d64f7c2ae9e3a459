#pragma once

#include "core/PathStyle.h"
#include "engine/BatchHost.h"

#include <string_view>

namespace zembrot {

// Why "Run Process" would refuse to run over fileCount files with this
// script ("No Files have been selected to process" is said first), or empty
// when it would run.
std::string_view RunRefusal(std::size_t fileCount, std::string_view script);

// What "Run Process" does: refuses without files or script, fixes the batch
// file by the mode, writes one expansion of the script per listed file, launches
// it in modes 0 and 2 and empties the list. Throws Error on a failure to write
// (list kept, nothing launched) or to launch (after the list was emptied).
void RunBatch(BatchHost& host, BatchState& state, PathStyle style = kNativePathStyle);

} // namespace zembrot
