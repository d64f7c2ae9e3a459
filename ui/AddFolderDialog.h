// SPDX-License-Identifier: MIT
#pragma once

#include "ui/Dialogs.h"

#include <QDialog>

class QLineEdit;

// "Add Folder": the folder whose files are added (typed, or chosen with
// "Browse…" in a folder dialog) and the pattern their names must match.
class AddFolderDialog final : public QDialog {
    Q_OBJECT
public:
    // With nativeFolderDialog false, Browse opens Qt's own folder dialog.
    AddFolderDialog(QWidget* parent, const FolderToAdd& start, bool nativeFolderDialog);

    FolderToAdd chosen() const;

private:
    void browse();

    QLineEdit* m_folder;
    QLineEdit* m_pattern;
    bool m_native;
};
