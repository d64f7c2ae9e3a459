#pragma once

#include "BatchHost.h"
#include "FileDialogSpec.h"

#include <string>

namespace zembrot {

// What the settings file is read into and written from: the main window
// implements it, the tests fake it. Geometry is the window's frame: its outer
// position and size, so that a start, close and start again does not drift.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;

    virtual int windowTop() const = 0;
    virtual int windowLeft() const = 0;
    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;
    // Each is applied to the window at once, as it is read.
    virtual void setWindowTop(int top) = 0;
    virtual void setWindowLeft(int left) = 0;
    virtual void setWindowWidth(int width) = 0;
    virtual void setWindowHeight(int height) = 0;

    virtual std::string batchFilePath() const = 0;
    virtual void setBatchFilePath(const std::string& path) = 0;

    virtual BatchMode batchMode() const = 0;
    // Also shows the mode's text in the status panel.
    virtual void setBatchMode(BatchMode mode) = 0;

    // The full name last confirmed in the dialog since the program started; empty when none.
    virtual std::string dialogFileName(DialogId dialog) const = 0;
    // The folder the dialog opens in; empty means the current working directory.
    virtual void setDialogInitialDirectory(DialogId dialog, const std::string& directory) = 0;
};

} // namespace zembrot
