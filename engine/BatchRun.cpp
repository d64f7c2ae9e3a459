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

    // The two mode tests differ on purpose: at most 0 writes the run file, and
    // only exactly 0 or 2 launches (5 asks and does not launch, -1 neither).
    if (state.mode <= 0) {
        // The run file's folder may be a per-user one not yet made; when it
        // cannot be made, the write says so as for any missing folder.
        if (!state.programDirectory.empty())
            MakeFolders(state.programDirectory, 0700);
        state.batchFilePath = state.programDirectory + std::string(kRunFileName);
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
    if (state.mode == 0 || state.mode == 2) {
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
