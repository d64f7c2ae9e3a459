// SPDX-License-Identifier: MIT
#pragma once

#include "core/BatchMode.h"
#include "core/FileFields.h"
#include "core/NameList.h"
#include "engine/TokenPasses.h"
#include "settings/ProgramFiles.h"
#include "ui/Dialogs.h"
#include "ui/FileDialogSetup.h"
#include "ui/ScriptFile.h"
#include "ui/WindowGeometry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FileListModel;
class QDialog;
class QFrame;
class QTimer;
class QToolButton;
class QMenu;
class QAction;
class QPoint;
class PreviewClashCheck;
class RunPane;

namespace zembrot {
class Launcher;
struct RunOutcome;
} // namespace zembrot

namespace Ui {
class TForm1;
}

// The main window: four views (main, file list, script editor, batch run),
// each a toolbar over one client panel, and the handlers behind their
// buttons. The settings file is read and written in ReadINIFile and
// WriteINIFile alone.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    // The settings file, the run file's folder and the dialogs' first folder
    // as files gives them. Creating the window runs FormCreate.
    TForm1(Dialogs& dialogs, zembrot::Launcher& launcher, const zembrot::ProgramFiles& files,
           QWidget* parent = nullptr);
    // Everything in programDirectory, which ends in its separator.
    TForm1(Dialogs& dialogs, zembrot::Launcher& launcher, const QString& programDirectory,
           QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The box "About this Program" shows modally; none means the button does nothing.
    void setAboutBox(QDialog* aboutBox) { m_aboutBox = aboutBox; }

    // The script as the editor holds it, lines separated by CR LF.
    QString ScriptText() const;
    // The script's bytes as a run reads them: in the encoding it was read in.
    std::string scriptBytes() const;
    zembrot::BatchMode batchMode() const { return m_mode; }
    // The batch file the last run wrote, or the one the settings named.
    const std::string& batchFilePath() const { return m_batchFilePath; }
    // How the script is expanded: "Quote Names" and "More Tokens".
    const zembrot::ExpansionOptions& expansion() const { return m_expansion; }
    // The folder the dialog opens in, as the settings gave it.
    QString dialogInitialDirectory(zembrot::DialogId dialog) const;
    // The files to process, as ListBox1 shows them.
    const FileListModel& fileList() const { return *m_fileList; }
    // The "Batch Run" view, where the modes that run a batch run it.
    RunPane& runPane() const { return *m_runPane; }

    // The designed handlers; each runs under the error guard when the window
    // calls it, and may be called directly.
    void FormCreate();
    void FormClose();
    void ReadINIFile();
    void WriteINIFile();
    void SpeedButton7Click();
    void SpeedButton1Click();
    void SpeedButton9Click();
    void SpeedButton13Click();
    void SpeedButton12Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton8Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    // The batch run view's "Return to main menu", and the main view's "Show
    // the batch run".
    void SpeedButton22Click();
    void SpeedButton24Click();
    // The list's popup menu: each changes the whole list as one undoable step.
    void SortbyName1Click();
    void RemoveDuplicates1Click();
    void ReverseOrder1Click();
    // Adds the files below a folder, whose names match a pattern, chosen in
    // a dialog; the folder is walked off the window's thread.
    void AddFolder1Click();
    // Delete and Insert in the list; true when the key was taken.
    bool ListBox1KeyDown(int key);
    // Appends the names, as bytes in the order given and unchanged, and shows
    // the new count once.
    void WMDropFiles(zembrot::NameList names);
    // The token buttons: the sender's "tag" k inserts "$k+1" in place of the selection.
    void SpeedButton16Click(QObject* sender);
    void SpeedButton15Click();
    void SpeedButton14Click();
    // "Preview Batch": shows or hides the batch below the editor.
    void SpeedButton21Click();
    // "Quote Names": each name escaped for its place in the script, or not.
    void SpeedButton25Click();
    // "More Tokens" in the editor's menu: "$6", "$7" and "$8", or not.
    void MoreTokensClick();
    // Loads a script file into the editor, as "Open Batch Script" does once a
    // file is chosen; fileName is its bytes. Throws zembrot::Error.
    void OpenScript(const std::string& fileName);
    // "Batch Script Name" as the return from the editor leaves it: a script
    // given on the command line is seen in the main view without a visit there.
    void showScriptPresence();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FileDialogState {
        QString initialDirectory;
        QString lastFileName; // the full name last confirmed, empty when none
    };

    void setBatchMode(zembrot::BatchMode mode);
    // The "Save Batch Script" dialog of the modes that ask: the chosen file's
    // name as bytes, or nothing on a cancel.
    std::optional<std::string> askBatchFile();
    // The designed save of the script; false when its dialog was cancelled.
    bool saveScript();
    // The save of Ctrl+S: to the script's own file, else the designed save.
    bool saveScriptToItsFile();
    void setScriptFile(const std::string& fileName);
    // Whether the editor's script may be closed or replaced; asks when it
    // holds changes never saved.
    bool scriptMayBeReplaced();
    // Whether the window may close, or run another batch, while one runs in
    // it; asks, and stops it when told to. RunAgain may also show it instead.
    bool runningBatchMayStop(RunningBatchQuestion question);
    void connectRunPane();
    // Where a batch that the mode runs runs: the window's pane, unless the
    // choice is a terminal and one is found.
    bool runsInWindow() const;
    void startInRunPane(const zembrot::RunOutcome& outcome,
                        std::shared_ptr<const zembrot::NameList> names);
    void showView(QFrame* toolbar, QFrame* client, QWidget* focus);
    void fitView(bool grow);
    void arrangePanels();
    void checkFrameLater();
    void applyDesignedFonts();
    void setUsableSizes();
    void connectHandlers();
    void connectKeys();
    // Ctrl+S in the editor.
    void CtrlSKey();
    std::array<QToolButton*, zembrot::kFieldCount> tokenButtons() const;
    void connectTokenKey(QToolButton* button);
    // The token buttons in use, then "Preview Batch" and "Quote Names", left to right.
    void placeScriptButtons();
    void setExpansion(const zembrot::ExpansionOptions& expansion);
    void buildEditorMenu();
    void showEditorMenu(const QPoint& pos);
    void connectPreview();
    // Something the preview shows changed: it follows within 100 ms, update included.
    void previewMayHaveChanged();
    void updatePreview();
    // The warning line under the preview: what the checks found.
    void showPreviewWarnings();
    void showPreviewWarning(const QString& warning);
    void fitPreviewWarning();
    void buildPopupMenu();
    void showPopupMenu(const QPoint& globalPos);
    void buildListPopupMenu();
    void connectRemoveButton();
    void reorderList(const zembrot::Rows& order);
    // Runs the dialog with its kept state; the last name confirmed is kept.
    QStringList runDialog(const zembrot::FileDialogSetup& dialog);
    FileDialogState& dialogState(zembrot::DialogId dialog);
    const FileDialogState& dialogState(zembrot::DialogId dialog) const;
    template <typename Handler> void guarded(Handler&& handler);

    std::unique_ptr<Ui::TForm1> m_ui;
    zembrot::ProgramFiles m_files;
    Dialogs& m_dialogs;
    zembrot::Launcher& m_launcher;
    zembrot::BatchMode m_mode = zembrot::kExecuteMode;
    zembrot::ExpansionOptions m_expansion;
    std::string m_batchFilePath; // BatchFilePath: the file the last run wrote
    WindowGeometry m_geometry;
    QFrame* m_viewToolbar = nullptr; // the view shown: its toolbar and client panel
    QFrame* m_viewClient = nullptr;
    std::array<FileDialogState, 4> m_fileDialogs;
    ScriptEncoding m_scriptEncoding = ScriptEncoding::Utf8;
    bool m_scriptByteOrderMark = false;  // its file began with one, which a save keeps
    std::string m_scriptFile;            // the file the script was last opened from or saved to
    FileListModel* m_fileList = nullptr; // owned by ListBox1
    RunPane* m_runPane = nullptr;        // owned by the window
    QToolButton* m_showRun = nullptr;    // SpeedButton24, in the main toolbar
    // The list must not change while a run reads it: drops are refused until it ends.
    bool m_runLasts = false;
    QMenu* m_popupMenu = nullptr;
    FolderToAdd m_folderToAdd;        // what Add Folder added last, its start the next time
    QMenu* m_listPopupMenu = nullptr; // the file list view's own
    // Started by the first change not yet shown and not restarted by later
    // ones, so that steady typing still updates the preview ten times a second.
    QTimer* m_previewTimer = nullptr;
    // The splitter's share while the preview is hidden; none before it is first shown.
    QList<int> m_previewSizes;
    QAction* m_moreTokens = nullptr; // the editor menu's check item
    // The clash check of the preview shown, on a thread of its own; any
    // change to the list waits for it to stop first.
    std::unique_ptr<PreviewClashCheck> m_clashCheck;
    unsigned m_previewGeneration = 0;
    // The shown preview's warnings, and the clash check's once it is done.
    std::vector<std::string> m_previewWarnings;
    std::string m_clashWarning;
    QDialog* m_aboutBox = nullptr;
    bool m_dragHasNames = false; // the drag in progress carries local names
};
