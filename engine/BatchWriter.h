// SPDX-License-Identifier: MIT
#pragma once

#include "core/PathStyle.h"
#include "engine/NameSource.h"
#include "engine/TokenPasses.h"
#include "platform/FileReplacement.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrot {

class RunCheck;

// How a batch file is written. The defaults serve every run; the tests choose
// their own to reach each way through.
struct BatchWriteOptions {
    // The threads that expand and write: 0 for one per usable CPU, at most 8.
    // A run too small for two blocks always takes one.
    std::size_t threads = 0;
    // The bytes one thread makes before it writes them.
    std::size_t chunkSize = std::size_t{1} << 20;
    FileReplacement::Calls calls{};
    // The batch goes to standard output, as it is, instead of the file at
    // path; path then only names it in error texts.
    bool toStandardOutput = false;
    // The check made on the way, by the threads that expand the names.
    RunCheck* check = nullptr;
};

// Writes the batch file at path: the script's expansion for each of the count
// names, one after another (names.count() has told count). The names are
// expanded in blocks on several threads, each writing its block in turn. The
// batch goes into a new file that replaces the old one only when complete (a
// failed or killed run leaves the old batch whole and nothing beside it); a
// batch whose folder takes no new file is written in place once its whole
// size is reserved; a character device (/dev/null) is written as it is, other
// special files are refused. A new file is executable (0777 less the umask);
// an old one keeps its mode. Throws Error with the input/output text on a
// failure to create, write or close the file, or what reading the names
// throws; every thread of the run has ended by then.
void WriteBatchFile(const std::string& path, std::string_view script, std::size_t count,
                    const NameSource& names, PathStyle style,
                    const ExpansionOptions& expansion = {}, const BatchWriteOptions& options = {});

} // namespace zembrot
