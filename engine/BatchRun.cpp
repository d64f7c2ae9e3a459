// SPDX-License-Identifier: MIT
#include "engine/BatchRun.h"

#include "core/DesignedTexts.h"
#include "core/FileFields.h"
#include "engine/BatchWriter.h"
#include "engine/FileBlocks.h"
#include "engine/ScriptTemplate.h"
#include "platform/Folders.h"
#include "platform/Launcher.h"

#include <exception>
#include <string>
#include <utility>

namespace zembrot {

std::string_view RunRefusal(std::size_t fileCount, std::string_view script) {
    if (fileCount == 0)
        return kNoFilesText;
    // Only an empty script has no lines.
    if (script.empty())
        return kNoScriptText;
    return {};
}

RunOutcome RunBatch(const RunRequest& request, std::string& batchFilePath) {
    RunOutcome outcome;
    if (const std::string_view refusal = RunRefusal(request.fileCount, request.script);
        !refusal.empty()) {
        outcome.text = refusal;
        return outcome;
    }

    if (WritesRunFile(request.mode)) {
        // The run file's folder may be a per-user one not yet made; when it
        // cannot be made, the write says so as for any missing folder.
        if (const std::string folder(DirectoryPart(request.runFile)); !folder.empty())
            MakeFolders(folder, 0700);
        batchFilePath = request.runFile;
    } else {
        std::optional<std::string> chosen = request.askBatchFile();
        if (!chosen) {
            // A cancel must not overwrite the file of the run before.
            outcome.result = RunOutcome::Result::Cancelled;
            return outcome;
        }
        batchFilePath = std::move(*chosen);
    }

    BatchWriteOptions writing;
    writing.toStandardOutput = request.toStandardOutput;
    writing.check = request.check;
    WriteBatchFile(batchFilePath, request.script, request.fileCount, *request.names, request.style,
                   request.expansion, writing);
    outcome.batchFile = batchFilePath;
    outcome.result = RunOutcome::Result::Written;
    if (request.countBlocks)
        outcome.blockEnds = FileBlockEnds(ScriptTemplate(request.script, request.style),
                                          request.fileCount, *request.names);

    // A launch that fails is reported, not thrown: the run has still finished
    // as it would have, and the list is done with.
    if (Launches(request.mode) && request.launcher) {
        try {
            request.launcher->launch(batchFilePath);
            outcome.result = RunOutcome::Result::Launched;
        } catch (const std::exception& failure) {
            outcome.result = RunOutcome::Result::LaunchFailed;
            outcome.text = failure.what();
        }
    }
    return outcome;
}

} // namespace zembrot
