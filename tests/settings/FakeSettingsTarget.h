/*
 * Keeps window geometry, batch path, mode and dialog data in public members, so a test can preset
 * what the getters return and later inspect what the setters stored. Each setter stores its value
 * first and then appends a short name to calls, which lets a test compare the order of calls as
 * one list. File names are only read through the interface and initial directories only written,
 * so the two maps do not feed each other.
 */
#pragma once

#include "SettingsTarget.h"

#include <map>
#include <string>
#include <vector>

// Stands in for the main window: holds what the settings file reads and
// writes, and logs every setter call in order.
class FakeSettingsTarget final : public zembrot::SettingsTarget {
public:
    // The four starting numbers differ, so a value taken from the wrong field shows at once.
    int top = 10;
    int left = 20;
    int width = 222;
    int height = 129;
    std::string script;
    zembrot::BatchMode mode = 0;
    std::map<zembrot::DialogId, std::string> fileNames;
    std::map<zembrot::DialogId, std::string> initialDirectories;
    std::vector<std::string> calls;

    int windowTop() const override { return top; }
    int windowLeft() const override { return left; }
    int windowWidth() const override { return width; }
    int windowHeight() const override { return height; }
    void setWindowTop(int value) override {
        top = value;
        log("top");
    }
    void setWindowLeft(int value) override {
        left = value;
        log("left");
    }
    void setWindowWidth(int value) override {
        width = value;
        log("width");
    }
    void setWindowHeight(int value) override {
        height = value;
        log("height");
    }

    std::string batchFilePath() const override { return script; }
    void setBatchFilePath(const std::string& path) override {
        script = path;
        log("script");
    }

    zembrot::BatchMode batchMode() const override { return mode; }
    void setBatchMode(zembrot::BatchMode value) override {
        mode = value;
        log("mode");
    }

    std::string dialogFileName(zembrot::DialogId dialog) const override {
        // A dialog without an entry gives an empty string, and the lookup adds nothing to the map.
        const auto found = fileNames.find(dialog);
        return found == fileNames.end() ? std::string() : found->second;
    }
    void setDialogInitialDirectory(zembrot::DialogId dialog,
                                   const std::string& directory) override {
        // A second call for the same dialog replaces the directory, while calls keeps both
        // entries.
        initialDirectories[dialog] = directory;
        log(DialogName(dialog));
    }

    static const char* DialogName(zembrot::DialogId dialog) {
        switch (dialog) {
        case zembrot::DialogId::OpenFiles:
            return "OpenFiles";
        case zembrot::DialogId::OpenScript:
            return "OpenScript";
        case zembrot::DialogId::SaveScript:
            return "SaveScript";
        case zembrot::DialogId::SaveBatch:
            return "SaveBatch";
        }
        // Reached only by a value outside the four enumerators.
        return "?";
    }

private:
    void log(const char* what) { calls.emplace_back(what); }
};
