#include "app/WindowlessRun.h"

#include "app/CommandLine.h"
#include "app/CommandLineNames.h"
#include "core/Error.h"
#include "engine/BatchRun.h"
#include "platform/Parallel.h"
#include "platform/SystemLauncher.h"
#include "ui/ScriptFile.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The script's bytes as the window hands them to the run after "Open Batch
// Script" has loaded the same file.
std::string ScriptBytes(const CommandLine& line) {
    if (!line.scriptFile)
        return {};
    const LoadedScript script = LoadScriptFile(*line.scriptFile);
    return EncodeScript(WithCrLfLineBreaks(script.text), script.encoding).toStdString();
}

} // namespace

int RunWithoutWindow(const CommandLine& line) {
    try {
        const std::string script = ScriptBytes(line);
        CommandLineNames names(line);
        // What Run Process does in the Save mode, with --output as the answer
        // of the batch-file dialog; nothing is started from the run.
        zembrot::RunRequest request;
        request.fileCount = names.count(zembrot::WorkerThreads());
        request.names = &names;
        request.script = script;
        request.mode = zembrot::kSaveMode;
        request.askBatchFile = [&line] { return line.outputFile; };
        std::string batchFilePath;
        const zembrot::RunOutcome outcome = zembrot::RunBatch(request, batchFilePath);
        if (outcome.result == zembrot::RunOutcome::Result::Refused) {
            PrintCommandLineError(outcome.text);
            return 1;
        }
        if (line.execute)
            return zembrot::SystemLauncher().runInForeground(outcome.batchFile);
        return 0;
    } catch (const zembrot::Error& error) {
        PrintCommandLineError(error);
        return 1;
    } catch (const std::exception& error) {
        PrintCommandLineError(error.what());
        return 1;
    }
}
