#pragma once

#include "core/PathStyle.h"
#include "engine/NameAt.h"
#include "platform/FileReplacement.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrot {

// How a batch file is written. The defaults serve every run; the tests choose
// their own to reach each way through.
struct BatchWriteOptions {
    // The threads that expand names: 0 for as many as the machine has, at most
    // 8. A run small enough for one chunk always takes one.
    unsigned threads = 0;
    // The bytes one thread makes before the writer takes them.
    std::size_t chunkSize = std::size_t{1} << 20;
    // The file's system calls, which tests replace with failing ones.
    FileReplacement::Calls calls{};
};

// Writes the batch file at path: the script's expansion for names 0 ..
// count - 1, one after another. The names are expanded in blocks on several
// threads, and one writer writes the blocks in order. The batch goes into a
// new file that takes the old one's place only when complete, so a failed or
// killed run leaves the old batch whole and nothing beside it, and a batch
// still running keeps its own file. Where the folder takes no new file, the
// batch is written in place once its whole size is reserved, so that a full
// disk leaves the old batch whole too. A character device (/dev/null) is
// written as it is, other special files are refused. A new file is executable
// (0777 less the umask); an old one keeps its mode. Throws Error with the
// input/output text on a failure to create, write or close the file, or what
// nameAt throws; every thread of the run has ended by then, and the new file
// is gone.
void WriteBatchFile(const std::string& path, std::string_view script, std::size_t count,
                    const NameAt& nameAt, PathStyle style, const BatchWriteOptions& options = {});

} // namespace zembrot
