// SPDX-License-Identifier: MIT
#pragma once

#include "ui/Dialogs.h"

#include <string_view>

// The real dialogs: QFileDialog with the dialog's title, filter, default suffix and
// options; QApplication::beep(); QMessageBox. A name the options refuse (a
// missing folder, a read-only file: no write permission for anyone, which holds
// for root too) is explained in a warning box and the dialog asked again. With
// nativeFileDialogs false the file dialogs are Qt's own widgets, which tests can
// answer.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(bool nativeFileDialogs = true)
        : m_native(nativeFileDialogs) {}

    QStringList runFileDialog(QWidget* parent, const zembrot::FileDialogSetup& setup,
                              const QString& initialDirectory,
                              const QString& lastFileName) override;
    void beep() override;
    void showError(QWidget* parent, const QString& message) override;
    // A question box: Save (the default), Discard, and Cancel (also Esc).
    SaveChangesAnswer askToSaveChanges(QWidget* parent) override;
    // "A batch is still running. Stop it and exit?" (Stop and Exit, Cancel), or
    // "... Stop it and run the new one?" (Stop and Run, Show Batch Run, Cancel);
    // Cancel is the default and Esc.
    RunningBatchAnswer askAboutRunningBatch(QWidget* parent,
                                            RunningBatchQuestion question) override;
    std::optional<FolderToAdd> askFolderToAdd(QWidget* parent, const FolderToAdd& start) override;
    void showWarning(QWidget* parent, const QString& title, const QString& message) override;

    // "Desc|*.x|Desc2|*.y" as Qt writes it: "Desc (*.x);;Desc2 (*.y)", with the
    // all-files pattern "*.*" as "*" on POSIX.
    static QString qtFilter(std::string_view filter);

private:
    bool m_native;
};
