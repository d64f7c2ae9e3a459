// SPDX-License-Identifier: MIT
#pragma once

#include "ui/FileDialogSetup.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The answers to "Save changes to the batch script?".
enum class SaveChangesAnswer { Save, Discard, Cancel };

// What would end a batch still running in the window, and what the user
// wants done about it: stop it and go on, look at it (only before a new
// run), or neither.
enum class RunningBatchQuestion { Exit, RunAgain };
enum class RunningBatchAnswer { Stop, Show, Cancel };

// What "Add Folder" adds: the files below a folder whose names match a
// pattern such as "*.png *.jpg" (an empty one matches every name).
struct FolderToAdd {
    QString folder;
    QString pattern;
};

// The dialogs and the warning sound the window uses. The window keeps each file
// dialog's state (initial directory, last confirmed name) and passes it in; the
// program uses QtDialogs, tests pass a fake.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows a file dialog. It opens in lastFileName's folder when there is one,
    // else in initialDirectory, else in the current working directory. The
    // confirmed full names in native separators, in the dialog's order: one,
    // or several when the setup allows a multiple selection; none on a cancel.
    virtual QStringList runFileDialog(QWidget* parent, const zembrot::FileDialogSetup& setup,
                                      const QString& initialDirectory,
                                      const QString& lastFileName) = 0;

    // The warning sound before one of the program's own refusals.
    virtual void beep() = 0;

    // The refusal box: title "Error", the critical icon, one button "&OK".
    virtual void showError(QWidget* parent, const QString& message) = 0;

    // Asked before a script that was changed and never saved would be lost.
    virtual SaveChangesAnswer askToSaveChanges(QWidget* parent) = 0;

    // Asked before closing the window, or running another batch, would stop
    // the batch that runs in the window.
    virtual RunningBatchAnswer askAboutRunningBatch(QWidget* parent,
                                                    RunningBatchQuestion question) = 0;

    // The folder and the name pattern of "Add Folder", starting from the ones
    // given; none on a cancel.
    virtual std::optional<FolderToAdd> askFolderToAdd(QWidget* parent,
                                                      const FolderToAdd& start) = 0;

    // A box that tells what a step of the user's left undone (files skipped),
    // with the warning icon and one button.
    virtual void showWarning(QWidget* parent, const QString& title, const QString& message) = 0;
};
