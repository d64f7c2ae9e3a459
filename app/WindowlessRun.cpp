#include "app/WindowlessRun.h"

#include "app/CommandLine.h"
#include "core/Error.h"
#include "engine/BatchHost.h"
#include "engine/BatchRun.h"
#include "platform/SystemLauncher.h"
#include "ui/ScriptFile.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The run's host on the command line: the names given, the script loaded,
// and --output as the answer of the batch-file dialog. A refusal is kept to
// be printed once the run has returned.
class CommandLineHost final : public zembrot::BatchHost {
public:
    CommandLineHost(const FileNames& names, std::string script, std::string output)
        : m_names(names)
        , m_script(std::move(script))
        , m_output(std::move(output)) {}

    const std::optional<std::string>& refusal() const { return m_refusal; }

private:
    std::size_t fileCount() const override { return m_names.size(); }
    std::string_view fileName(std::size_t index) const override { return m_names[index]; }
    void clearFiles() override {}
    std::string scriptBytes() const override { return m_script; }
    void setFileCountText(std::string_view) override {}
    void beep() override {}
    void showError(std::string_view message) override { m_refusal = std::string(message); }
    std::optional<std::string> executeDialog(const zembrot::FileDialogSetup&) override {
        return m_output;
    }
    // The Save mode launches nothing; --execute runs the batch afterwards.
    void launch(const std::string&) override {}

    const FileNames& m_names;
    std::string m_script;
    std::string m_output;
    std::optional<std::string> m_refusal;
};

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
        const FileNames names = CommandLineFileNames(line);
        CommandLineHost host(names, script, line.outputFile.value_or(std::string()));
        zembrot::BatchState state;
        state.mode = zembrot::kSaveMode;
        zembrot::RunBatch(host, state);
        if (host.refusal()) {
            PrintCommandLineError(*host.refusal());
            return 1;
        }
        if (line.execute)
            return zembrot::SystemLauncher().runInForeground(state.batchFilePath);
        return 0;
    } catch (const std::exception& error) {
        PrintCommandLineError(error.what());
        return 1;
    }
}
