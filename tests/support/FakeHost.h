#pragma once

#include "engine/BatchHost.h"
#include "platform/Launcher.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A window stand-in that records what a run asks of it, in order.
class FakeHost final : public zembrot::BatchHost {
public:
    std::vector<std::string> files;
    std::string script;
    std::string countText = "unchanged";
    std::optional<std::string> dialogAnswer; // nothing: the dialog is cancelled
    zembrot::Launcher* launcher = nullptr;   // nothing: a launch only gets recorded
    std::vector<std::string> events;
    const zembrot::FileDialogSetup* dialogSetup = nullptr;
    // Called with the index of every name the run asks for, maybe from
    // several threads at once; it may throw to stand for a failing list.
    std::function<void(std::size_t)> onName;

    std::size_t fileCount() const override { return files.size(); }
    std::string_view fileName(std::size_t index) const override {
        if (onName)
            onName(index);
        return files.at(index);
    }
    void clearFiles() override {
        files.clear();
        events.push_back("clear");
    }
    std::string scriptBytes() const override { return script; }
    void setFileCountText(std::string_view text) override {
        countText = text;
        events.push_back("count " + countText);
    }
    void beep() override { events.push_back("beep"); }
    void showError(std::string_view message) override {
        events.push_back("error " + std::string(message));
    }
    std::optional<std::string> executeDialog(const zembrot::FileDialogSetup& setup) override {
        dialogSetup = &setup;
        events.push_back("dialog");
        return dialogAnswer;
    }
    void launch(const std::string& batchFile) override {
        events.push_back("launch " + batchFile);
        if (launcher)
            launcher->launch(batchFile);
    }
};
