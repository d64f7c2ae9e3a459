#pragma once

#include "core/BatchMode.h"
#include "ui/FileDialogSetup.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// What a run needs from the window around it. Strings are bytes: file names as
// the file system spells them, the script in its own encoding.
class BatchHost {
public:
    virtual ~BatchHost() = default;

    // The file list, in the order the files were added. The list does not
    // change while a run lasts; the view fileName() gives stays valid until the
    // run has ended, and fileName() may be called from several threads at once.
    virtual std::size_t fileCount() const = 0;
    virtual std::string_view fileName(std::size_t index) const = 0;
    virtual void clearFiles() = 0;

    // The script's bytes, lines separated by CR LF.
    virtual std::string scriptBytes() const = 0;

    // The caption of the file-count label.
    virtual void setFileCountText(std::string_view text) = 0;

    // The warning sound and the "Error" box of the program's own refusals.
    virtual void beep() = 0;
    virtual void showError(std::string_view message) = 0;

    // Shows the dialog; the confirmed full name, or nothing on a cancel.
    virtual std::optional<std::string> executeDialog(const FileDialogSetup& setup) = 0;

    // Starts the batch file without waiting for it; throws Error when it cannot start.
    virtual void launch(const std::string& batchFile) = 0;
};

// The run's own state, alive from start to exit of the program.
struct BatchState {
    BatchMode mode = kExecuteMode;
    std::string batchFilePath;    // the file the next run writes; set by a run
    std::string programDirectory; // ends in its separator
};

} // namespace zembrot
