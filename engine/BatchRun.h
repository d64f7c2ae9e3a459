// SPDX-License-Identifier: MIT
#pragma once

#include "core/BatchMode.h"
#include "core/PathStyle.h"
#include "engine/NameSource.h"
#include "engine/TokenPasses.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

class Launcher;
class RunCheck;

// What one press of "Run Process" needs. Strings are bytes: file names as the
// file system spells them, the script in its own encoding.
struct RunRequest {
    // The listed names, in order, counted (NameSource::count) into fileCount.
    std::size_t fileCount = 0;
    const NameSource* names = nullptr;
    std::string_view script; // lines separated by CR LF
    BatchMode mode = kExecuteMode;
    PathStyle style = kNativePathStyle;
    ExpansionOptions expansion;
    // The batch goes to standard output; the file asked for only names it.
    bool toStandardOutput = false;
    // What the preview would warn of, found on the way by the threads that write.
    RunCheck* check = nullptr;
    // The file of the modes that write the run file (RUN_BAT.BAT in the
    // program's folder); that folder is made when it is missing.
    std::string runFile;
    // Asked in the other modes for the batch file: its full name, or nothing
    // when the user cancels.
    std::function<std::optional<std::string>()> askBatchFile;
    // Starts the batch in the modes that run it; none leaves that to the caller.
    Launcher* launcher = nullptr;
    // Also tell where each file's block ends in the written batch, for a
    // caller that runs it itself and follows it file by file.
    bool countBlocks = false;
};

// What a run did, for the window or the command line to show.
struct RunOutcome {
    enum class Result {
        Refused,      // nothing was done; text is the refusal
        Cancelled,    // the batch file was not chosen: nothing was done
        Written,      // batchFile was written, and not started
        Launched,     // batchFile was written and started
        LaunchFailed, // batchFile was written; text says that it could not start
    };
    Result result = Result::Refused;
    std::string text;
    std::string batchFile;
    // With countBlocks, once written: the offset just past each file's lines
    // in the batch, one per file (see FileBlockEnds).
    std::vector<std::uint64_t> blockEnds;

    // Whether the batch was written: the list's names are done with.
    bool wrote() const {
        return result == Result::Written || result == Result::Launched ||
               result == Result::LaunchFailed;
    }
};

// Why "Run Process" would refuse to run over fileCount files with this
// script ("No Files have been selected to process" is said first), or empty
// when it would run.
std::string_view RunRefusal(std::size_t fileCount, std::string_view script);

// What "Run Process" does: refuses without files or script, fixes the batch
// file by the mode, writes one expansion of the script per listed file, and
// starts it in the modes that run it. batchFilePath is the program's batch
// path, kept from run to run: it is set to the file fixed for this run before
// that file is written, so that it names it also after a failed write. Throws
// Error on a failure to write the batch: nothing is started then.
RunOutcome RunBatch(const RunRequest& request, std::string& batchFilePath);

} // namespace zembrot
