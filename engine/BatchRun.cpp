#include "engine/BatchRun.h"

#include "core/DesignedTexts.h"
#include "engine/BatchWriter.h"
#include "platform/Folders.h"

#include <exception>
#include <string>

namespace zembrot {

std::string_view RunRefusal(std::size_t fileCount, std::string_view script) {
    if (fileCount == 0)
        return kNoFilesText;
    // Only an empty script has no lines.
    if (script.empty())
        return kNoScriptText;
    return {};
}

void RunBatch(BatchHost& host, BatchState& state, PathStyle style) {
    const std::size_t count = host.fileCount();
    // The list is tested before the script is asked for.
    const std::string script = count == 0 ? std::string() : host.scriptBytes();
    if (const std::string_view refusal = RunRefusal(count, script); !refusal.empty()) {
        host.beep();
        host.showError(refusal);
        return;
    }

    if (WritesRunFile(state.mode)) {
        // The run file's folder may be a per-user one not yet made; when it
        // cannot be made, the write says so as for any missing folder.
        if (!state.programDirectory.empty())
            MakeFolders(state.programDirectory, 0700);
        state.batchFilePath = RunFileIn(state.programDirectory);
    } else {
        std::optional<std::string> chosen = host.executeDialog(kSaveBatchDialog);
        if (!chosen)
            return; // a cancel must not overwrite the file of the run before
        state.batchFilePath = std::move(*chosen);
    }

    WriteBatchFile(
        state.batchFilePath, script, count, [&host](std::size_t i) { return host.fileName(i); },
        style);

    // A launch that fails is reported once the run has finished as it would
    // have: the batch file stays written and the list is emptied.
    std::exception_ptr launchFailure;
    if (Launches(state.mode)) {
        try {
            host.launch(state.batchFilePath);
        } catch (...) {
            launchFailure = std::current_exception();
        }
    }
    host.clearFiles();
    host.setFileCountText("0");
    if (launchFailure)
        std::rethrow_exception(launchFailure);
}

} // namespace zembrot
