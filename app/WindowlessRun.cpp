// SPDX-License-Identifier: MIT
#include "app/WindowlessRun.h"

#include "app/BatchCodePageText.h"
#include "app/CommandLine.h"
#include "app/CommandLineNames.h"
#include "app/ForegroundJobs.h"
#include "core/Error.h"
#include "engine/BatchRun.h"
#include "engine/ClashCheck.h"
#include "engine/NameCheck.h"
#include "engine/RunCheck.h"
#include "engine/ScriptFile.h"
#include "engine/ScriptTemplate.h"
#include "platform/Parallel.h"
#include "platform/SystemLauncher.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The script's bytes as the window hands them to the run after "Open Batch
// Script" has loaded the same file.
zembrot::ScriptBytes Script(const CommandLine& line) {
    if (!line.scriptFile)
        return {};
    return zembrot::ReadScriptFile(*line.scriptFile);
}

// What the window's preview would warn of, on standard error: the names that
// would not reach their command as one word, what the script leaves open,
// and every clash of names (as many as the check holds). The run's threads
// made the check on the way.
void PrintCheck(const zembrot::RunRequest& request, zembrot::RunCheck& check) {
    const zembrot::NameTotals totals = check.totals();
    for (const std::string& summary :
         {zembrot::ProblemSummary(totals), zembrot::OpenSummary(totals)}) {
        if (!summary.empty())
            PrintCommandLineWarning(summary);
    }
    const zembrot::ScriptTemplate script(request.script, request.style, request.expansion);
    const std::optional<zembrot::ClashReport> clashes =
        check.clashes(script, request.fileCount, *request.names);
    for (const zembrot::Clash& clash : clashes->clashes)
        PrintCommandLineWarning(zembrot::ClashText(clash));
    if (const std::string more = zembrot::MoreClashesText(*clashes); !more.empty())
        PrintCommandLineWarning(more);
}

} // namespace

int RunWithoutWindow(const CommandLine& line) {
    try {
        const zembrot::ScriptBytes script = Script(line);
        CommandLineNames names(line);
        const std::size_t count = names.count(zembrot::WorkerThreads());
        BatchCodePageText text(script, names, count);
        // What Run Process does in the Save mode, with --output as the answer
        // of the batch-file dialog; nothing is started from the run.
        zembrot::RunRequest request;
        request.fileCount = count;
        request.names = &text.names();
        request.script = text.script();
        request.mode = zembrot::kSaveMode;
        request.expansion = {!line.rawNames, line.moreTokens};
        request.toStandardOutput = line.outputFile == "-";
        request.askBatchFile = [&line] { return line.outputFile; };
        request.countBlocks = line.jobs > 0;
        zembrot::RunCheck check;
        request.check = &check;
        std::string batchFilePath;
        zembrot::RunOutcome outcome = zembrot::RunBatch(request, batchFilePath);
        if (outcome.result == zembrot::RunOutcome::Result::Refused) {
            PrintCommandLineError(outcome.text);
            return OwnFailureStatus(line);
        }
        // The warnings come before the batch runs, whose output follows.
        PrintCheck(request, check);
        if (line.jobs > 0)
            return RunJobsInForeground(outcome.batchFile, std::move(outcome.blockEnds),
                                       static_cast<std::size_t>(line.jobs), names);
        if (line.execute)
            return zembrot::SystemLauncher().runInForeground(outcome.batchFile);
        return 0;
    } catch (const zembrot::Error& error) {
        PrintCommandLineError(error);
        return OwnFailureStatus(line);
    } catch (const std::exception& error) {
        PrintCommandLineError(error.what());
        return OwnFailureStatus(line);
    }
}
