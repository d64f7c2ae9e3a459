// SPDX-License-Identifier: MIT
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/ListedNames.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFiles.h"
#include "ui/About.h"
#include "ui/ErrorGuard.h"
#include "ui/FileListModel.h"
#include "ui/FolderWalkRun.h"
#include "ui/PreviewView.h"
#include "ui/Zembrot1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Qt Test keeps each table cell in a QVariant, so the answer type has to be known to the meta-type
// system before addColumn, the row's stream operator and QFETCH use it. The macro must stay at
// global scope, ahead of those uses.
Q_DECLARE_METATYPE(SaveChangesAnswer)

// A handler run under the error guard.
using Handler = std::function<void()>;
// Lets the rows of guardShowsError_data hold code to run. The rows wrap each lambda in
// Handler(...) because the stream operator takes its type from the argument: a bare lambda would
// not have the column's type and would not compile.
Q_DECLARE_METATYPE(Handler)

namespace {

// The order here is the order in which visiblePanels reports, so expected lists in the tables name
// their panels in rising order. Panel7, the preview pane, is left out on purpose of the
// comparisons: opening the preview does not change what visiblePanels returns for the editor view.
const QStringList kPanels = {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6"};

// The value of a key in the settings text, or a null string when it is missing.
QString iniValue(const QByteArray& ini, const QString& key) {
    // With MultilineOption the anchors match at every line, and the lazy group leaves a trailing
    // CR to "\r?", so "Mode=2\r\n" gives "2". The key goes into the pattern unescaped and must be
    // a plain word. Section headings are not looked at: the first line with the key counts,
    // whatever its section.
    const QRegularExpression line(QStringLiteral("^%1=(.*?)\\r?$").arg(key),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(ini));
    // A key with nothing behind "=" gives an empty string that is not null, and a missing key a
    // null one. Callers that go on with toInt() get 0 in both cases, so a comparison with 0 does
    // not prove that the key was written.
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

class TestWindow final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and for a function with a table before each of
    // its rows. No row therefore sees the settings file, the answers or the window of another.
    void init();
    // Runs after each row too, and adds checks of its own: a test whose comparisons all passed
    // still fails here when a box was left unanswered or a window was left open.
    void cleanup();

    // A slot ending in _data fills the table, and the slot of the same name without the ending
    // then runs once for each row. Rename both together, since the name alone ties them, and keep
    // the column names equal to those that QFETCH asks for.
    void guardShowsError_data();
    void guardShowsError();
    void buttonsCarryHintAndGlyph();
    void keysInTooltips_data();
    void keysInTooltips();
    void keys_data();
    void keys();
    void tokenButtonsReachedFromTheEditor();
    void accessibleNames_data();
    void accessibleNames();
    void views_data();
    void views();
    void modeButtonCycles();
    void modeFromSettings_data();
    void modeFromSettings();
    void labelsRefreshedOnlyWhereDesigned();
    void popupOpensOverStatusPanel();
    void popupFromKeyboard();
    void popupItems_data();
    void popupItems();
    void aboutBoxModal();
    void closeWritesSettings_data();
    void closeWritesSettings();
    void refusedSettingsWriteStillCloses();
    void geometryRoundTrip_data();
    void geometryRoundTrip();
    void savedGeometry_data();
    void savedGeometry();
    void viewsGrowForWork_data();
    void viewsGrowForWork();
    void viewsWorkAtTheirMinimum_data();
    void viewsWorkAtTheirMinimum();
    void perUserFoldersMadeOnFirstUse();
    void perUserSettingsFolderThatCannotBeMade();
    void runFromButton();
    void launchFailureShownAfterRun();
    void fileDialogsKeepTheirNames();
    void tokenButtons_data();
    void tokenButtons();
    void tokenOtherTags_data();
    void tokenOtherTags();
    void altDigitInEditor();
    void tokenKeyBeforeQueuedKeys();
    void unsavedScriptOnClose_data();
    void unsavedScriptOnClose();
    void unsavedScriptOnOpen_data();
    void unsavedScriptOnOpen();
    void titleNamesTheScript_data();
    void titleNamesTheScript();
    void ctrlSSavesToItsFile_data();
    void ctrlSSavesToItsFile();
    void scriptTextKeepsCharacters();
    void previewOffAtStartAndToggled();
    void previewShowsTheRunOrItsRefusal_data();
    void previewShowsTheRunOrItsRefusal();
    void previewWarns_data();
    void previewWarns();
    void previewMarksTheLineOfTheName_data();
    void previewMarksTheLineOfTheName();
    void previewFollowsScriptAndList();
    void previewKeepsItsShare();
    void quoteNamesToggle();
    void moreTokensFromTheEditorMenu();
    void switchesFromSettings_data();
    void switchesFromSettings();
    void previewTellsOfClashes();
    void dropOfANameNoFileCanHave();
    void dropReachesList_data();
    void dropReachesList();
    void dropTakenAsCopy_data();
    void dropTakenAsCopy();
    void dropRefused_data();
    void dropRefused();
    void noDropWhileRunLasts();
    void noChildTakesDrops();
    void deleteEntries_data();
    void deleteEntries();
    void removeFollowsTheSelection();
    void insertOpensDialog_data();
    void insertOpensDialog();
    void otherKeysLeftToList();
    void undoAfterRun();
    void listPopupUndo_data();
    void listPopupUndo();
    void listMenuChangesTheWholeList_data();
    void listMenuChangesTheWholeList();
    void addFolder_data();
    void addFolder();
    void addFolderStartsWhereFilesCameFrom();
    void addFolderSaysWhatWasSkipped_data();
    void addFolderSaysWhatWasSkipped();
    void scriptLoadSaveRoundTrip_data();
    void scriptLoadSaveRoundTrip();
    void scriptLoadErrorKeepsText();

private:
    TForm1& createWindow(bool show = true);
    // A shown window that has the keyboard, as the user's window has: its
    // shortcuts work. False when it could not be made active.
    bool createActiveWindow() {
        createWindow();
        QApplication::setActiveWindow(m_form.get());
        return QTest::qWaitForWindowActive(m_form.get());
    }
    // Ends in a separator because callers append file names directly, as in programDirectory() +
    // "RUN_BAT.BAT".
    QString programDirectory() const {
        return QDir::toNativeSeparators(m_dir->path()) + QDir::separator();
    }
    // The same folder that createWindow hands to the window as the program's own, so a file
    // written here before the window is made is the one it reads at start and writes at close.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("ZEMBROT.INI")); }
    template <typename T = QWidget> T* child(const char* name) const {
        // findChild searches the whole tree below the window by object name and also by type: a
        // right name with a wrong T finds nothing. That ends the test program at once through
        // qFatal, so callers use the result without a null check.
        T* widget = m_form->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    // The click is handled before this returns. A test that expects a box or a dialog must
    // therefore register its answer first. click() does nothing on a disabled button and still
    // works on one that is hidden, so the button's state has to be checked separately where it
    // matters.
    void press(const char* button) { child<QToolButton>(button)->click(); }
    // The window made active, for its keys.
    void activate() {
        QApplication::setActiveWindow(m_form.get());
        // A failed check returns from this helper alone. The test is marked as failed, but the
        // calling function goes on with its next line.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    // Opens the editor's own menu as a right click does; the menu shown.
    QMenu* editorMenu();
    // The buttons are pressed in list order, each handled before the next, so a row can walk
    // through several views: "SpeedButton7", "SpeedButton1", "SpeedButton9" goes to the file list,
    // back, and on to the editor.
    void pressAll(const QStringList& buttons) {
        for (const QString& button : buttons)
            press(button.toLatin1().constData());
    }
    QStringList visiblePanels() const;
    // Brings the editor's script about as the row says: "loaded", "typed",
    // "saved", "emptied", in that order.
    void editScript(const QString& how);
    // The script as a run reads it.
    std::string scriptBytes() const { return m_form->scriptBytes(); }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    QListView* list() const { return child<QListView>("ListBox1"); }
    QPlainTextEdit* memo() const { return child<QPlainTextEdit>("Memo1"); }
    QPlainTextEdit* preview() const { return child<QPlainTextEdit>("Memo3"); }
    // The editor view with the preview shown.
    void openPreview() {
        // The order matters: the first press leads to the editor view, and the second shows the
        // pane that belongs to it. The second button is a toggle, so calling this with the preview
        // already shown would hide it.
        press("SpeedButton9");
        press("SpeedButton21");
    }
    // Compares names as bytes and not as QString, because a name such as "caf\xe9.png" is not
    // UTF-8 and would lose its byte when converted to text.
    QByteArrayList listed() const { return NamesOf(m_form->fileList().names()); }
    // The choice of a terminal, where the launcher starts the batch.
    void chooseRunInTerminal() { child<QAbstractButton>("RunInTerminal")->click(); }
    // Names put straight into the list, as a hand would, with no count shown.
    void putInList(const QByteArrayList& names) {
        // Goes straight to the model, past the window's own ways of adding, which is why the count
        // label stays stale. Several tests build on that. The cast result is not checked, so the
        // view must show the FileListModel itself and not a proxy over it.
        qobject_cast<FileListModel*>(list()->model())->append(NameListOf(names));
    }
    // Makes the row current as a program would, without mouse or keys. A row outside the list
    // gives an invalid index, which clears the current entry instead of failing.
    void selectRow(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }
    void selectAsUser(const QStringList& steps);
    // Gives -1 when no entry is current, since an invalid index has row -1.
    int currentRow() const { return list()->currentIndex().row(); }
    // A drag and drop sent to the window as the platform sends it, at the
    // centre of the named control; Qt finds the widget that takes it.
    // The drop's resulting action, IgnoreAction when it was refused.
    Qt::DropAction sendDrop(const char* over, const QMimeData& data,
                            Qt::DropActions possible = Qt::CopyAction,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The window works with the dialogs and the launcher for as long as it lives, so it is
    // declared after them and is destroyed before them. Keep that order when adding members.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<FakeLauncher> m_launcher;
    std::unique_ptr<TForm1> m_form;
    // Answers the boxes a test expects and rejects any other, so none hangs.
    std::unique_ptr<ModalAnswerer> m_modal;
};

// Everything but the window is made here. Tests first put their settings, files and answers in
// place and then create the window themselves, shown or not, with one folder or with separate
// ones.
void TestWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<FakeDialogs>();
    m_launcher = std::make_unique<FakeLauncher>();
    m_modal = std::make_unique<ModalAnswerer>();
}

// The order is fixed by who uses whom: the window goes first, then the box answers are judged,
// then the launcher and the dialogs go, and last the folder in which the window wrote its files.
void TestWindow::cleanup() {
    m_form.reset();
    // Fails the row with the answerer's own words, joined in one line, even if the test itself
    // never looked at them.
    QVERIFY2(m_modal->problems().isEmpty(),
             qPrintable(m_modal->problems().join(QStringLiteral("; "))));
    // The opposite case: a box that a test announced and that did not come up. Without this check
    // such a test could pass without having run the checks inside its callback.
    QVERIFY(m_modal->allAnswered());
    m_modal.reset();
    // An open menu, tooltip or dialog would stay over into the next row and could take its focus
    // or its popup checks. For this reason tests close the menus they open and hide their
    // tooltips.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName() + " left visible"));
    m_launcher.reset();
    m_dialogs.reset();
    m_dir.reset();
}

TForm1& TestWindow::createWindow(bool show) {
    // The constructor gets the folder with its trailing separator. The dialogs and the launcher
    // are passed as objects this class keeps, so answers added to them later still reach the
    // window.
    m_form = std::make_unique<TForm1>(*m_dialogs, *m_launcher, programDirectory());
    if (show) {
        m_form->show();
        // Gives a warning and no failure: the test goes on, and its own comparisons decide. Until
        // the window is exposed its geometry and its native handle may not be settled.
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            qWarning("window not exposed");
    }
    return *m_form;
}

QStringList TestWindow::visiblePanels() const {
    QStringList visible;
    for (const QString& panel : kPanels) {
        // isVisibleTo asks whether the panel would show if the window did. The answer therefore
        // also holds after the window has closed: the "Exit closes" row of popupItems_data still
        // expects Panel3 and Panel4.
        if (child(panel.toLatin1().constData())->isVisibleTo(m_form.get()))
            visible << panel;
    }
    return visible;
}

// Plays the platform's part in two steps, enter and drop, and reports what a drag source would
// learn. The window must have been shown, as the events go to its native handle, and the control
// has to lie in the view that is open.
Qt::DropAction TestWindow::sendDrop(const char* over, const QMimeData& data,
                                    Qt::DropActions possible, Qt::KeyboardModifiers modifiers) {
    QWidget* target = child(over);
    // The events carry positions in window coordinates, while the centre is known in the control's
    // own, so it is mapped up to the window first.
    const QPoint at = target->mapTo(m_form.get(), target->rect().center());
    QWindow* window = m_form->windowHandle();
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, modifiers);
    // Sent to the QWindow and not to the widget: this way Qt itself looks for the widget at that
    // point which accepts drops, and a child that took drops for itself would be noticed.
    QApplication::sendEvent(window, &enter);
    // After a refusal the platform would not send a drop either. The leave event ends the drag for
    // the window, so that the next sendDrop starts afresh.
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        return Qt::IgnoreAction;
    }
    // An enter accepted with another action is reported as it is and no drop follows. The callers
    // compare with CopyAction or IgnoreAction, so a move or a link shows up as a failure.
    if (enter.dropAction() != Qt::CopyAction)
        return enter.dropAction();
    // Carries the same offered actions and modifiers as the enter event. The window has to choose
    // the copy again here, since the decision at enter is not carried over by this function.
    QDropEvent drop(at, possible, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QMenu* TestWindow::editorMenu() {
    QWidget* viewport = memo()->viewport();
    // The position is given twice, in the viewport's coordinates and on the screen, as a real
    // right click has both. The event goes to the viewport because that is the widget under the
    // mouse in a text editor.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            viewport->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = nullptr;
    // QTRY_VERIFY leaves its function with a plain return when it fails, which does not compile
    // where a menu must be returned. The lambda gives it a function without a result; after a
    // failure the menu is null. The doubled parentheses mark the assignment as intended.
    [&] { QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))); }();
    return menu;
}

// ---- the error guard ----

void TestWindow::guardShowsError_data() {
    QTest::addColumn<Handler>("handler");
    // The text expected in the box: that of the exception with a full stop added. An empty one
    // means that no box may appear.
    QTest::addColumn<QString>("message");
    QTest::newRow("the program's error")
        << Handler([] { throw zembrot::Error("Unable to write to /x/ZEMBROT.INI"); })
        << "Unable to write to /x/ZEMBROT.INI.";
    QTest::newRow("a standard exception")
        << Handler([] { throw std::runtime_error("bad things"); }) << "bad things.";
    // An int is neither the program's error nor derived from std::exception, so there is no text
    // to take from it and the box gets a general one.
    QTest::newRow("anything else") << Handler([] { throw 42; }) << "Unknown error.";
    QTest::newRow("nothing thrown") << Handler([] {}) << "";
}

// Checks both halves of the guard: what the user is told, and that the rest of the guarded code is
// skipped after a throw while the program goes on behind RunGuarded.
void TestWindow::guardShowsError() {
    QFETCH(Handler, handler);
    QFETCH(QString, message);
    createWindow();
    QString shown;
    if (!message.isEmpty()) {
        // Registered before the guarded code runs, because the box is modal: RunGuarded does not
        // return until this callback has accepted it. The static_cast relies on the class name
        // asked for in the first argument.
        m_modal->expect("QMessageBox", [&](QWidget* widget) {
            auto* box = static_cast<QMessageBox*>(widget);
            QCOMPARE(box->windowTitle(), QStringLiteral("Zembrot V1.00"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            shown = box->text();
            box->accept();
        });
    }
    bool after = false;
    RunGuarded(m_form.get(), [&] {
        handler();
        // Reached only when the handler returned normally, so the flag must be true exactly in the
        // row that throws nothing.
        after = true;
    });
    // In the row without an error no callback ran and the string is still null. QString compares a
    // null string equal to an empty one, so the same check serves all rows.
    QCOMPARE(shown, message);
    QCOMPARE(after, message.isEmpty());
    QVERIFY(m_modal->allAnswered());
}

// A misspelt glyph name gives a button without a picture.
void TestWindow::buttonsCarryHintAndGlyph() {
    createWindow();
    const QList<QToolButton*> buttons = m_form->findChildren<QToolButton*>();
    // findChildren takes in the buttons of views that are not open and the token buttons that are
    // hidden at start. Adding or removing a tool button in any view means changing this number.
    QCOMPARE(buttons.size(), 25);
    for (const QToolButton* button : buttons) {
        const QString name = button->objectName();
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(name));
        // The hint, and the button's key after it where it has one.
        QVERIFY2(button->toolTip().startsWith(button->accessibleName()), qPrintable(name));
        QVERIFY2(button->autoRaise(), qPrintable(name));
        // Token buttons carry a text such as "&1" in place of a picture, so the two picture checks
        // do not apply to them.
        if (button->text().startsWith(QLatin1Char('&')))
            continue;
        QVERIFY2(!button->icon().isNull(), qPrintable(name));
        // An icon made from a file name is not null even when the file cannot be found. Only the
        // attempt to draw it tells, hence the second check at the button's real icon size.
        QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(), qPrintable(name));
    }
    // An empty list has no row to measure and reports -1. With one entry the row must be 16 pixels
    // high, the figure viewsWorkAtTheirMinimum counts with when it asks for four rows.
    QCOMPARE(list()->sizeHintForRow(0), -1);
    putInList({"/a"});
    QCOMPARE(list()->sizeHintForRow(0), 16);
}

// The pattern is the hint, then the key in parentheses. Esc appears at three Return buttons and is
// not a conflict, as they belong to different views.
void TestWindow::keysInTooltips_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("Run Process") << "SpeedButton8"
                                 << "Run Process (F9)";
    QTest::newRow("Exit") << "SpeedButton11"
                          << "Exit the Program (Ctrl+Q)";
    QTest::newRow("list's Return") << "SpeedButton1"
                                   << "Return to main menu (Esc)";
    QTest::newRow("Add files") << "SpeedButton3"
                               << "Add files to list (Ins)";
    QTest::newRow("Remove") << "SpeedButton2"
                            << "Remove files from list (Del)";
    QTest::newRow("editor's Return") << "SpeedButton13"
                                     << "Return to main menu (Esc)";
    QTest::newRow("Open") << "SpeedButton15"
                          << "Open File for Editing (Ctrl+O)";
    // The key is described in words here because the two differ: the button asks for a file name,
    // while Ctrl+S writes back to the script's own file when it can. ctrlSSavesToItsFile checks
    // that difference.
    QTest::newRow("Save") << "SpeedButton14"
                          << "Save batch script (Ctrl+S saves to its own file)";
    QTest::newRow("Preview") << "SpeedButton21"
                             << "Preview Batch (F5)";
    QTest::newRow("token 1") << "SpeedButton16"
                             << "Insert Full Path and Name (Alt+1)";
    QTest::newRow("token 5") << "SpeedButton20"
                             << "Insert File Extenstion (Alt+5)";
    QTest::newRow("batch run's Return") << "SpeedButton22"
                                        << "Return to main menu (Esc)";
    QTest::newRow("Stop") << "SpeedButton23"
                          << "Stop the batch (Alt+S)";
    QTest::newRow("no key: the hint alone") << "SpeedButton7"
                                            << "Edit File List";
}

void TestWindow::keysInTooltips() {
    QFETCH(QString, button);
    QFETCH(QString, tooltip);
    // The tooltips must be complete as soon as the window is constructed, so it is not shown and
    // nothing waits.
    createWindow(false);
    QCOMPARE(child<QToolButton>(button.toLatin1().constData())->toolTip(), tooltip);
}

void TestWindow::keys_data() {
    // Views are reached by button presses, so that a failing key cannot spoil the way to the view
    // in which it is tried.
    QTest::addColumn<QStringList>("presses"); // to reach the view
    QTest::addColumn<QKeySequence>("key");
    // "count" and "script": the main view is back, the count or the script's
    // label refreshed, as the Return buttons do; "closed", "ran", "opened"
    // (the script dialog), "list menu", "main menu", "nothing".
    QTest::addColumn<QString>("effect");

    const QStringList list{"SpeedButton7"};
    const QStringList editor{"SpeedButton9"};
    QTest::newRow("Escape in the list") << list << QKeySequence(Qt::Key_Escape) << "count";
    QTest::newRow("Escape in the editor") << editor << QKeySequence(Qt::Key_Escape) << "script";
    // The same result is expected with the preview open: Escape leaves the whole editor view at
    // once and does not stop at closing the preview.
    QTest::newRow("Escape in the editor with the preview")
        << QStringList{"SpeedButton9", "SpeedButton21"} << QKeySequence(Qt::Key_Escape) << "script";
    QTest::newRow("Escape in the main view")
        << QStringList{} << QKeySequence(Qt::Key_Escape) << "nothing";
    QTest::newRow("F9 in the main view") << QStringList{} << QKeySequence(Qt::Key_F9) << "ran";
    QTest::newRow("F9 in the editor") << editor << QKeySequence(Qt::Key_F9) << "ran";
    QTest::newRow("F9 in the list") << list << QKeySequence(Qt::Key_F9) << "ran";
    QTest::newRow("Ctrl+Q in the main view")
        << QStringList{} << QKeySequence(Qt::CTRL | Qt::Key_Q) << "closed";
    QTest::newRow("Ctrl+Q in the editor")
        << editor << QKeySequence(Qt::CTRL | Qt::Key_Q) << "closed";
    QTest::newRow("Ctrl+O in the editor")
        << editor << QKeySequence(Qt::CTRL | Qt::Key_O) << "opened";
    // Ctrl+O belongs to the editor. This row and the next check that it stays without effect in
    // the views where its button is out of sight.
    QTest::newRow("Ctrl+O in the main view")
        << QStringList{} << QKeySequence(Qt::CTRL | Qt::Key_O) << "nothing";
    QTest::newRow("Ctrl+O in the list") << list << QKeySequence(Qt::CTRL | Qt::Key_O) << "nothing";
    QTest::newRow("Shift+F10 in the list")
        << list << QKeySequence(Qt::SHIFT | Qt::Key_F10) << "list menu";
    QTest::newRow("Shift+F10 in the main view")
        << QStringList{} << QKeySequence(Qt::SHIFT | Qt::Key_F10) << "main menu";
}

// Each key where it works, sent to the widget that has the focus there, as
// the keyboard sends it.
void TestWindow::keys() {
    QFETCH(QStringList, presses);
    QFETCH(QKeySequence, key);
    QFETCH(QString, effect);
    QVERIFY(createActiveWindow());
    // Run in the terminal: the fake launcher takes it, and the view stays.
    chooseRunInTerminal();
    // Neither this nor the next line refreshes a label, and the stale labels tell the two Returns
    // apart. Leaving the list turns TotF from 0 to 2 and keeps "<No Script Exists>"; leaving the
    // editor keeps TotF at 0 and turns BatName to "<Script Present>".
    putInList({"/a", "/b"});
    memo()->setPlainText(QStringLiteral("echo $1"));
    pressAll(presses);
    const QStringList before = visiblePanels();
    // The key goes to whatever has the focus after the presses. If a view left the focus nowhere,
    // the keys would be dead for a user as well, so that counts as a failure.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keySequence(focus, key);

    if (effect == QLatin1String("count") || effect == QLatin1String("script")) {
        QCOMPARE(visiblePanels(), (QStringList{"Panel3", "Panel4"}));
        QCOMPARE(text("TotF"),
                 effect == QLatin1String("count") ? QStringLiteral("2") : QStringLiteral("0"));
        QCOMPARE(text("BatName"), effect == QLatin1String("script")
                                      ? QStringLiteral("<Script Present>")
                                      : QStringLiteral("<No Script Exists>"));
    } else {
        // Every other effect leaves the view as it was, closing included, since visiblePanels does
        // not depend on the window being shown.
        QCOMPARE(visiblePanels(), before);
    }
    // Checked in all rows and not just where a run is expected, so a key that did its own work and
    // also started a run would fail. The next two comparisons work the same way.
    QCOMPARE(m_launcher->launched.size(), effect == QLatin1String("ran") ? 1 : 0);
    QCOMPARE(m_form->isVisible(), effect != QLatin1String("closed"));
    QCOMPARE(m_dialogs->calls.size(), effect == QLatin1String("opened") ? 1 : 0);
    if (effect == QLatin1String("opened"))
        QCOMPARE(m_dialogs->calls[0].id, zembrot::DialogId::OpenScript);
    if (effect == QLatin1String("closed"))
        QVERIFY(QFile::exists(iniPath()));
    // Both menus are looked at in each row, so opening the wrong one fails too. They are closed
    // afterwards, since cleanup accepts no window left visible.
    for (const char* menu : {"ListPopupMenu", "PopupMenu1"}) {
        auto* shown = child<QMenu>(menu);
        // For "ListPopupMenu" the effect must read "list menu", for the other "main menu". With
        // any other effect both comparisons give false, and both menus have to be hidden.
        const bool expected =
            effect == (menu == QLatin1String("ListPopupMenu") ? QLatin1String("list menu")
                                                              : QLatin1String("main menu"));
        QTRY_COMPARE(shown->isVisible(), expected);
        shown->close();
    }
}

// Tab types a tab in the editor; Ctrl+Tab leaves it for the token buttons,
// which Space presses, and the token lands where the caret was.
void TestWindow::tokenButtonsReachedFromTheEditor() {
    QVERIFY(createActiveWindow());
    press("SpeedButton9");
    // The focus may arrive with a later event, so this waits for it. Keys sent earlier would test
    // a focus the user does not have yet.
    QTRY_VERIFY(memo()->hasFocus());
    QTest::keyClicks(memo(), QStringLiteral("cp"));
    QTest::keyClick(memo(), Qt::Key_Tab);
    QCOMPARE(memo()->toPlainText(), QStringLiteral("cp\t"));
    QVERIFY(memo()->hasFocus());
    // A plain Tab is taken by the editor as text, so leaving by keyboard needs this second way. It
    // must end at the first token button, from where the ordinary Tab order goes on.
    QTest::keyClick(memo(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(child("SpeedButton16")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(child("SpeedButton17")->hasFocus());
    // Space presses the button that has the focus. The text was "cp\t" with the caret at its end,
    // so the token of SpeedButton17 gives "cp\t$2".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(memo()->toPlainText(), QStringLiteral("cp\t$2"));
    // The focus is still on SpeedButton17 after the press: the first step back reaches
    // SpeedButton16 and the second the editor, the same path in reverse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(memo()->hasFocus());
}

// What a screen reader is told: the list and the editor by name, and each
// status value by the caption that labels it.
void TestWindow::accessibleNames_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("labelledBy"); // empty: no caption

    QTest::newRow("file list") << "ListBox1"
                               << "Files to Process"
                               << "";
    QTest::newRow("script editor") << "Memo1"
                                   << "Batch Script"
                                   << "";
    // For a status value the spoken name is the value itself, "0" here. What it means comes
    // through the relation to its caption, which is the third column.
    QTest::newRow("file count") << "TotF"
                                << "0"
                                << "Number of Files:";
    QTest::newRow("script state") << "BatName"
                                  << "<No Script Exists>"
                                  << "Batch Script Name:";
    QTest::newRow("batch mode") << "BMode"
                                << "<Execute>"
                                << "Batching Mode:";
    // This label has a fixed name in place of its text. The changing warning goes into the
    // accessible description, as previewWarns checks.
    QTest::newRow("preview warning, before any") << "Label4"
                                                 << "Preview Warnings"
                                                 << "";
    // Each view's frame, so that a screen reader says where the focus is.
    QTest::newRow("main toolbar") << "Panel3"
                                  << "Main Toolbar"
                                  << "";
    QTest::newRow("status panel") << "Panel4"
                                  << "Status Panel"
                                  << "";
    QTest::newRow("file list toolbar") << "Panel2"
                                       << "File List Toolbar"
                                       << "";
    QTest::newRow("file list view") << "Panel1"
                                    << "File List View"
                                    << "";
    QTest::newRow("script toolbar") << "Panel6"
                                    << "Batch Script Toolbar"
                                    << "";
    QTest::newRow("script view") << "Panel5"
                                 << "Batch Script View"
                                 << "";
    QTest::newRow("preview pane") << "Panel7"
                                  << "Batch Preview Pane"
                                  << "";
}

void TestWindow::accessibleNames() {
    QFETCH(QString, widget);
    QFETCH(QString, name);
    QFETCH(QString, labelledBy);
    createWindow();
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(child(widget.toLatin1().constData()));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QStringList labels;
    // Each relation is a pair whose first part is the other object, here the caption that labels
    // the widget. Collecting all of them and comparing the whole list also catches a second,
    // unwanted caption.
    for (const auto& relation : accessible->relations(QAccessible::Label))
        labels << relation.first->text(QAccessible::Name);
    QCOMPARE(labels, labelledBy.isEmpty() ? QStringList() : QStringList{labelledBy});
}

// ---- views ----

void TestWindow::views_data() {
    QTest::addColumn<QStringList>("presses");
    // Two panels in each row, a toolbar and the panel it belongs to, written in the order of
    // kPanels.
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("toolbar");

    QTest::newRow("start in the main view")
        << QStringList{} << QStringList{"Panel3", "Panel4"} << "Panel3";
    QTest::newRow("main, Edit File List")
        << QStringList{"SpeedButton7"} << QStringList{"Panel1", "Panel2"} << "Panel2";
    QTest::newRow("file list, Return to main menu") << QStringList{"SpeedButton7", "SpeedButton1"}
                                                    << QStringList{"Panel3", "Panel4"} << "Panel3";
    QTest::newRow("main, Edit Batch script")
        << QStringList{"SpeedButton9"} << QStringList{"Panel5", "Panel6"} << "Panel6";
    QTest::newRow("editor, Return to main menu") << QStringList{"SpeedButton9", "SpeedButton13"}
                                                 << QStringList{"Panel3", "Panel4"} << "Panel3";
    // Goes through another view first: a panel that was not hidden on the way would turn up as a
    // third name in the comparison.
    QTest::newRow("editor after the file list")
        << QStringList{"SpeedButton7", "SpeedButton1", "SpeedButton9"}
        << QStringList{"Panel5", "Panel6"} << "Panel6";
    QTest::newRow("file list after the editor")
        << QStringList{"SpeedButton9", "SpeedButton13", "SpeedButton7"}
        << QStringList{"Panel1", "Panel2"} << "Panel2";
}

void TestWindow::views() {
    QFETCH(QStringList, presses);
    QFETCH(QStringList, visible);
    QFETCH(QString, toolbar);
    createWindow();
    pressAll(presses);
    QCOMPARE(visiblePanels(), visible);
    // Showing and hiding panels only posts a request for a new layout. It is delivered here by
    // hand, or the geometry below could still be that of the previous view.
    QCoreApplication::sendPostedEvents(m_form.get(), QEvent::LayoutRequest);

    // The toolbar stands on top and the client panel fills the rest below it.
    QWidget* bar = child(toolbar.toLatin1().constData());
    // Picks the one of the two names that is not the toolbar. With {"Panel1", "Panel2"} and
    // toolbar "Panel2" that is the first; with {"Panel3", "Panel4"} and toolbar "Panel3" it is the
    // last.
    QString clientName = visible.first() == toolbar ? visible.last() : visible.first();
    QWidget* client = child(clientName.toLatin1().constData());
    QCOMPARE(bar->geometry().top(), 0);
    // QRect::bottom() is the last row inside the rectangle, so the neighbour below begins at
    // bottom() + 1. Equality rules out a gap as well as an overlap.
    QCOMPARE(client->geometry().top(), bar->geometry().bottom() + 1);
    QCOMPARE(client->geometry().bottom(), m_form->rect().bottom());
}

void TestWindow::modeButtonCycles() {
    createWindow();
    QCOMPARE(text("BMode"), QStringLiteral("<Execute>"));
    QStringList shown;
    // There are three modes, so five presses go once round and two steps into the second round.
    // That shows the wrap from the last mode back to the first and that the cycle then repeats.
    for (int i = 0; i < 5; ++i) {
        press("SpeedButton12");
        shown << text("BMode");
    }
    QCOMPARE(shown, (QStringList{"<Save>", "<Save and Execute>", "<Execute>", "<Save>",
                                 "<Save and Execute>"}));
}

// The settings file may hold any number. These rows pin down one rule: from 2 upwards a press goes
// to 0, below that it adds one. Numbers outside 0 to 2 are displayed as "<Execute>".
void TestWindow::modeFromSettings_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shownAtStart");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QString>("shownAfter");

    QTest::newRow("7 shows Execute and goes to 0")
        << QByteArray("7") << "<Execute>" << 1 << 0 << "<Execute>";
    QTest::newRow("-2 climbs by one") << QByteArray("-2") << "<Execute>" << 1 << -1 << "<Execute>";
    // Traced: -2, then -1, then 0, then 1. The label says "<Execute>" up to and including 0 and
    // becomes "<Save>" with the third press.
    QTest::newRow("-2 reaches Save in three")
        << QByteArray("-2") << "<Execute>" << 3 << 1 << "<Save>";
    // The largest 16-bit value: adding one before comparing would leave the 16-bit range, so the
    // step back to 0 has to be decided first.
    QTest::newRow("32767 goes to 0, no overflow")
        << QByteArray("32767") << "<Execute>" << 1 << 0 << "<Execute>";
    QTest::newRow("-32768 climbs by one")
        << QByteArray("-32768") << "<Execute>" << 1 << -32767 << "<Execute>";
    QTest::newRow("2 goes to 0") << QByteArray("2") << "<Save and Execute>" << 1 << 0
                                 << "<Execute>";
}

void TestWindow::modeFromSettings() {
    QFETCH(QByteArray, value);
    QFETCH(QString, shownAtStart);
    QFETCH(int, presses);
    QFETCH(int, modeAfter);
    QFETCH(QString, shownAfter);
    // Must come before createWindow, because the mode is taken from the file while the window is
    // being constructed.
    QVERIFY(writeFile(iniPath(), "[Options]\r\nMode=" + value + "\r\n"));
    createWindow();
    QCOMPARE(text("BMode"), shownAtStart);
    for (int i = 0; i < presses; ++i)
        press("SpeedButton12");
    // The number is compared as well as the label, as 0, -1 and -32767 all show the same text.
    QCOMPARE(int(m_form->batchMode()), modeAfter);
    QCOMPARE(text("BMode"), shownAfter);
}

void TestWindow::labelsRefreshedOnlyWhereDesigned() {
    createWindow();
    QCOMPARE(text("TotF"), QStringLiteral("0"));
    QCOMPARE(text("BatName"), QStringLiteral("<No Script Exists>"));

    // A file added through the dialog shows in the count only after the return.
    m_dialogs->answers.push_back({QStringLiteral("/tmp/a.txt")});
    press("SpeedButton7");
    press("SpeedButton3");
    // The list holds the file at once while the label still says 0. The two are brought together
    // when the user returns to the main view.
    QCOMPARE(m_form->fileList().count(), std::size_t(1));
    QCOMPARE(text("TotF"), QStringLiteral("0"));
    press("SpeedButton1");
    QCOMPARE(text("TotF"), QStringLiteral("1"));

    // The editor's return refreshes the script label, and only that one.
    m_dialogs->answers.push_back({QStringLiteral("/tmp/b.txt")});
    press("SpeedButton7");
    press("SpeedButton3");
    press("SpeedButton1");
    press("SpeedButton9");
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("echo $1"));
    QCOMPARE(text("BatName"), QStringLiteral("<No Script Exists>"));
    // Makes the list hold three names while the label still shows 2. That the label stays at 2
    // after the editor's Return proves that this Return leaves the count alone; without the third
    // name a refresh would go unnoticed.
    putInList({"/tmp/c.txt"});
    press("SpeedButton13");
    QCOMPARE(text("BatName"), QStringLiteral("<Script Present>"));
    QCOMPARE(text("TotF"), QStringLiteral("2"));

    // Clearing the script and returning shows that none exists again.
    press("SpeedButton9");
    // An empty script counts as none, so the label goes back and does not stay at "<Script
    // Present>" once it has been set.
    child<QPlainTextEdit>("Memo1")->clear();
    press("SpeedButton13");
    QCOMPARE(text("BatName"), QStringLiteral("<No Script Exists>"));
}

// ---- popup menu ----

void TestWindow::popupOpensOverStatusPanel() {
    createWindow();
    QWidget* panel = child("Panel4");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            panel->mapToGlobal(QPoint(10, 10)));
    // Sent to the status panel, although the menu belongs to the window as a whole: a right click
    // on an area without a menu of its own must find it.
    QApplication::sendEvent(panel, &event);
    auto* menu = child<QMenu>("PopupMenu1");
    QTRY_VERIFY(menu->isVisible());

    // Writes each entry as its object name and its text, and a separator as its name and a dash.
    // One comparison then covers the order, the names that other tests search for, and the access
    // keys.
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->objectName() + (action->isSeparator()
                                             ? QStringLiteral(" -")
                                             : QStringLiteral(" ") + action->text());
    QCOMPARE(items, (QStringList{
                        "RunProcess1 &Run Process", "N1 -", "EditFileList1 Edit &File List",
                        "EditBatchScript1 Edit &Batch Script", "EditBatchMode1 Change  Batch &Mode",
                        "N2 -", "Exittheprogram1 E&xit the program"}));
    menu->close();
}

void TestWindow::popupFromKeyboard() {
    QVERIFY(createActiveWindow());
    auto* menu = child<QMenu>("PopupMenu1");

    // The menu key arrives as a context-menu event with the reason Keyboard, at the widget that
    // has the focus. Shift+F10 further down takes another route, as a key press that must lead to
    // the same menu.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1),
                          child("SpeedButton8")->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(child("SpeedButton8"), &key);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
    // Wait until the menu is really gone: if it were still up, the check after Shift+F10 would
    // pass because of this first opening.
    QTRY_VERIFY(!menu->isVisible());

    child("SpeedButton8")->setFocus();
    QTest::keyClick(child("SpeedButton8"), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
}

void TestWindow::popupItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("open");

    const QStringList main{"Panel3", "Panel4"};
    QTest::newRow("Run Process runs, refused without files")
        << "RunProcess1" << main << "<Execute>"
        << QStringList{"No Files have been selected to process"} << true;
    QTest::newRow("Edit File List shows the list")
        << "EditFileList1" << QStringList{"Panel1", "Panel2"} << "<Execute>" << QStringList{}
        << true;
    QTest::newRow("Edit Batch Script shows the editor")
        << "EditBatchScript1" << QStringList{"Panel5", "Panel6"} << "<Execute>" << QStringList{}
        << true;
    QTest::newRow("Change Batch Mode cycles")
        << "EditBatchMode1" << main << "<Save>" << QStringList{} << true;
    QTest::newRow("Exit closes") << "Exittheprogram1" << main << "<Execute>" << QStringList{}
                                 << false;
}

void TestWindow::popupItems() {
    QFETCH(QString, item);
    QFETCH(QStringList, visible);
    QFETCH(QString, mode);
    QFETCH(QStringList, errors);
    QFETCH(bool, open);
    createWindow();
    // Triggers the action without opening the menu. Actions do their work whether or not the menu
    // is up, and no popup is left to close.
    child<QMenu>("PopupMenu1")->findChild<QAction*>(item)->trigger();
    QCOMPARE(visiblePanels(), visible);
    QCOMPARE(text("BMode"), mode);
    QCOMPARE(m_dialogs->errors, errors);
    // An error is accompanied by one beep, and without an error there must be none. The two counts
    // are equal in every row.
    QCOMPARE(m_dialogs->beeps, int(errors.size()));
    QCOMPARE(m_form->isVisible(), open);
}

// ---- About box ----

void TestWindow::aboutBoxModal() {
    createWindow();
    // Belongs to this function; the window is given its address, to show when the button is
    // pressed. That also lets the callback check that this very box came up and not one the window
    // made for itself.
    TAboutBox about;
    m_form->setAboutBox(&about);
    bool wasModal = false;
    // The press below returns only after the box has closed, so this callback has to click OK from
    // inside it. What it learns is kept in a local and checked afterwards.
    m_modal->expect("TAboutBox", [&](QWidget* box) {
        wasModal = box == &about && box->isModal();
        box->findChild<QAbstractButton*>(QStringLiteral("OKButton"))->click();
    });
    press("SpeedButton10");
    QVERIFY(m_modal->allAnswered());
    QVERIFY2(m_modal->problems().isEmpty(), qPrintable(m_modal->problems().join("; ")));
    QVERIFY(wasModal);
    QVERIFY(!about.isVisible());
    // Clicking OK must end the dialog as accepted and not merely hide it; the line before would be
    // satisfied by either.
    QCOMPARE(about.result(), int(QDialog::Accepted));
    QVERIFY(m_form->isVisible());
}

// ---- closing ----

void TestWindow::closeWritesSettings_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit the Program button") << "SpeedButton11";
    QTest::newRow("popup Exit item") << "Exittheprogram1";
    QTest::newRow("the window's own close") << "close";
}

void TestWindow::closeWritesSettings() {
    QFETCH(QString, how);
    createWindow();
    // Two presses lead from Execute over Save to Save and Execute, which is stored as 2. A value
    // other than the default shows that the current mode was written.
    press("SpeedButton12");
    press("SpeedButton12");
    if (how == QLatin1String("close"))
        m_form->close();
    else if (how == QLatin1String("Exittheprogram1"))
        child<QMenu>("PopupMenu1")->findChild<QAction*>(how)->trigger();
    else
        press(how.toLatin1().constData());
    QVERIFY(!m_form->isVisible());
    const QByteArray ini = readAll(iniPath());
    QCOMPARE(iniValue(ini, "Mode"), QStringLiteral("2"));
    // With no run and no file chosen, the script path is still written: the run file's default
    // place in the program's folder.
    QCOMPARE(iniValue(ini, "Script"), programDirectory() + QStringLiteral("RUN_BAT.BAT"));
}

// Losing the settings must not keep the user from leaving: the error is shown once, and the window
// closes all the same.
void TestWindow::refusedSettingsWriteStillCloses() {
    // A folder in the settings file's place cannot be written, also by root.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ZEMBROT.INI")));
    createWindow();
    QString title;
    QString message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    m_modal->expect("QMessageBox", [&](QWidget* widget) {
        auto* box = static_cast<QMessageBox*>(widget);
        title = box->windowTitle();
        message = box->text();
        icon = box->icon();
        box->accept();
    });
    press("SpeedButton11");
    QVERIFY(m_modal->allAnswered());
    QCOMPARE(title, QStringLiteral("Zembrot V1.00"));
    // The program's message ends with the path. The full stop behind it is the one the error guard
    // adds, as in guardShowsError.
    QCOMPARE(message,
             QStringLiteral("Unable to write to %1.").arg(programDirectory() + "ZEMBROT.INI"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(!m_form->isVisible());
}

// ---- geometry ----

void TestWindow::geometryRoundTrip_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("show");
    // The outer frame with its borders, since sizes are saved that way. A left edge of -1 stands
    // for "position not checked", so no row can use -1 as a real coordinate.
    QTest::addColumn<QRect>("frame");

    // Qt's offscreen platform draws a frame of its own, so a shown window has
    // one whose margins arrive after the show, as on X11.
    QTest::newRow("first start uses the designed size")
        << QByteArray() << true << QRect(-1, -1, 222, 129);
    QTest::newRow("saved geometry")
        << QByteArray("[Default]\nTop=140\nLeft=250\nWidth=300\nHeight=200\n") << true
        << QRect(250, 140, 300, 200);
    QTest::newRow("size alone") << QByteArray("[Default]\nWidth=400\nHeight=250\n") << true
                                << QRect(-1, -1, 400, 250);
    // Unshown: the offscreen platform pushes a resized window below the top of its screen.
    QTest::newRow("negative top applied unchanged")
        << QByteArray("[Default]\nTop=-20\nLeft=10\nWidth=222\nHeight=129\n") << false
        << QRect(10, -20, 222, 129);
}

// The saved numbers describe the outer frame, while Qt's resize works on the area inside it. The
// test makes sure that the difference is taken into account in both directions.
void TestWindow::geometryRoundTrip() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, show);
    QFETCH(QRect, frame);
    if (!settings.isEmpty())
        QVERIFY(writeFile(iniPath(), settings));

    // The second start reads what the first one wrote. If the borders were added or left out on
    // one of the two ways, the window would grow or shrink with each start, and the second pass
    // would show it.
    for (int start = 0; start < 2; ++start) {
        createWindow(show);
        if (show) {
            // Offscreen, the frame is always drawn; wait until it is known.
            if (QGuiApplication::platformName() == QLatin1String("offscreen"))
                QTRY_VERIFY(m_form->frameGeometry() != m_form->geometry());
            // Waits, because the size can be corrected only once the platform has reported the
            // borders, and that happens after the show.
            QTRY_COMPARE(m_form->frameGeometry().size(), frame.size());
        }
        // pos() is the corner of the outer frame, the same point the settings keep as Left and
        // Top, so no borders need to be taken off.
        if (frame.left() != -1)
            QCOMPARE(m_form->pos(), frame.topLeft());
        m_form->close();
        const QByteArray ini = readAll(iniPath());
        QCOMPARE(iniValue(ini, "Width").toInt(), frame.width());
        QCOMPARE(iniValue(ini, "Height").toInt(), frame.height());
        if (frame.left() != -1) {
            QCOMPARE(iniValue(ini, "Left").toInt(), frame.left());
            QCOMPARE(iniValue(ini, "Top").toInt(), frame.top());
        }
        // Gives up the first window before the next start. createWindow alone would construct the
        // second while the first still existed.
        m_form.reset();
    }
}

// Offscreen there is one screen of 800 x 800, all of it available. The windows
// stay unshown, where the platform moves nothing. A size too small for the
// main view's controls, or none at all, gives the designed one; one larger
// than all screens together is cut to them.
void TestWindow::savedGeometry_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("placed"); // or left to the window manager
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");

    // The designed size as settings text, appended to rows that are about the position alone. With
    // a valid size in the file, just the place can change.
    const QByteArray designed = "Width=222\nHeight=129\n";
    const QSize designedSize(222, 129);
    QTest::newRow("visible: the exact place")
        << "[Default]\nTop=140\nLeft=250\n" + designed << true << QPoint(250, 140) << designedSize;
    QTest::newRow("at the top-left corner: comes back there")
        << "[Default]\nTop=0\nLeft=0\n" + designed << true << QPoint(0, 0) << designedSize;
    // At Top=-64 a window 129 high still has 65 rows on the screen, more than half of it, and is
    // left where it is. At -100, in the next row, 29 rows remain and it is moved down to 0.
    QTest::newRow("half above the screen: kept")
        << "[Default]\nTop=-64\nLeft=10\n" + designed << true << QPoint(10, -64) << designedSize;
    QTest::newRow("mostly above the screen: moved down onto it")
        << "[Default]\nTop=-100\nLeft=10\n" + designed << true << QPoint(10, 0) << designedSize;
    // At Left=700 only 100 of its 222 columns fit on a screen 800 wide. It is moved left until its
    // right edge meets the screen's, at 800 - 222 = 578. Its Top is good and stays.
    QTest::newRow("mostly beyond the right edge: moved onto the screen")
        << "[Default]\nTop=300\nLeft=700\n" + designed << true << QPoint(800 - 222, 300)
        << designedSize;
    QTest::newRow("far to the right: at the top left")
        << "[Default]\nTop=300\nLeft=5000\n" + designed << true << QPoint(0, 0) << designedSize;
    // 2147483647 plus the height of 129 does not fit into 32 bits. The sum would turn negative if
    // computed in an int, so this row guards the arithmetic as well as the place.
    QTest::newRow("Top at the largest 32-bit value")
        << "[Default]\nTop=2147483647\nLeft=10\n" + designed << true << QPoint(0, 0)
        << designedSize;
    QTest::newRow("Left at the smallest 32-bit value")
        << "[Default]\nTop=10\nLeft=-2147483648\n" + designed << true << QPoint(0, 0)
        << designedSize;
    QTest::newRow("every value at the largest 32-bit value")
        << QByteArray("[Default]\nTop=2147483647\nLeft=2147483647\nWidth=2147483647\n"
                      "Height=2147483647\n")
        << true << QPoint(0, 0) << QSize(800, 800);
    QTest::newRow("on a screen no longer there")
        << "[Default]\nTop=-3000\nLeft=-3000\n" + designed << true << QPoint(0, 0) << designedSize;
    // First the size is cut to 800 x 800. After that no offset other than 0, 0 keeps the window on
    // the screen, so the saved place gives way.
    QTest::newRow("larger than the screen: the screen's size, on it")
        << QByteArray("[Default]\nTop=500\nLeft=700\nWidth=2000\nHeight=1500\n") << true
        << QPoint(0, 0) << QSize(800, 800);
    // One saved coordinate is enough to count as placed. The other keeps the value the window has
    // anyway, which is 0 here.
    QTest::newRow("only Top saved: Left stays where it was")
        << "[Default]\nTop=200\n" + designed << true << QPoint(0, 200) << designedSize;
    // Width and height are judged separately: the unusable 0 becomes the designed 222, and the
    // good 300 is kept. The row after this one does the same for the height.
    QTest::newRow("zero width") << QByteArray("[Default]\nWidth=0\nHeight=300\n") << false
                                << QPoint() << QSize(222, 300);
    QTest::newRow("negative height")
        << QByteArray("[Default]\nWidth=300\nHeight=-5\n") << false << QPoint() << QSize(300, 129);
    QTest::newRow("too small for the status panel")
        << QByteArray("[Default]\nWidth=150\nHeight=60\n") << false << QPoint() << designedSize;
    QTest::newRow("smallest 32-bit sizes")
        << QByteArray("[Default]\nWidth=-2147483648\nHeight=-2147483648\n") << false << QPoint()
        << designedSize;
}

void TestWindow::savedGeometry() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, placed);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    QVERIFY(writeFile(iniPath(), settings));
    createWindow(false);
    // An unshown window has no borders yet, so its inner size and the saved outer size are the
    // same number here.
    QCOMPARE(m_form->size(), size);
    // Placed by the program, or left to the window manager.
    QCOMPARE(m_form->testAttribute(Qt::WA_Moved), placed);
    // Without a saved place there is no position to compare: where the window then goes is the
    // window manager's decision.
    if (placed)
        QCOMPARE(m_form->pos(), place);
    m_form->close();
    // The file must now hold the corrected values and not the ones it was given, so an unusable
    // entry does not survive a start and a close.
    const QByteArray ini = readAll(iniPath());
    QCOMPARE(QSize(iniValue(ini, "Width").toInt(), iniValue(ini, "Height").toInt()), size);
    if (placed)
        QCOMPARE(QPoint(iniValue(ini, "Left").toInt(), iniValue(ini, "Top").toInt()), place);
}

// Offscreen the screen is 800 x 800: a view worked in gets at least 600 x 420,
// on the screen; the main view keeps its designed size, and no view shrinks
// the window.
void TestWindow::viewsGrowForWork_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("presses");
    // The least client size, or none where the saved frame stays as it is.
    QTest::addColumn<QSize>("least");

    // The least size for a view that is worked in. Both the file list and the editor use it, and
    // the main view does without.
    const QSize working(600, 420);
    QTest::newRow("main view at the designed size")
        << QByteArray() << QStringList{} << QSize(222, 129);
    QTest::newRow("file list from the designed size")
        << QByteArray() << QStringList{"SpeedButton7"} << working;
    QTest::newRow("editor from the designed size")
        << QByteArray() << QStringList{"SpeedButton9"} << working;
    QTest::newRow("editor and preview from the designed size")
        << QByteArray() << QStringList{"SpeedButton9", "SpeedButton21"} << working;
    // Growing goes one way. After the return to the main view the window keeps the larger size and
    // does not jump between the two at each change of view.
    QTest::newRow("back in the main view, the size stays")
        << QByteArray() << QStringList{"SpeedButton7", "SpeedButton1"} << working;
    // 700 x 500 is already above the least size in both directions, so opening the editor must not
    // touch it. The invalid QSize tells the test to compare with the saved numbers.
    QTest::newRow("a larger window keeps its size")
        << QByteArray("[Default]\nWidth=700\nHeight=500\n") << QStringList{"SpeedButton9"}
        << QSize();
    // From 500, 400 a window 600 wide and 420 high would reach to 1100 and 820 on a screen of 800
    // x 800. It has to move up and left while it grows.
    QTest::newRow("near the bottom right corner: grows onto the screen")
        << QByteArray("[Default]\nTop=400\nLeft=500\n") << QStringList{"SpeedButton7"} << working;
}

void TestWindow::viewsGrowForWork() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, presses);
    QFETCH(QSize, least);
    if (!settings.isEmpty())
        QVERIFY(writeFile(iniPath(), settings));
    createWindow();
    // The borders have to be known before the view is changed, since both the growth and the check
    // that the frame stays on the screen depend on them.
    QTRY_VERIFY(m_form->frameGeometry() != m_form->geometry());
    pressAll(presses);
    // Three kinds of row: without presses the frame is exactly the designed one, without a least
    // size it is exactly the saved one, and otherwise the inner size may be larger than the least
    // size but not smaller.
    if (presses.isEmpty())
        QTRY_COMPARE(m_form->frameGeometry().size(), least);
    else if (!least.isValid())
        QTRY_COMPARE(m_form->frameGeometry().size(), QSize(iniValue(settings, "Width").toInt(),
                                                           iniValue(settings, "Height").toInt()));
    else
        QTRY_VERIFY2(
            m_form->width() >= least.width() && m_form->height() >= least.height(),
            qPrintable(QStringLiteral("%1 x %2").arg(m_form->width()).arg(m_form->height())));
    // Checked in every row, the ones that do not grow included. The frame is used and not the
    // inner area, so that the title bar stays reachable too.
    const QRect screen = m_form->screen()->availableGeometry();
    QVERIFY2(screen.contains(m_form->frameGeometry()), "the window stays on the screen");
}

// Made as small as it goes, each view still shows every control whole.
void TestWindow::viewsWorkAtTheirMinimum_data() {
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("controls");

    QTest::newRow("main view") << QStringList{}
                               << QStringList{"SpeedButton8",  "SpeedButton7",  "SpeedButton9",
                                              "SpeedButton12", "SpeedButton10", "SpeedButton11",
                                              "Label1",        "TotF",          "Label2",
                                              "BatName",       "Label3",        "BMode"};
    // The mode's longest text. The label has to fit in the smallest window in this state too, not
    // just with the text it starts with.
    QTest::newRow("main view in Save and Execute mode")
        << QStringList{"SpeedButton12", "SpeedButton12"} << QStringList{"BMode"};
    QTest::newRow("file list") << QStringList{"SpeedButton7"}
                               << QStringList{"SpeedButton1", "SpeedButton3", "SpeedButton2",
                                              "ListBox1"};
    QTest::newRow("editor") << QStringList{"SpeedButton9"}
                            << QStringList{"SpeedButton13", "SpeedButton15", "SpeedButton14",
                                           "SpeedButton16", "SpeedButton17", "SpeedButton18",
                                           "SpeedButton19", "SpeedButton20", "SpeedButton21",
                                           "SpeedButton25", "Memo1"};
    QTest::newRow("editor and preview with a warning")
        << QStringList{"SpeedButton9", "SpeedButton21"}
        << QStringList{"SpeedButton21", "Memo1", "Memo3", "Label4"};
}

void TestWindow::viewsWorkAtTheirMinimum() {
    QFETCH(QStringList, presses);
    QFETCH(QStringList, controls);
    createWindow();
    // A warning that wraps over lines: a line break in a comment, which no
    // escaping can hide.
    putInList({"/pictures/summer holiday/beach\nday.png"});
    // The last token lies in a shell comment. The name's line break ends that comment, so the rest
    // of the name would be run as a command, and the preview has to warn even with Quote Names on.
    memo()->setPlainText(QStringLiteral("convert $1 $4.jpg # $4"));
    pressAll(presses);
    // The warning takes height of its own. Shrinking before it has come up would measure a view
    // that needs less room than the one under test.
    if (presses.contains("SpeedButton21")) {
        QTRY_VERIFY(child("Label4")->isVisible());
    }
    // Qt holds a resize at the minimum size, so asking for one pixel gives the smallest window a
    // user can drag. The next line makes sure that this happened.
    m_form->resize(1, 1);
    QCOMPARE(m_form->size(), m_form->minimumSize());
    // No receiver is named, so the pending layout requests of all widgets are delivered, those of
    // nested panels and of the splitter included.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    for (const QString& name : controls) {
        QWidget* control = child(name.toLatin1().constData());
        QVERIFY2(control->isVisible(), qPrintable(name));
        // A label's place may be wider than the window: its text must not be.
        QSize size = control->size();
        // A wrapping label is as wide as it stands and needs the height its text takes at that
        // width. One without wrapping is judged by its size hint, that is, by its whole text on
        // one line.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            size = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                     : label->sizeHint();
            QVERIFY2(label->height() >= size.height(),
                     qPrintable(name + " has the height of its text"));
        }
        // The place starts at the control's corner in window coordinates but has the size needed
        // by the text. A label whose text is cut off fails even if the label itself lies inside
        // the window.
        const QRect place(control->mapTo(m_form.get(), QPoint(0, 0)), size);
        QVERIFY2(m_form->rect().contains(place), qPrintable(name + " lies inside the window"));
    }
    // The lists and editors show a few lines each.
    if (controls.contains("ListBox1"))
        QVERIFY(list()->viewport()->height() >= 4 * 16);
    for (const char* edit : {"Memo1", "Memo3"}) {
        if (controls.contains(edit)) {
            auto* text = child<QPlainTextEdit>(edit);
            // Measured in lines of the font in use and not in pixels, so the check still means
            // three readable lines with another font.
            QVERIFY2(text->viewport()->height() >= 3 * text->fontMetrics().lineSpacing(), edit);
        }
    }
}

// Installed or in a read-only folder, the settings and the run file lie in
// per-user folders that may not exist yet.
void TestWindow::perUserFoldersMadeOnFirstUse() {
    const QString config = m_dir->filePath(QStringLiteral("config/zembrot"));
    const QString state = m_dir->filePath(QStringLiteral("state/zembrot"));
    // Three places in this order: the settings file, the folder for the run file with its
    // separator, and the program's own folder. None of the three has been created, so whatever
    // exists afterwards was made by the window.
    const zembrot::ProgramFiles files{(config + "/ZEMBROT.INI").toStdString(),
                                      (state + "/").toStdString(), "/opt/zembrot/"};
    // createWindow passes one folder for everything, so the window is constructed here with the
    // separate places. It stays unshown, since neither running nor closing needs it on the screen.
    m_form = std::make_unique<TForm1>(*m_dialogs, *m_launcher, files);
    chooseRunInTerminal();
    QCOMPARE(m_form->dialogInitialDirectory(zembrot::DialogId::OpenScript),
             QStringLiteral("/opt/zembrot"));
    // Adds names the way a drop does, without building drag events. Tests that are not about
    // dropping use it to fill the list, together with the count label.
    m_form->WMDropFiles(NameListOf({"/data/a.txt"}));
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("echo $1"));
    press("SpeedButton8");
    QCOMPARE(m_dialogs->errors, QStringList());
    // The first run has to create the state folder before it can write the file it then gives to
    // the launcher.
    QCOMPARE(m_launcher->launched, QStringList{state + "/RUN_BAT.BAT"});
    QCOMPARE(readAll(state + "/RUN_BAT.BAT"), QByteArray("echo /data/a.txt\n"));
    m_form->close();
    // The settings folder is a different one and is not needed until the window closes, which is
    // the first time something is written there.
    const QByteArray ini = readAll(config + "/ZEMBROT.INI");
    QCOMPARE(iniValue(ini, "Script"), state + "/RUN_BAT.BAT");
    // The folders are the user's alone.
    for (const QString& folder : {config, state})
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
}

void TestWindow::perUserSettingsFolderThatCannotBeMade() {
    // A regular file where a folder should be: refused for root too.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("config")), "not a folder"));
    // The path leads through the regular file just written, so creating "config/zembrot" must
    // fail, and the settings cannot be saved.
    const QString settingsFile = m_dir->filePath(QStringLiteral("config/zembrot/ZEMBROT.INI"));
    const zembrot::ProgramFiles files{settingsFile.toStdString(), programDirectory().toStdString(),
                                      programDirectory().toStdString()};
    m_form = std::make_unique<TForm1>(*m_dialogs, *m_launcher, files);
    m_form->show();
    QString message;
    m_modal->expectMessageBox(&message);
    press("SpeedButton11");
    QVERIFY(m_modal->allAnswered());
    // The user is told the file that could not be written. The folder whose creation failed on the
    // way is not what the message names.
    QCOMPARE(message, QStringLiteral("Unable to write to %1.").arg(settingsFile));
    QVERIFY(!m_form->isVisible());
}

// ---- run ----

// The batch gets each name's bytes as listed: UTF-8, a byte that is not
// UTF-8, a line break inside a name.
void TestWindow::runFromButton() {
    createWindow();
    chooseRunInTerminal();
    m_form->WMDropFiles(NameListOf(
        {"/data/a.txt", "/data/caf\xc3\xa9 list.txt", "/data/caf\xe9 old.png", "/x\ny"}));
    // The two lines differ in quoting. Inside the script's own double quotes the name goes in as
    // it is; the bare $4 gets single quotes where its value needs them. So "/data/a.txt" gives
    // copy a, and "/x\ny" gives copy 'x\ny'.
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("echo \"$1\"\ncopy $4"));
    press("SpeedButton8");

    const QString runFile = programDirectory() + "RUN_BAT.BAT";
    QCOMPARE(m_launcher->launched, QStringList{runFile});
    // Each name escaped where it needs it: quoted names are on by default.
    QCOMPARE(readAll(runFile),
             QByteArray("echo \"/data/a.txt\"\ncopy a\n"
                        "echo \"/data/caf\xc3\xa9 list.txt\"\ncopy 'caf\xc3\xa9 list'\n"
                        "echo \"/data/caf\xe9 old.png\"\ncopy 'caf\xe9 old'\n"
                        "echo \"/x\ny\"\ncopy 'x\ny'\n"));
    // A run uses up the list, and here it was started from the main view, so the model, the view
    // and the count label must all be at zero at once.
    QCOMPARE(m_form->fileList().count(), std::size_t(0));
    QCOMPARE(list()->model()->rowCount(), 0);
    QCOMPARE(text("TotF"), QStringLiteral("0"));
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestWindow::launchFailureShownAfterRun() {
    createWindow();
    chooseRunInTerminal();
    // Makes the launcher's start fail with this text. Everything before the start, the writing of
    // the run file included, goes on as usual.
    m_launcher->failure = "Unable to run " + (programDirectory() + "RUN_BAT.BAT").toStdString();
    m_form->WMDropFiles(NameListOf({"/data/a.txt"}));
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("echo $1"));
    // What the window shows while the box is up: the run has ended as it would have.
    QString message;
    QString countShown;
    // Starts at 1 so that the 0 checked at the end can only come from the callback.
    std::size_t listed = 1;
    // The values are read while the box is open. After the press they would be the same even if
    // the list were cleared only once the user had answered.
    m_modal->expect("QMessageBox", [&](QWidget* widget) {
        auto* box = static_cast<QMessageBox*>(widget);
        message = box->windowTitle() + ": " + box->text();
        countShown = text("TotF");
        listed = m_form->fileList().count();
        box->accept();
    });
    press("SpeedButton8");
    QVERIFY(m_modal->allAnswered());
    QCOMPARE(message,
             QStringLiteral("Zembrot V1.00: Unable to run %1RUN_BAT.BAT.").arg(programDirectory()));
    QCOMPARE(countShown, QStringLiteral("0"));
    QCOMPARE(listed, std::size_t(0));
    // The batch was written before the launch failed and is still there, so it can be started by
    // hand.
    QCOMPARE(readAll(programDirectory() + "RUN_BAT.BAT"), QByteArray("echo /data/a.txt\n"));
    QVERIFY(m_form->isVisible());
}

void TestWindow::fileDialogsKeepTheirNames() {
    const QString in = m_dir->filePath(QStringLiteral("in"));
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    // Each kind of dialog has a start folder of its own in the settings. Two different ones show
    // whether they get mixed up.
    QVERIFY(writeFile(iniPath(),
                      "[Files]\nFilesDir=" + in.toUtf8() + "/\nBatchDir=" + out.toUtf8() + "/\n"));
    createWindow();
    // The second confirmation takes two files; the last of them is remembered.
    m_dialogs->answers = {
        {in + "/one.txt"}, {in + "/three.txt", m_dir->path() + "/two.txt"}, {out + "/run.bat"}};
    press("SpeedButton7");
    // Each press uses up the next entry of the answers, so the order of the presses has to match
    // the order in which the answers were given.
    press("SpeedButton3");
    press("SpeedButton3");
    press("SpeedButton1");
    press("SpeedButton12"); // Save: the run asks for the batch file
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("echo $1"));
    press("SpeedButton8");

    QCOMPARE(m_dialogs->calls.size(), 3);
    QCOMPARE(m_dialogs->calls[0].id, zembrot::DialogId::OpenFiles);
    // Compares the start of the path, because the settings hold the folder with a trailing slash
    // and the dialog may be given it with or without.
    QVERIFY(m_dialogs->calls[0].initialDirectory.startsWith(in));
    QCOMPARE(m_dialogs->calls[0].lastFileName, QString());
    // The second dialog is offered the file confirmed in the first, whereas the first had nothing
    // to offer. After the second it would be "two.txt", the last of its two files.
    QCOMPARE(m_dialogs->calls[1].lastFileName, in + "/one.txt");
    QCOMPARE(m_dialogs->calls[2].id, zembrot::DialogId::SaveBatch);
    // All three files in the order they were confirmed, across both dialogs. Choosing a file does
    // not replace the ones chosen earlier.
    QCOMPARE(readAll(out + "/run.bat"), ("echo " + in + "/one.txt\necho " + in +
                                         "/three.txt\necho " + m_dir->path() + "/two.txt\n")
                                            .toUtf8());
    QVERIFY(m_dialogs->calls[2].initialDirectory.startsWith(out));
    // The batch dialog remembers names separately: the files picked before must not be offered as
    // the name of the batch.
    QCOMPARE(m_dialogs->calls[2].lastFileName, QString());
    QCOMPARE(QString::fromStdString(m_form->batchFilePath()), out + "/run.bat");
    // In Save mode the batch is written and not started.
    QVERIFY(m_launcher->launched.isEmpty());

    m_form->close();
    const QByteArray ini = readAll(iniPath());
    // Taken from the last file confirmed, "two.txt", which lies in the folder above "in". The
    // start folder therefore follows the user's choice and is not the one read at start.
    QCOMPARE(iniValue(ini, "FilesDir"), m_dir->path() + "/");
    QCOMPARE(iniValue(ini, "BatchDir"), out + "/");
    QCOMPARE(iniValue(ini, "Script"), out + "/run.bat");
}

// ---- script editor ----

void TestWindow::tokenButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("before");
    // The selection's fixed end and the caret. Equal numbers mean a caret without a selection, and
    // a position before the anchor means a selection made backwards.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");

    QTest::newRow("&1 in an empty editor") << "SpeedButton16"
                                           << "" << 0 << 0 << "$1" << 2;
    QTest::newRow("&2 at the caret") << "SpeedButton17"
                                     << "ab" << 1 << 1 << "a$2b" << 3;
    // The selected "X" lies between 5 and 6. The token has two characters and replaces it, which
    // puts the caret at 5 + 2 = 7.
    QTest::newRow("&3 replaces the selection") << "SpeedButton18"
                                               << "copy X to Y" << 5 << 6 << "copy $3 to Y" << 7;
    // Anchor 3 and caret 1 select "bc". The insertion begins at the smaller of the two, so the
    // caret ends at 1 + 2 = 3 just as with a forward selection.
    QTest::newRow("&4 replaces a backward selection") << "SpeedButton19"
                                                      << "abcd" << 3 << 1 << "a$4d" << 3;
    // In "ab\ncd" the break is the character at position 2, so 1 to 4 covers "b", the break and
    // "c". Replacing them joins the two lines to "a$5d".
    QTest::newRow("&5 replaces a selection over a line break") << "SpeedButton20"
                                                               << "ab\ncd" << 1 << 4 << "a$5d" << 3;
}

void TestWindow::tokenButtons() {
    QFETCH(QString, button);
    QFETCH(QString, before);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, after);
    QFETCH(int, caret);
    createWindow();
    press("SpeedButton9");
    auto* memo = child<QPlainTextEdit>("Memo1");
    memo->setPlainText(before);
    QTextCursor cursor = memo->textCursor();
    // The first call moves both ends to the anchor, and the second moves only the caret. In the
    // other order the selection would be lost.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    press(button.toLatin1().constData());
    QCOMPARE(memo->toPlainText(), after);
    QCOMPARE(memo->textCursor().position(), caret);
    QVERIFY(!memo->textCursor().hasSelection());
}

// The click handler finds its token by the sender's "tag". A QVariant without a number converts to
// 0, the same as a real tag of 0, so the last two rows would fail if that 0 were taken for a
// token's tag.
void TestWindow::tokenOtherTags_data() {
    QTest::addColumn<QVariant>("tag");
    QTest::newRow("tag 5") << QVariant(5);
    QTest::newRow("tag -1") << QVariant(-1);
    QTest::newRow("no tag") << QVariant();
    QTest::newRow("a tag that is no number") << QVariant(QStringLiteral("x"));
}

void TestWindow::tokenOtherTags() {
    QFETCH(QVariant, tag);
    createWindow();
    auto* memo = child<QPlainTextEdit>("Memo1");
    memo->setPlainText(QStringLiteral("keep"));
    // A plain object is enough, as the handler takes a QObject. It lets the test hand over tags
    // that none of the window's buttons has.
    QObject sender;
    sender.setProperty("tag", tag);
    m_form->SpeedButton16Click(&sender);
    QCOMPARE(memo->toPlainText(), QStringLiteral("keep"));
}

void TestWindow::altDigitInEditor() {
    QVERIFY(createActiveWindow());
    press("SpeedButton9");
    auto* memo = child<QPlainTextEdit>("Memo1");
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("copy "));
    // Sent to the editor and not to the button, as the keyboard does it. That needs the active
    // window made at the start, or the shortcut would not be found.
    QTest::keyClick(memo, Qt::Key_5, Qt::AltModifier);
    QTRY_COMPARE(memo->toPlainText(), QStringLiteral("copy $5"));
    // The focus stays in the editor, so typing goes on behind the token.
    QTest::keyClicks(memo, QStringLiteral(" x"));
    QTRY_COMPARE(memo->toPlainText(), QStringLiteral("copy $5 x"));
    QVERIFY(memo->hasFocus());
}

// Alt+1 inserts its token before the keys already queued behind it are
// handled, as a fast typist sends them.
void TestWindow::tokenKeyBeforeQueuedKeys() {
    QVERIFY(createActiveWindow());
    press("SpeedButton9");
    auto* memo = child<QPlainTextEdit>("Memo1");
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("A"));
    QTest::keyClick(memo, Qt::Key_1, Qt::AltModifier);
    QTest::keyClicks(memo, QStringLiteral("xyz"));
    // Compared at once and without waiting. If the insertion were put off until the button's press
    // animation had ended, the letters typed behind the key would already be in the text and the
    // token would come after them.
    QCOMPARE(memo->toPlainText(), QStringLiteral("A$1xyz"));
    // The button shows the press, then comes up again.
    QVERIFY(child<QToolButton>("SpeedButton16")->isDown());
    // Releasing the button takes the event loop, which the waiting macro keeps running.
    QTRY_VERIFY(!child<QToolButton>("SpeedButton16")->isDown());
}

// How the editor came to hold its script before the question may come.
void TestWindow::editScript(const QString& how) {
    press("SpeedButton9");
    auto* memo = child<QPlainTextEdit>("Memo1");
    // Used for loading and for saving, so after "typed saved" the editor's script has this file as
    // its own, just as after "loaded".
    const QString script = m_dir->filePath(QStringLiteral("script.bsc"));
    // The words are looked for and not read in turn, so the order is that of the code: "loaded
    // typed" and "typed loaded" would do the same.
    if (how.contains(QLatin1String("loaded"))) {
        QVERIFY(writeFile(script, "echo \"$1\"\r\n"));
        m_dialogs->answers.push_back({script});
        press("SpeedButton15");
    }
    if (how.contains(QLatin1String("typed"))) {
        // After a load the caret need not be at the end. Moving it there makes the typed text
        // follow what was loaded, which the comparisons with the saved bytes rely on.
        memo->moveCursor(QTextCursor::End);
        // Typed key by key, because setPlainText would reset the document's modified mark and the
        // script would not count as changed.
        QTest::keyClicks(memo, QStringLiteral("cp \"$1\" /backup"));
    }
    if (how.contains(QLatin1String("saved"))) {
        // The Save button asks for a name, so it needs an answer of its own.
        m_dialogs->answers.push_back({script});
        press("SpeedButton14");
    }
    if (how.contains(QLatin1String("emptied")))
        memo->selectAll(), QTest::keyClick(memo, Qt::Key_Delete);
}

// Whether the question comes depends on a change that is not saved and on a script that is not
// empty. The answer then decides whether the window closes, and Save closes only when the saving
// was carried through.
void TestWindow::unsavedScriptOnClose_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<SaveChangesAnswer>("answer");
    QTest::addColumn<bool>("saveConfirmed"); // the save dialog, when Save runs it
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    const auto save = SaveChangesAnswer::Save;
    const auto discard = SaveChangesAnswer::Discard;
    const auto cancel = SaveChangesAnswer::Cancel;
    QTest::newRow("typed, Save saves and closes") << "typed" << save << true << true << true;
    // No name is given to the save dialog, so nothing was saved. Closing now would lose the script
    // although the user had asked to keep it.
    QTest::newRow("typed, Save then a cancelled save dialog stays open")
        << "typed" << save << false << true << false;
    QTest::newRow("typed, Discard closes") << "typed" << discard << false << true << true;
    QTest::newRow("typed, Cancel stays open") << "typed" << cancel << false << true << false;
    QTest::newRow("loaded and changed asks") << "loaded typed" << cancel << false << true << false;
    QTest::newRow("loaded and changed, Save writes its file without a dialog")
        << "loaded typed" << save << false << true << true;
    // In the rows that ask nothing the prepared answer is Cancel: a question asked against the
    // rule would keep the window open and be noticed twice.
    QTest::newRow("loaded and unchanged asks nothing")
        << "loaded" << cancel << false << false << true;
    QTest::newRow("typed and saved asks nothing")
        << "typed saved" << cancel << false << false << true;
    QTest::newRow("typed and emptied asks nothing")
        << "typed emptied" << cancel << false << false << true;
    QTest::newRow("never typed asks nothing") << "" << cancel << false << false << true;
}

void TestWindow::unsavedScriptOnClose() {
    QFETCH(QString, how);
    QFETCH(SaveChangesAnswer, answer);
    QFETCH(bool, saveConfirmed);
    QFETCH(bool, asked);
    QFETCH(bool, closed);

    createWindow();
    editScript(how);
    const QString saved = m_dir->filePath(QStringLiteral("saved on close.bsc"));
    m_dialogs->saveAnswer = answer;
    if (saveConfirmed)
        m_dialogs->answers.push_back({saved});
    m_form->close();

    QCOMPARE(m_dialogs->saveQuestions, asked ? 1 : 0);
    QCOMPARE(m_form->isVisible(), !closed);
    // A close that was called off writes no settings.
    QCOMPARE(QFile::exists(iniPath()), closed);
    // What was typed, without a line end added: saving leaves the last line as the user left it.
    if (saveConfirmed)
        QCOMPARE(readAll(saved), QByteArray("cp \"$1\" /backup"));
    // A script with a file is saved there, and no dialog is asked.
    if (answer == SaveChangesAnswer::Save && how.contains(QLatin1String("loaded"))) {
        QCOMPARE(readAll(m_dir->filePath(QStringLiteral("script.bsc"))),
                 QByteArray("echo \"$1\"\r\ncp \"$1\" /backup"));
        QCOMPARE(m_dialogs->calls.size(), 1);
    }
    // The rows that stay open are closed a second time with another answer. That proves that
    // calling the first close off left the window able to close.
    if (!closed) {
        // The script is still there, and the question comes again next time.
        QCOMPARE(m_form->ScriptText(),
                 QStringLiteral("%1cp \"$1\" /backup")
                     .arg(how.contains(QLatin1String("loaded")) ? QStringLiteral("echo \"$1\"\r\n")
                                                                : QString()));
        m_dialogs->saveAnswer = SaveChangesAnswer::Discard;
        m_form->close();
        QVERIFY(!m_form->isVisible());
    }
}

// Opening another script would replace the one in the editor, so the same question comes first.
// Unlike at closing, the refusal has to be visible in the text that stays.
void TestWindow::unsavedScriptOnOpen_data() {
    QTest::addColumn<SaveChangesAnswer>("answer");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("Save saves, then loads") << SaveChangesAnswer::Save << true;
    QTest::newRow("Discard loads") << SaveChangesAnswer::Discard << true;
    QTest::newRow("Cancel keeps the script and opens no dialog")
        << SaveChangesAnswer::Cancel << false;
}

void TestWindow::unsavedScriptOnOpen() {
    QFETCH(SaveChangesAnswer, answer);
    QFETCH(bool, loaded);

    createWindow();
    editScript(QStringLiteral("typed"));
    const QString saved = m_dir->filePath(QStringLiteral("kept.bsc"));
    const QString other = m_dir->filePath(QStringLiteral("other.bsc"));
    QVERIFY(writeFile(other, "echo other"));
    m_dialogs->saveAnswer = answer;
    // Answers are used in turn, and the save dialog comes before the open dialog. Its file
    // therefore has to be put in first, and only in the row that reaches it.
    if (answer == SaveChangesAnswer::Save)
        m_dialogs->answers.push_back({saved});
    m_dialogs->answers.push_back({other});
    press("SpeedButton15");

    QCOMPARE(m_dialogs->saveQuestions, 1);
    QCOMPARE(m_form->ScriptText(),
             loaded ? QStringLiteral("echo other") : QStringLiteral("cp \"$1\" /backup"));
    QCOMPARE(QFile::exists(saved), answer == SaveChangesAnswer::Save);
    // A freshly loaded script is no unsaved change.
    m_dialogs->answers.clear();
    // A loaded script closes without a question, so the count stays at 1. After Cancel the typed
    // text is still unsaved, the question comes again and makes 2, and Cancel keeps the window
    // open until the answer is changed below.
    m_form->close();
    QCOMPARE(m_dialogs->saveQuestions, loaded ? 1 : 2);
    m_dialogs->saveAnswer = SaveChangesAnswer::Discard;
    m_form->close();
    QVERIFY(!m_form->isVisible());
}

// The script's file name comes first, with a star while it differs from the file, then the
// program's name. Without a file the designed caption stands alone, and typing does not add a star
// to it.
void TestWindow::titleNamesTheScript_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("title");

    QTest::newRow("no script file: the designed caption") << QStringList{} << "Zembrot";
    QTest::newRow("typed, no file yet") << QStringList{"type"} << "Zembrot";
    QTest::newRow("opened") << QStringList{"open to-jpeg.bsc"} << "to-jpeg.bsc \u2014 Zembrot";
    QTest::newRow("opened and changed")
        << QStringList{"open to-jpeg.bsc", "type"} << "to-jpeg.bsc* \u2014 Zembrot";
    // Going back with Undo to the state that was loaded counts as unchanged, so the star must go
    // without a save.
    QTest::newRow("changed and undone")
        << QStringList{"open to-jpeg.bsc", "type", "undo"} << "to-jpeg.bsc \u2014 Zembrot";
    QTest::newRow("changed and saved with Ctrl+S")
        << QStringList{"open to-jpeg.bsc", "type", "ctrl+s"} << "to-jpeg.bsc \u2014 Zembrot";
    QTest::newRow("typed and saved as another")
        << QStringList{"type", "save new one.bsc"} << "new one.bsc \u2014 Zembrot";
    // "[*]" is the mark at which Qt places its star in a window title. A file name with the same
    // characters has to be escaped, or they would vanish from the title and the star would turn up
    // in the middle of the name.
    QTest::newRow("a name with the placeholder in it")
        << QStringList{"open a[*].bsc", "type"} << "a[*].bsc* \u2014 Zembrot";
    QTest::newRow("a load that fails keeps the name")
        << QStringList{"open to-jpeg.bsc", "open missing.bsc"} << "to-jpeg.bsc \u2014 Zembrot";
}

// The window's title as the window system shows it.
void TestWindow::titleNamesTheScript() {
    QFETCH(QStringList, steps);
    QFETCH(QString, title);
    QVERIFY(createActiveWindow());
    press("SpeedButton9");
    QString message;
    for (const QString& step : steps) {
        // Everything behind the first blank, so "save new one.bsc" yields "new one.bsc" with its
        // own blank kept. A step of one word yields an empty name, which its branch does not use.
        const QString name = step.section(QLatin1Char(' '), 1);
        const QString file = m_dir->filePath(name);
        if (step.startsWith(QLatin1String("open"))) {
            // One name is left unwritten, and its load ends in a message box. The box has to be
            // announced before the press further down.
            if (name != QLatin1String("missing.bsc"))
                QVERIFY(writeFile(file, "echo $1\r\n"));
            else
                m_modal->expectMessageBox(&message);
            m_dialogs->answers.push_back({file});
            press("SpeedButton15");
        } else if (step == QLatin1String("type")) {
            QTest::keyClicks(memo(), QStringLiteral("rm $1"));
        } else if (step == QLatin1String("undo")) {
            QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
        } else if (step == QLatin1String("ctrl+s")) {
            QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
        } else if (step.startsWith(QLatin1String("save"))) {
            m_dialogs->answers.push_back({file});
            press("SpeedButton14");
        }
    }
    QVERIFY(m_modal->allAnswered());
    // Read from the native window: there the "[*]" mark has been replaced by the star or by
    // nothing, while the widget's windowTitle() still holds the mark.
    QTRY_COMPARE(m_form->windowHandle()->title(), title);
    // The main view's label keeps its designed texts.
    press("SpeedButton13");
    // In every row with steps there is text in the editor at the end, also after Undo and after
    // the failed load, so the label says the same in all of them.
    QCOMPARE(text("BatName"), steps.isEmpty() ? QStringLiteral("<No Script Exists>")
                                              : QStringLiteral("<Script Present>"));
}

void TestWindow::ctrlSSavesToItsFile_data() {
    QTest::addColumn<QByteArray>("file");    // the script file opened, when not empty
    QTest::addColumn<bool>("readOnly");      // given the read-only mark after opening
    QTest::addColumn<bool>("byButton");      // the toolbar's Save, not Ctrl+S
    QTest::addColumn<bool>("dialog");        // the save dialog is asked
    QTest::addColumn<QByteArray>("written"); // what the file saved to holds

    // The text is typed behind the loaded line. Its CR LF stays as it was, and the new last line
    // gets no line end.
    QTest::newRow("opened: back to its file without a dialog")
        << QByteArray("echo $1\r\n") << false << false << false << QByteArray("echo $1\r\nrm $1");
    QTest::newRow("Windows-1252 and a byte-order mark stay") << QByteArray("\xef\xbb\xbf"
                                                                           "echo $1\r\n")
                                                             << false << false << false
                                                             << QByteArray("\xef\xbb\xbf"
                                                                           "echo $1\r\nrm $1");
    // The byte E9 is "é" in Windows-1252. Saving must write that one byte again and not the two
    // bytes UTF-8 would use, or an edit elsewhere in the script would change this line as well.
    QTest::newRow("Windows-1252 bytes stay") << QByteArray("echo caf\xe9\r\n") << false << false
                                             << false << QByteArray("echo caf\xe9\r\nrm $1");
    QTest::newRow("no file yet: the designed dialog")
        << QByteArray() << false << false << true << QByteArray("rm $1");
    // Its file cannot be written back to, so Ctrl+S falls back to asking for a name, as for a
    // script that has no file.
    QTest::newRow("a read-only file: the dialog")
        << QByteArray("echo $1\r\n") << true << false << true << QByteArray("echo $1\r\nrm $1");
    QTest::newRow("the toolbar's Save asks, as designed")
        << QByteArray("echo $1\r\n") << false << true << true << QByteArray("echo $1\r\nrm $1");
}

void TestWindow::ctrlSSavesToItsFile() {
    QFETCH(QByteArray, file);
    QFETCH(bool, readOnly);
    QFETCH(bool, byButton);
    QFETCH(bool, dialog);
    QFETCH(QByteArray, written);
    QVERIFY(createActiveWindow());
    press("SpeedButton9");
    const QString script = m_dir->filePath(QStringLiteral("to-jpeg.bsc"));
    if (!file.isEmpty()) {
        QVERIFY(writeFile(script, file));
        m_dialogs->answers.push_back({script});
        press("SpeedButton15");
    }
    // Done after the load, so the script is open from a file that became read-only later. The
    // state has to be looked at when saving and not only when opening.
    if (readOnly)
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner));
    memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo(), QStringLiteral("rm $1"));
    const QString chosen = m_dir->filePath(QStringLiteral("chosen.bsc"));
    // Given in every row. Where no dialog is due the answer stays unused, and a dialog that came
    // all the same would find it, save to the wrong file and fail both checks below.
    m_dialogs->answers.push_back({chosen});
    // The opening has already used the dialogs once in some rows. Counting from here leaves that
    // call out.
    const qsizetype callsBefore = m_dialogs->calls.size();
    if (byButton)
        press("SpeedButton14");
    else
        QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(m_dialogs->calls.size() - callsBefore, dialog ? 1 : 0);
    QCOMPARE(readAll(dialog ? chosen : script), written);
    // The mark that puts the star in the title must be cleared by both ways of saving.
    QVERIFY(!m_form->isWindowModified());
    // Saved: closing asks nothing.
    m_form->close();
    QCOMPARE(m_dialogs->saveQuestions, 0);
}

// ---- preview ----

// The preview is hidden at start; F5 in the editor and the button show and
// hide it, and the typist stays in the editor.
void TestWindow::previewOffAtStartAndToggled() {
    QVERIFY(createActiveWindow());
    press("SpeedButton9");
    auto* button = child<QToolButton>("SpeedButton21");
    // The button shows the pane's state, so it has to follow when the pane is switched by F5 and
    // not by a click.
    QVERIFY(button->isCheckable());
    QVERIFY(!button->isChecked());
    QVERIFY(!child("Panel7")->isVisible());
    QCOMPARE(preview()->accessibleName(), QStringLiteral("Batch Preview"));
    QCOMPARE(child("Label4")->accessibleName(), QStringLiteral("Preview Warnings"));
    QVERIFY(preview()->isReadOnly());
    // The same font in both, so that a command looks the same in the script and in the preview
    // below it.
    QCOMPARE(preview()->font(), memo()->font());

    memo()->setFocus();
    QTRY_VERIFY(memo()->hasFocus());
    QTest::keyClick(memo(), Qt::Key_F5);
    QTRY_VERIFY(child("Panel7")->isVisible());
    QVERIFY(button->isChecked());
    QVERIFY(memo()->hasFocus());
    QTest::keyClick(memo(), Qt::Key_F5);
    QTRY_VERIFY(!child("Panel7")->isVisible());
    QVERIFY(!button->isChecked());
}

// The preview holds what the run then writes; where the run would refuse,
// its reason, without a box or a beep.
void TestWindow::previewShowsTheRunOrItsRefusal_data() {
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("refusal"); // empty: the run writes the preview

    // The wording is that of the error the run itself gives, as the first row of popupItems_data
    // shows. The preview and the run give one reason in the same words.
    QTest::newRow("no files") << QByteArrayList{} << "echo $1"
                              << "No Files have been selected to process";
    QTest::newRow("no script") << QByteArrayList{"/p/a.png"} << ""
                               << "No script exists to process";
    // Names with a blank, a dollar sign and an accent, one without an extension, and one that
    // begins with a dot. The script uses $0 and $1 to $5, so each token meets each kind of name.
    QTest::newRow("names with blanks, dollars and accents")
        << QByteArrayList{"/p/beach day 09.png", "/p/cost $5 12.png", "/p/Z\xc3\xbcrich",
                          "/.hidden"}
        << "convert '$1' 'out/$4.jpg'\necho $0 $2 $3 $5\n"
        << "";
    // Two names and one line: the batch must read "echo a" and "echo b" on separate lines, so a
    // line end is supplied between them where the script has none.
    QTest::newRow("a last line without its line end")
        << QByteArrayList{"/a.txt", "/b.txt"} << "echo $4"
        << "";
}

void TestWindow::previewShowsTheRunOrItsRefusal() {
    QFETCH(QByteArrayList, names);
    QFETCH(QString, script);
    QFETCH(QString, refusal);
    createWindow();
    m_form->WMDropFiles(NameListOf(names));
    memo()->setPlainText(script);
    openPreview();
    // Taken before the run, which empties the list and with it the basis of the preview.
    const QString shown = preview()->toPlainText();
    QVERIFY(child("Label4")->isHidden());
    if (!refusal.isEmpty()) {
        QCOMPARE(shown, refusal);
    } else {
        press("SpeedButton13");
        press("SpeedButton8");
        // The two are compared with each other and not with a text written here. The test thus
        // states that they agree and leaves what is written to runFromButton.
        QCOMPARE(shown, QString::fromUtf8(readAll(programDirectory() + "RUN_BAT.BAT")));
    }
    QCOMPARE(m_dialogs->beeps, 0);
    QVERIFY(m_dialogs->errors.isEmpty());
}

// A summary under the preview when a name would break its command, and a
// mark with the reason on each line that holds one; nothing for a clean batch.
void TestWindow::previewWarns_data() {
    QTest::addColumn<bool>("quoteNames");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QList<int>>("markedLines");

    QTest::newRow("clean") << true << "convert \"$1\" \"out/$4.jpg\"" << QString() << QList<int>{};
    QTest::newRow("unquoted, names quoted: nothing to say")
        << true << "echo start\nconvert $1 out/$4.jpg" << QString() << QList<int>{};
    QTest::newRow("unquoted, Quote Names off")
        << false << "echo start\nconvert $1 out/$4.jpg"
        << "2 names would not reach their command as one word: line 4, \"$1\" unquoted, "
           "\"/p/beach day 09.png\" holds a blank"
        << QList<int>{3, 5};
    // The quote is opened on the first line and swallows what follows. The mark goes where it was
    // opened, the place the user has to change, and not to the end where it is noticed.
    QTest::newRow("a quote left open, said where it opens")
        << true << "echo \"$4\nconvert $1 x"
        << "a double quote opened on line 1 is never closed" << QList<int>{0};
}

void TestWindow::previewWarns() {
    QFETCH(bool, quoteNames);
    QFETCH(QString, script);
    QFETCH(QString, warning);
    QFETCH(QList<int>, markedLines);
    createWindow();
    m_form->resize(600, 700); // every line of the preview in sight
    m_form->WMDropFiles(NameListOf({"/p/beach.png", "/p/beach day 09.png", "/p/it's mine.png"}));
    memo()->setPlainText(script);
    openPreview();
    // The switch is on at start, so one press turns it off. The preview is already open here and
    // has to take up the change.
    if (!quoteNames)
        press("SpeedButton25");
    auto* label = child<QLabel>("Label4");
    QCOMPARE(label->isVisible(), !warning.isEmpty());
    QCOMPARE(label->text(), warning);
    // A screen reader gets the warning itself, not only the label's name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Preview Warnings"));
    QCOMPARE(accessible->text(QAccessible::Description), warning);
    const auto* view = static_cast<PreviewView*>(preview());
    // The keys come from a container whose order is not relied on here, so they are sorted before
    // the comparison.
    QList<int> marked = view->content().problems.keys();
    std::sort(marked.begin(), marked.end());
    QCOMPARE(marked, markedLines);
    // Each marked line's tooltip gives its reasons.
    for (const int line : markedLines) {
        // A cursor made from a block stands at its start. Its rectangle is as thin as the caret,
        // so four pixels are added to land on the first letters of the line.
        QTextCursor cursor(preview()->document()->findBlockByNumber(line));
        const QPoint at = preview()->cursorRect(cursor).center() + QPoint(4, 0);
        QHelpEvent help(QEvent::ToolTip, at, preview()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(preview()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), view->content().problems.value(line));
        QVERIFY(!QToolTip::text().isEmpty());
    }
    // The tooltip is a window of its own, and cleanup would find it still visible.
    QToolTip::hideText();
    // The list and the script are left as they were.
    QCOMPARE(listed().size(), 3);
    QCOMPARE(memo()->toPlainText(), script);
    // The description follows the warning, to none.
    memo()->setPlainText(QStringLiteral("echo \"$1\""));
    // Waits, because the preview follows a change of the script with a delay. The interface is the
    // one fetched earlier, which shows that it reports the present text and not a copy.
    QTRY_COMPARE(accessible->text(QAccessible::Description), QString());
    QVERIFY(!label->isVisible());
}

// A name holding a character that a text view takes for a line break of its
// own (CR, a line or paragraph separator) is shown on its line, so that the
// marks of the lines after it stay on their names.
void TestWindow::previewMarksTheLineOfTheName_data() {
    QTest::addColumn<QByteArray>("oddName");
    QTest::newRow("CR") << QByteArray("/p/a\rb.png");
    QTest::newRow("CR LF") << QByteArray("/p/a\r\nb.png");
    // The three bytes are the UTF-8 form of U+2028. The literal is split because a hexadecimal
    // escape takes every hexadecimal digit that follows it, and the "b" of the name would be read
    // as one.
    QTest::newRow("line separator") << QByteArray("/p/a\xe2\x80\xa8"
                                                  "b.png");
    QTest::newRow("paragraph separator") << QByteArray("/p/a\xe2\x80\xa9"
                                                       "b.png");
}

void TestWindow::previewMarksTheLineOfTheName() {
    QFETCH(QByteArray, oddName);
    createWindow();
    // A line break in a comment is warned even with names quoted.
    m_form->WMDropFiles(NameListOf({oddName, "/p/c\nd.png"}));
    // The second name gives "# /p/c" and, on a line of its own, "d.png". If the first name's odd
    // character began a new line in the view, all line numbers behind it would be off by one, and
    // the last mark would stand on other text.
    memo()->setPlainText(QStringLiteral("# $1"));
    openPreview();
    const auto* view = static_cast<PreviewView*>(preview());
    // The last mark is the second name's, on the line its value starts on.
    QList<int> marked = view->content().problems.keys();
    QVERIFY(!marked.isEmpty());
    std::sort(marked.begin(), marked.end());
    // Looks the line up by its number, as the view does for its marks, and compares the text found
    // there.
    QCOMPARE(preview()->document()->findBlockByNumber(marked.back()).text(),
             QStringLiteral("# /p/c"));
}

// Typing and changes to the list reach the preview by themselves, and an
// emptied list after a run shows its refusal.
void TestWindow::previewFollowsScriptAndList() {
    createWindow();
    m_form->WMDropFiles(NameListOf({"/p/a.png"}));
    openPreview();
    // There is a name but no script yet, so the preview begins with the reason for a refusal and
    // turns into a batch as soon as something is typed.
    QCOMPARE(preview()->toPlainText(), QStringLiteral("No script exists to process"));
    memo()->setFocus();
    QTest::keyClicks(memo(), QStringLiteral("rm $4"));
    // $4 is the name without its folder and extension, so "/p/a.png" gives "rm a". The comparison
    // waits, since the preview is not rebuilt at each key.
    QTRY_COMPARE(preview()->toPlainText(), QStringLiteral("rm a\n"));
    m_form->WMDropFiles(NameListOf({"/p/b.png"}));
    QTRY_COMPARE(preview()->toPlainText(), QStringLiteral("rm a\nrm b\n"));
    // The run happens in another view and empties the list while the preview is out of sight.
    // Coming back must not show the old batch.
    press("SpeedButton13");
    press("SpeedButton8");
    press("SpeedButton9");
    QTRY_COMPARE(preview()->toPlainText(),
                 QStringLiteral("No Files have been selected to process"));
}

// The share the user gives the preview holds while it is hidden and shown again.
void TestWindow::previewKeepsItsShare() {
    createWindow();
    m_form->resize(640, 600);
    openPreview();
    auto* splitter = child<QSplitter>("Splitter1");
    const QList<int> start = splitter->sizes();
    // An odd height cannot be halved, so a difference of one pixel is allowed.
    QVERIFY2(qAbs(start[0] - start[1]) <= 1, "the editor and the preview share the height");
    splitter->setSizes({start[0] + start[1] - 100, 100});
    // Read back instead of using the numbers set above, because the splitter may adjust them to
    // the minimum sizes of its two parts.
    const QList<int> chosen = splitter->sizes();
    press("SpeedButton21");
    press("SpeedButton21");
    QCOMPARE(splitter->sizes(), chosen);
}

// "Quote Names" by its button and by Alt+Q: the preview and the run follow,
// and the choice is kept for the next start.
void TestWindow::quoteNamesToggle() {
    createWindow();
    chooseRunInTerminal();
    activate();
    auto* quote = child<QToolButton>("SpeedButton25");
    QVERIFY(quote->isCheckable() && quote->isChecked());
    QCOMPARE(quote->toolTip(), QStringLiteral("Quote Names (Alt+Q)"));
    QCOMPARE(quote->shortcut(), QKeySequence(QStringLiteral("Alt+Q")));
    // Beside "Preview Batch".
    QCOMPARE(quote->x(), child<QToolButton>("SpeedButton21")->x() + 22);
    m_form->WMDropFiles(NameListOf({"/p/it's mine.png"}));
    memo()->setPlainText(QStringLiteral("rm $1"));
    openPreview();
    // A single quote cannot stand inside single quotes in the shell. The quotes are closed before
    // it, it is written as \' and they are opened again, which gives '/p/it'\''s mine.png'.
    QCOMPARE(preview()->toPlainText(), QStringLiteral("rm '/p/it'\\''s mine.png'\n"));
    QTest::keyClick(memo(), Qt::Key_Q, Qt::AltModifier);
    QTRY_VERIFY(!quote->isChecked());
    // No waiting here: the preview has to be rebuilt along with the switch, and the warning has to
    // be up as well.
    QCOMPARE(preview()->toPlainText(), QStringLiteral("rm /p/it's mine.png\n"));
    QVERIFY(child<QLabel>("Label4")->isVisible());
    QVERIFY(!m_form->expansion().quoteNames);
    press("SpeedButton13");
    // The run takes the same setting as the preview, so the name now goes in without quotes.
    press("SpeedButton8");
    QCOMPARE(readAll(programDirectory() + "RUN_BAT.BAT"), QByteArray("rm /p/it's mine.png\n"));
    m_dialogs->saveAnswer = SaveChangesAnswer::Discard;
    m_form->close();
    QCOMPARE(iniValue(readAll(iniPath()), "QuoteNames"), QStringLiteral("0"));
    // The other switch was not touched and is written too, with its default of 0.
    QCOMPARE(iniValue(readAll(iniPath()), "MoreTokens"), QStringLiteral("0"));
    // A second start in the same folder reads what the first window wrote when it closed.
    createWindow();
    QVERIFY(!child<QToolButton>("SpeedButton25")->isChecked());
}

// "More Tokens" in the editor's menu: three more token buttons after "&5",
// with their keys, and the buttons after them move along.
void TestWindow::moreTokensFromTheEditorMenu() {
    createWindow();
    activate();
    press("SpeedButton9");
    QTRY_VERIFY(memo()->hasFocus());
    const QStringList more{"SpeedButton26", "SpeedButton27", "SpeedButton28"};
    for (const QString& button : more)
        QVERIFY(!child<QToolButton>(button.toLatin1().constData())->isVisible());
    // Alt+6 has no token yet. The key may still put something into the editor, so the check is
    // only for the token, and the editor is cleared afterwards to start from a known text.
    QTest::keyClick(memo(), Qt::Key_6, Qt::AltModifier);
    QVERIFY(!memo()->toPlainText().contains(QLatin1String("$6"))); // no token yet
    memo()->clear();
    // Taken while the extra buttons are hidden, to measure by how much the buttons behind them
    // move.
    const int previewAt = child<QToolButton>("SpeedButton21")->x();

    QMenu* menu = editorMenu();
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        // Searched by object name among the entries of the menu. The editor's menu is made when it
        // is opened, so the item is looked up in the one shown.
        if (action->objectName() == QLatin1String("MoreTokens1"))
            item = action;
    }
    QVERIFY(item && item->isCheckable() && !item->isChecked());
    QCOMPARE(item->text(), QStringLiteral("More &Tokens"));
    item->trigger();
    menu->close();
    QVERIFY(m_form->expansion().moreTokens);
    QStringList shown;
    for (const QString& button : more) {
        auto* token = child<QToolButton>(button.toLatin1().constData());
        QVERIFY(token->isVisible());
        shown << token->text() + " " + token->toolTip();
    }
    QCOMPARE(shown, (QStringList{"&6 Insert Name and Extension (Alt+6)",
                                 "&7 Insert Name up to its Last Dot (Alt+7)",
                                 "&8 Insert File Number (Alt+8)"}));
    // Three buttons of 22 pixels each have come in before it, which makes 66.
    QCOMPARE(child<QToolButton>("SpeedButton21")->x(), previewAt + 3 * 22);
    QTRY_VERIFY(memo()->hasFocus());
    QTest::keyClicks(memo(), QStringLiteral("mv "));
    for (const Qt::Key key : {Qt::Key_6, Qt::Key_7, Qt::Key_8})
        QTest::keyClick(memo(), key, Qt::AltModifier);
    // The new keys insert their tokens in the order typed, at once and without a wait, like the
    // first five.
    QCOMPARE(memo()->toPlainText(), QStringLiteral("mv $6$7$8"));
    press("SpeedButton27");
    QCOMPARE(memo()->toPlainText(), QStringLiteral("mv $6$7$8$7"));
    m_dialogs->saveAnswer = SaveChangesAnswer::Discard;
    m_form->close();
    QCOMPARE(iniValue(readAll(iniPath()), "MoreTokens"), QStringLiteral("1"));
}

// Two rows are enough to tell reading from defaults: without entries the switches are on and off,
// and the second row reverses both.
void TestWindow::switchesFromSettings_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("quoteNames");
    QTest::addColumn<bool>("moreTokens");
    QTest::newRow("none kept") << QByteArray() << true << false;
    QTest::newRow("both turned") << QByteArray("QuoteNames=0\r\nMoreTokens=1\r\n") << false << true;
}

void TestWindow::switchesFromSettings() {
    QFETCH(QByteArray, options);
    QFETCH(bool, quoteNames);
    QFETCH(bool, moreTokens);
    QVERIFY(writeFile(iniPath(), "[Options]\r\n" + options));
    createWindow();
    press("SpeedButton9");
    QCOMPARE(child<QToolButton>("SpeedButton25")->isChecked(), quoteNames);
    QCOMPARE(child<QToolButton>("SpeedButton28")->isVisible(), moreTokens);
    // The whole set of options is compared, so the state used for running agrees with what the two
    // buttons show.
    QCOMPARE(m_form->expansion(), (zembrot::ExpansionOptions{quoteNames, moreTokens}));
}

// Two files that would give the same name: said under the preview once the
// check is done, with a mark of its own on both lines.
void TestWindow::previewTellsOfClashes() {
    createWindow();
    m_form->resize(600, 700);
    m_form->WMDropFiles(NameListOf({"/p/trip.2023.png", "/p/trip.2024.png", "/p/sea.png"}));
    // $4 ends at the first dot: "trip.2023.png" and "trip.2024.png" both give "trip", and with $5
    // both become "/backup/trip.png". "sea.png" stays apart and shows that just the names
    // concerned are marked.
    memo()->setPlainText(QStringLiteral("cp \"$1\" \"/backup/$4.$5\""));
    openPreview();
    const QString clash =
        QStringLiteral("2 files would give the same name: line 1, \"/backup/trip.png\" from "
                       "\"/p/trip.2023.png\" and \"/p/trip.2024.png\"");
    auto* label = child<QLabel>("Label4");
    // The check for equal names is not finished when the preview appears, so its result is waited
    // for.
    QTRY_COMPARE(label->text(), clash);
    QVERIFY(label->isVisible());
    const auto* view = static_cast<PreviewView*>(preview());
    QList<int> marked = view->content().clashes.keys();
    std::sort(marked.begin(), marked.end());
    QCOMPARE(marked, (QList<int>{0, 1}));
    // Clashes are kept apart from names that break their command. This script is quoted correctly,
    // so that other group has to be empty.
    QVERIFY(view->content().problems.isEmpty());
    QTextCursor cursor(preview()->document()->findBlockByNumber(1));
    const QPoint at = preview()->cursorRect(cursor).center() + QPoint(4, 0);
    QHelpEvent help(QEvent::ToolTip, at, preview()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(preview()->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), clash);
    QToolTip::hideText();
    // Into a folder under their own names, they no longer clash.
    memo()->setPlainText(QStringLiteral("cp \"$1\" /backup/"));
    // With a folder as the target the files keep their full names, which differ in the year. The
    // warning disappears once the check has run again.
    QTRY_VERIFY(!label->isVisible());
    QVERIFY(view->content().clashes.isEmpty());
}

// No file can have a name with a NUL byte in it: it is not listed, the other
// names are, and the box says why.
void TestWindow::dropOfANameNoFileCanHave() {
    createWindow();
    QString message;
    m_modal->expect("QMessageBox", [&](QWidget* widget) {
        auto* box = static_cast<QMessageBox*>(widget);
        message = box->text();
        box->accept();
    });
    QMimeData data;
    // "%00" becomes a NUL byte when the URL is decoded. The second URL is good, so one bad name
    // must not cost the user the others of the same drop.
    data.setData(QStringLiteral("text/uri-list"), "file:///p/a%00b.png\r\nfile:///p/c.png\r\n");
    // The drop counts as taken, since a name was listed. The box comes up while the drop is being
    // handled, so it had to be announced before this line.
    QCOMPARE(sendDrop("TotF", data), Qt::CopyAction);
    QCOMPARE(listed(), QByteArrayList{"/p/c.png"});
    QCOMPARE(text("TotF"), QStringLiteral("1"));
    // The NUL is written as \0 in the message, because the raw byte would not be visible there.
    QCOMPARE(message, QStringLiteral("Invalid filename: /p/a\\0b.png."));
}

void TestWindow::scriptTextKeepsCharacters() {
    createWindow();
    auto* memo = child<QPlainTextEdit>("Memo1");
    // A no-break space, a tab and a line end at the close of the text. The literal is split behind
    // \xa0 since the "b" after it would be read as part of the escape.
    memo->setPlainText(QString::fromUtf8("a\xc2\xa0"
                                         "b\n\tc\n"));
    // Lines end in CR LF in the script's text although the editor keeps single breaks. The
    // no-break space must survive, which the editor's own toPlainText() does not ensure: it turns
    // it into an ordinary blank.
    QCOMPARE(m_form->ScriptText(), QString::fromUtf8("a\xc2\xa0"
                                                     "b\r\n\tc\r\n"));
    QCOMPARE(scriptBytes(), std::string("a\xc2\xa0"
                                        "b\r\n\tc\r\n"));
}

// ---- drops ----

void TestWindow::dropReachesList_data() {
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("over");

    QTest::newRow("main view, over the status panel") << QStringList{} << "TotF";
    // A button lies over the window at that point, so the drop has to pass through it to the
    // window.
    QTest::newRow("main view, over a toolbar button") << QStringList{} << "SpeedButton8";
    QTest::newRow("file list view, over the list") << QStringList{"SpeedButton7"} << "ListBox1";
    QTest::newRow("editor view, over the editor") << QStringList{"SpeedButton9"} << "Memo1";
    QTest::newRow("editor view, over a token button")
        << QStringList{"SpeedButton9"} << "SpeedButton18";
}

void TestWindow::dropReachesList() {
    QFETCH(QStringList, presses);
    QFETCH(QString, over);
    createWindow();
    pressAll(presses);
    auto* memo = child<QPlainTextEdit>("Memo1");
    memo->setPlainText(QStringLiteral("echo $1"));
    // Put in without a count, so the label still says 0. The 7 at the end includes this entry and
    // shows that the drop counts the whole list and not just what it added.
    putInList({"/first"});

    // In the order given, unchanged: a folder, a duplicate, a long name,
    // blanks, a name that is not UTF-8; a remote URL in between is passed over.
    const QByteArray longName = '/' + QByteArray(300, 'n');
    // The folder's name as bytes, in the form the list keeps. A folder is listed like a file, and
    // its contents are not added.
    const QByteArray folder = QFile::encodeName(m_dir->path());
    // Written as raw bytes, since "%E9" stands for a single byte that is not UTF-8. Building the
    // list from QUrl objects might turn it into something else before it reached the window.
    const QByteArray uriList = "file://" + folder + "\r\nfile:///data/b.txt\r\n" +
                               "https://example.org/remote.txt\r\nfile:///data/b.txt\r\n" +
                               "file://" + longName + "\r\nfile:///data/with%20blank\r\n" +
                               "file:///data/caf%E9%20old.png\r\n";
    // File managers send the names as text too, which the editor would paste.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    data.setText(QStringLiteral("/data/b.txt"));
    QCOMPARE(sendDrop(over.toLatin1().constData(), data), Qt::CopyAction);

    QCOMPARE(listed(), (QByteArrayList{"/first", folder, "/data/b.txt", "/data/b.txt", longName,
                                       "/data/with blank", "/data/caf\xe9 old.png"}));
    // The last entry is shown with the replacement character for its byte, while the comparison
    // above finds the byte itself in the list. Display and content are separate.
    QCOMPARE(list()->model()->index(6, 0).data().toString(),
             QStringLiteral("/data/caf\uFFFD old.png"));
    // A drop refreshes the count at once in every view, unlike files from the dialog, which are
    // counted when the user returns to the main view.
    QCOMPARE(text("TotF"), QStringLiteral("7"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("echo $1"));
    QCOMPARE(visiblePanels().size(), 2);
}

// The program only reads the names: told they were moved, a file manager
// might delete its own entries.
void TestWindow::dropTakenAsCopy_data() {
    QTest::addColumn<Qt::DropActions>("possible");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::DropAction>("taken");

    QTest::newRow("copy offered") << Qt::DropActions(Qt::CopyAction)
                                  << Qt::KeyboardModifiers(Qt::NoModifier) << Qt::CopyAction;
    // The source prefers a move but allows a copy too. The window has to choose the copy itself,
    // as accepting the proposal would take the move.
    QTest::newRow("move proposed, copy offered")
        << (Qt::MoveAction | Qt::CopyAction) << Qt::KeyboardModifiers(Qt::NoModifier)
        << Qt::CopyAction;
    QTest::newRow("move asked for with Shift, copy offered")
        << (Qt::MoveAction | Qt::CopyAction | Qt::LinkAction)
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::CopyAction;
    QTest::newRow("link asked for, copy offered")
        << (Qt::LinkAction | Qt::CopyAction) << (Qt::ControlModifier | Qt::ShiftModifier)
        << Qt::CopyAction;
    // A copy cannot be chosen here. Taking the drop would tell the source that its file was moved,
    // so it is refused and nothing is listed.
    QTest::newRow("only a move offered is refused")
        << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers(Qt::NoModifier)
        << Qt::IgnoreAction;
}

void TestWindow::dropTakenAsCopy() {
    QFETCH(Qt::DropActions, possible);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::DropAction, taken);
    createWindow();
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), "file:///data/a.txt\r\n");
    QCOMPARE(sendDrop("TotF", data, possible, modifiers), taken);
    QCOMPARE(listed(), taken == Qt::CopyAction ? QByteArrayList{"/data/a.txt"} : QByteArrayList{});
}

void TestWindow::dropRefused_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("plain text") << "text/plain" << QByteArray("/data/a.txt");
    QTest::newRow("remote URL only")
        << "text/uri-list" << QByteArray("https://example.org/a.txt\r\n");
    // A URL with a host name points to a file on another machine. Its path alone would name a
    // local file that may be a different one or not exist.
    QTest::newRow("file on another host only")
        << "text/uri-list" << QByteArray("file://server/a.txt\r\n");
    // Without a scheme the entry is not a file URL, even though it looks like a path on this
    // machine.
    QTest::newRow("bare path without a scheme") << "text/uri-list" << QByteArray("/data/a.txt\r\n");
    QTest::newRow("empty URL list") << "text/uri-list" << QByteArray();
    QTest::newRow("no data at all") << "" << QByteArray();
}

void TestWindow::dropRefused() {
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    createWindow();
    // The editor view is used for all rows because a text editor normally takes plain text dropped
    // on it. The text must reach neither the editor nor the list.
    press("SpeedButton9");
    QMimeData data;
    if (!format.isEmpty())
        data.setData(format, payload);
    QCOMPARE(sendDrop("Memo1", data), Qt::IgnoreAction);
    QCOMPARE(m_form->fileList().count(), std::size_t(0));
    QCOMPARE(child<QPlainTextEdit>("Memo1")->toPlainText(), QString());
    QCOMPARE(text("TotF"), QStringLiteral("0"));
}

// The batch-file dialog lets events through while the run waits for it; the
// list it reads must stay as it was, and no name may be cleared unwritten.
void TestWindow::noDropWhileRunLasts() {
    createWindow();
    m_form->WMDropFiles(NameListOf({"/data/a.txt"}));
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("echo $1"));
    press("SpeedButton12"); // Save: the run asks for the batch file
    const QString batch = m_dir->filePath(QStringLiteral("out.bat"));
    m_dialogs->answers = {{batch}};
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), "file:///data/late.txt\r\n");
    // Starts as an accepted copy, so the test fails if the hook below is never called.
    Qt::DropAction during = Qt::CopyAction;
    m_dialogs->whileOpen = [&](const zembrot::FileDialogSetup&) {
        during = sendDrop("TotF", data);
    };
    press("SpeedButton8");

    QCOMPARE(during, Qt::IgnoreAction);
    // Just the name listed when the run began. The late one is in neither the batch nor the
    // emptied list, so it has not disappeared unprocessed.
    QCOMPARE(readAll(batch), QByteArray("echo /data/a.txt\n"));
    QCOMPARE(m_form->fileList().count(), std::size_t(0));
    // The hook refers to variables of this function, so it is removed before it could be called
    // again. Afterwards a drop has to work once more: the block ends with the run.
    m_dialogs->whileOpen = nullptr;
    QCOMPARE(sendDrop("TotF", data), Qt::CopyAction);
    QCOMPARE(listed(), QByteArrayList{"/data/late.txt"});
}

// A control that took drops itself would keep them from the window.
void TestWindow::noChildTakesDrops() {
    createWindow();
    QVERIFY(m_form->acceptDrops());
    // Takes in inner widgets as well, such as the viewports of the editors, which would otherwise
    // take drops on their own account.
    const QList<QWidget*> children = m_form->findChildren<QWidget*>();
    for (const QWidget* widget : children)
        QVERIFY2(!widget->acceptDrops(),
                 qPrintable(widget->objectName() + " / " + widget->metaObject()->className()));
}

// ---- file list ----

// How a row of the table selects entries: "click 1", "shift 3", "ctrl 0",
// "all" (Ctrl+A), as the mouse and the keys do it.
void TestWindow::selectAsUser(const QStringList& steps) {
    for (const QString& step : steps) {
        const QStringList parts = step.split(QLatin1Char(' '));
        // Ctrl+A goes to the list itself, while the other steps click in its viewport. The caller
        // should give the list the focus first.
        if (parts[0] == QLatin1String("all")) {
            QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
            continue;
        }
        // As in any list: Shift extends the selection from the last clicked entry, Ctrl adds or
        // removes one entry, and a plain click starts a new selection.
        const Qt::KeyboardModifiers modifiers =
            parts[0] == QLatin1String("shift")  ? Qt::ShiftModifier
            : parts[0] == QLatin1String("ctrl") ? Qt::ControlModifier
                                                : Qt::NoModifier;
        // The click goes to the middle of the row as it is drawn, so the list view must be open
        // and the row scrolled into sight.
        const QRect row = list()->visualRect(list()->model()->index(parts[1].toInt(), 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, row.center());
    }
}

void TestWindow::deleteEntries_data() {
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QByteArrayList>("left");
    // The entry selected afterwards, by its name; none when empty.
    QTest::addColumn<QByteArray>("selectedAfter");

    QTest::newRow("Delete without a selection")
        << QStringList{} << 1 << false << QByteArrayList{"a", "b", "c", "d", "e"} << QByteArray();
    // The rule behind the last column: the row of the first removed entry is selected again, or
    // the last row when the list has become shorter than that. Removing row 1 of a to e leaves "c"
    // there.
    QTest::newRow("Delete removes the entry and selects the next")
        << QStringList{"click 1"} << 1 << false << QByteArrayList{"a", "c", "d", "e"}
        << QByteArray("c");
    QTest::newRow("a second Delete removes the next")
        << QStringList{"click 1"} << 2 << false << QByteArrayList{"a", "d", "e"} << QByteArray("d");
    // Row 4 no longer exists with four entries left, so the selection falls back to row 3, "d".
    QTest::newRow("the last entry: the one before it is selected")
        << QStringList{"click 4"} << 1 << false << QByteArrayList{"a", "b", "c", "d"}
        << QByteArray("d");
    QTest::newRow("Shift-click: the run between") << QStringList{"click 1", "shift 3"} << 1 << false
                                                  << QByteArrayList{"a", "e"} << QByteArray("e");
    QTest::newRow("Shift-click upwards") << QStringList{"click 3", "shift 1"} << 1 << false
                                         << QByteArrayList{"a", "e"} << QByteArray("e");
    // Rows 0, 2 and 4 go. The first gap is row 0, where "b" now stands. The rows have to be
    // removed without the earlier removals shifting the later ones.
    QTest::newRow("Ctrl-click: single entries")
        << QStringList{"click 0", "ctrl 2", "ctrl 4"} << 1 << false << QByteArrayList{"b", "d"}
        << QByteArray("b");
    // Rows 0 to 3 are selected and row 1 is taken out again, which leaves 0, 2 and 3 to be
    // removed.
    QTest::newRow("Ctrl-click takes one out again")
        << QStringList{"click 0", "shift 3", "ctrl 1"} << 1 << false << QByteArrayList{"b", "e"}
        << QByteArray("b");
    QTest::newRow("Ctrl+A: all") << QStringList{"all"} << 1 << false << QByteArrayList{}
                                 << QByteArray();
    QTest::newRow("button: as Delete") << QStringList{"click 0", "ctrl 3"} << 1 << true
                                       << QByteArrayList{"b", "c", "e"} << QByteArray("b");
    QTest::newRow("button twice") << QStringList{"click 0"} << 2 << true
                                  << QByteArrayList{"c", "d", "e"} << QByteArray("c");
    QTest::newRow("button without a selection")
        << QStringList{} << 1 << true << QByteArrayList{"a", "b", "c", "d", "e"} << QByteArray();
}

void TestWindow::deleteEntries() {
    QFETCH(QStringList, selection);
    QFETCH(int, presses);
    QFETCH(bool, byButton);
    QFETCH(QByteArrayList, left);
    QFETCH(QByteArray, selectedAfter);
    createWindow();
    press("SpeedButton7");
    putInList({"a", "b", "c", "d", "e"});
    list()->setFocus();
    selectAsUser(selection);
    auto* remove = child<QToolButton>("SpeedButton2");
    // The button follows the selection before anything is pressed. In the rows without a selection
    // it is disabled, so pressing it does nothing.
    QCOMPARE(remove->isEnabled(), !selection.isEmpty());
    for (int i = 0; i < presses; ++i) {
        if (byButton)
            press("SpeedButton2");
        else
            QTest::keyClick(list(), Qt::Key_Delete);
    }
    QCOMPARE(listed(), left);
    const QModelIndexList selected = list()->selectionModel()->selectedRows();
    if (selectedAfter.isEmpty()) {
        QVERIFY(selected.isEmpty());
    } else {
        // One entry selected and the same one current: the next Delete works on the selection,
        // while the arrow keys go on from the current entry, so the two must not differ.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QString::fromLatin1(selectedAfter));
        QCOMPARE(list()->currentIndex(), selected.first());
    }
    QCOMPARE(remove->isEnabled(), !selectedAfter.isEmpty());
    // Removing entries in the list view leaves the label of the main view alone, and the count was
    // never refreshed since the names went in directly.
    QCOMPARE(text("TotF"), QStringLiteral("0"));
    // One Delete is one step: Undo brings its entries back where they stood.
    if (left.size() < 5 && presses == 1) {
        // Restores all entries whatever their number and their gaps. The selection is not
        // restored, so the button is disabled again.
        QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(listed(), (QByteArrayList{"a", "b", "c", "d", "e"}));
        QVERIFY(!remove->isEnabled());
    }
}

// Remove is there only for a selection: none at start, none after the list
// was emptied by a run or given back by Undo.
void TestWindow::removeFollowsTheSelection() {
    createWindow();
    press("SpeedButton7");
    auto* remove = child<QToolButton>("SpeedButton2");
    QVERIFY(!remove->isEnabled());
    m_form->WMDropFiles(NameListOf({"/a", "/b"}));
    // Names arriving do not select anything, so there is still nothing to remove.
    QVERIFY(!remove->isEnabled());
    list()->setFocus();
    selectAsUser({"click 0"});
    QVERIFY(remove->isEnabled());
    // Takes back the drop and with it the selected entry. The button has to notice that its
    // selection is gone although no one clicked.
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(listed(), QByteArrayList{});
    QVERIFY(!remove->isEnabled());
    m_form->WMDropFiles(NameListOf({"/a", "/b"}));
    selectAsUser({"all"});
    QVERIFY(remove->isEnabled());
    memo()->setPlainText(QStringLiteral("echo $1"));
    // The run is started from the main view with both names selected in the hidden list. The
    // button must be right when the list is seen again.
    press("SpeedButton1");
    press("SpeedButton8");
    QCOMPARE(listed(), QByteArrayList{});
    QVERIFY(!remove->isEnabled());
}

void TestWindow::insertOpensDialog_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QStringList>("confirmed");
    const QStringList none;
    const QStringList one{"/data/new.txt"};
    // The dialog's order, which need not be the folder's.
    const QStringList several{"/data/b.txt", QString::fromUtf8("/data/Z\xc3\xbcrich.png"),
                              "/data/a.txt"};
    QTest::newRow("Insert key, one file") << false << one;
    QTest::newRow("Insert key, several files") << false << several;
    QTest::newRow("Insert key, cancelled") << false << none;
    QTest::newRow("button, one file") << true << one;
    QTest::newRow("button, several files") << true << several;
    QTest::newRow("button, cancelled") << true << none;
}

void TestWindow::insertOpensDialog() {
    QFETCH(bool, byButton);
    QFETCH(QStringList, confirmed);
    createWindow();
    press("SpeedButton7");
    putInList({"/first"});
    // An empty list of names stands for a cancelled dialog, so nothing is added and the list is
    // just "/first".
    m_dialogs->answers.push_back(confirmed);
    if (byButton)
        press("SpeedButton3");
    else
        QTest::keyClick(list(), Qt::Key_Insert);

    QCOMPARE(m_dialogs->calls.size(), 1);
    QCOMPARE(m_dialogs->calls[0].id, zembrot::DialogId::OpenFiles);
    QCOMPARE(m_dialogs->calls[0].title, QStringLiteral("Select Files to Process"));
    QByteArrayList expected{"/first"};
    // File names from the dialog are text and are turned into the bytes the file system uses, as
    // the list keeps them. The order is the dialog's and is not sorted.
    for (const QString& name : confirmed)
        expected << QFile::encodeName(name);
    QCOMPARE(listed(), expected);
    QCOMPARE(text("TotF"), QStringLiteral("0"));
    press("SpeedButton1");
    QCOMPARE(text("TotF"), QString::number(expected.size()));
}

// The run empties the list as designed; Ctrl+Z in the list view brings back
// the names of that run, in order and byte for byte.
void TestWindow::undoAfterRun() {
    createWindow();
    // Has a duplicate, a byte that is not UTF-8 and a line break: names that would change if they
    // were brought back from the written batch or through text.
    const QByteArrayList names{"/data/a.txt", "/data/caf\xe9 old.png", "/x\ny", "/data/a.txt"};
    m_form->WMDropFiles(NameListOf(names));
    memo()->setPlainText(QStringLiteral("echo $1"));
    press("SpeedButton8");
    QCOMPARE(listed(), QByteArrayList{});
    QCOMPARE(text("TotF"), QStringLiteral("0"));

    press("SpeedButton7");
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(listed(), names);
    QCOMPARE(list()->model()->rowCount(), int(names.size()));
    // One step: a second Ctrl+Z takes nothing more back.
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    // The drop that filled the list at the start is not taken back by a second press. One step is
    // kept, and the run was the latest.
    QCOMPARE(listed(), names);
    press("SpeedButton1");
    QCOMPARE(text("TotF"), QStringLiteral("4"));
}

void TestWindow::listPopupUndo_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArrayList>("afterUndo");

    QTest::newRow("a Delete") << "delete" << QByteArrayList{"/a", "/b", "/c"};
    QTest::newRow("a drop") << "drop" << QByteArrayList{"/a", "/b", "/c"};
    QTest::newRow("names from the dialog") << "dialog" << QByteArrayList{"/a", "/b", "/c"};
}

// The list's own menu has Undo, enabled only when there is a change to take back.
void TestWindow::listPopupUndo() {
    QFETCH(QString, change);
    QFETCH(QByteArrayList, afterUndo);
    createWindow();
    press("SpeedButton7");
    auto* undo = m_form->findChild<QAction*>(QStringLiteral("Undo1"));
    QVERIFY(undo);
    // At start there is no change to take back, so the action must be disabled before it was ever
    // used.
    QVERIFY(!undo->isEnabled());
    m_form->WMDropFiles(NameListOf({"/a", "/b", "/c"}));
    // Undo of the first drop empties the list. The same drop is repeated, so each row begins with
    // three names and that drop as the step that could be undone.
    undo->trigger();
    QCOMPARE(listed(), QByteArrayList{});
    m_form->WMDropFiles(NameListOf({"/a", "/b", "/c"}));
    QVERIFY(undo->isEnabled());

    if (change == QLatin1String("delete")) {
        list()->setFocus();
        selectRow(1);
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(listed(), (QByteArrayList{"/a", "/c"}));
    } else if (change == QLatin1String("drop")) {
        // A drop replaces the step that Undo would take back. The list returns to three names and
        // not to none, which tells the second drop from the first.
        m_form->WMDropFiles(NameListOf({"/d"}));
    } else {
        m_dialogs->answers.push_back({QStringLiteral("/e"), QStringLiteral("/f")});
        press("SpeedButton3");
        QCOMPARE(listed().size(), 5);
    }

    QWidget* view = list()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view->mapToGlobal(QPoint(5, 5)));
    // Sent to the viewport, the part of the list under the mouse, where the list's own menu must
    // appear and not the main one.
    QApplication::sendEvent(view, &event);
    auto* menu = child<QMenu>("ListPopupMenu");
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->actions().contains(undo));
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    menu->close();
    // Works after the menu has been closed, since the action belongs to the window. It is the same
    // object the menu shows, as checked above.
    undo->trigger();
    QCOMPARE(listed(), afterUndo);
    QVERIFY(!undo->isEnabled());
}

void TestWindow::listMenuChangesTheWholeList_data() {
    QTest::addColumn<QByteArrayList>("listed");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArrayList>("after");
    // What Undo leaves then: the list as it was before the item, or before
    // the drop when the item changed nothing.
    QTest::addColumn<QByteArrayList>("afterUndo");

    const QByteArrayList mixed{"/p/img10.png",   "/p/b.png",    "/p/IMG2.png",
                               "/p/caf\xe9.png", "/p/img2.png", "/p/b.png"};
    // "img2" comes before "img10" because 2 is less than 10. "IMG2" and "img2" are equal when case
    // is ignored and keep the order they were listed in. The bytes of the names are not changed.
    QTest::newRow("Sort by Name: numbers by value, case folded, bytes kept")
        << mixed << "SortbyName1" << QByteArrayList{"/p/b.png",    "/p/b.png",    "/p/caf\xe9.png",
                                                    "/p/IMG2.png", "/p/img2.png", "/p/img10.png"}
        << mixed;
    // The second "/p/b.png" goes. "IMG2.png" and "img2.png" differ in their bytes and can be two
    // files, so both stay.
    QTest::newRow("Remove Duplicates: the first of each, bytes compared")
        << mixed << "RemoveDuplicates1"
        << QByteArrayList{"/p/img10.png", "/p/b.png", "/p/IMG2.png", "/p/caf\xe9.png",
                          "/p/img2.png"}
        << mixed;
    QTest::newRow("Reverse Order")
        << QByteArrayList{"/a", "/b", "/c"} << "ReverseOrder1" << QByteArrayList{"/c", "/b", "/a"}
        << QByteArrayList{"/a", "/b", "/c"};
    // Sorting finds nothing to do and must not count as a step. Undo then takes back the drop
    // before it, which leaves an empty list.
    QTest::newRow("Sort by Name of a sorted list changes nothing")
        << QByteArrayList{"/a", "/b"} << "SortbyName1" << QByteArrayList{"/a", "/b"}
        << QByteArrayList{};
    QTest::newRow("Remove Duplicates without any changes nothing")
        << QByteArrayList{"/a", "/b"} << "RemoveDuplicates1" << QByteArrayList{"/a", "/b"}
        << QByteArrayList{};
}

// The popup items change the whole list in one step, which Undo takes back;
// with fewer than two names they are not offered.
void TestWindow::listMenuChangesTheWholeList() {
    QFETCH(QByteArrayList, listed);
    QFETCH(QString, item);
    QFETCH(QByteArrayList, after);
    QFETCH(QByteArrayList, afterUndo);
    createWindow();
    press("SpeedButton7");
    auto* action = m_form->findChild<QAction*>(item);
    QVERIFY(action);
    QVERIFY(child<QMenu>("ListPopupMenu")->actions().contains(action));
    // A single name can neither be sorted nor reversed nor be a duplicate, so the item is
    // disabled. The name is taken back again before the real list is dropped.
    m_form->WMDropFiles(NameListOf({"/only"}));
    QVERIFY(!action->isEnabled());
    m_form->findChild<QAction*>(QStringLiteral("Undo1"))->trigger();

    m_form->WMDropFiles(NameListOf(listed));
    QVERIFY(action->isEnabled());
    action->trigger();
    // The local variable of that name hides the member function, which is why it is called through
    // this.
    QCOMPARE(this->listed(), after);
    QCOMPARE(list()->model()->rowCount(), int(after.size()));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(this->listed(), afterUndo);
}

void TestWindow::addFolder_data() {
    QTest::addColumn<QString>("folder"); // below the tree's top
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QByteArrayList>("added"); // below the tree's top
    QTest::addColumn<QString>("warning");

    // Each folder's files in natural order before its folders, hidden ones
    // left out, the loop back up walked once.
    QTest::newRow("pattern, any case")
        << "pics"
        << "*.png *.JPG" << QByteArrayList{"pics/a2.PNG",      "pics/a10.png",     "pics/b.png",
                                           "pics/caf\xe9.jpg", "pics/album/x.png", "pics/sub/z.jpg"}
        << QString();
    // An empty pattern means every file, "notes.txt" included. Hidden files still stay out.
    QTest::newRow("no pattern: every file")
        << "pics"
        << ""
        << QByteArrayList{"pics/a2.PNG",    "pics/a10.png",     "pics/b.png",    "pics/caf\xe9.jpg",
                          "pics/notes.txt", "pics/album/x.png", "pics/sub/z.jpg"}
        << QString();
    QTest::newRow("a folder below") << "pics/album"
                                    << "*" << QByteArrayList{"pics/album/x.png"} << QString();
    // The blanks around the pattern are trimmed, as the message shows. "%1" is replaced in the
    // test by the path of the tree, which is not known here.
    QTest::newRow("nothing matches")
        << "pics"
        << " *.gif " << QByteArrayList{} << "Add Folder: No file below %1/pics matches *.gif.";
    // Without a pattern there is nothing that failed to match, so the message is a different one.
    QTest::newRow("an empty folder")
        << "pics/empty"
        << "" << QByteArrayList{} << "Add Folder: There are no files below %1/pics/empty.";
}

// Add Folder through the window, on a small tree with a name that is not
// UTF-8, a hidden file and a link back up: the files go behind the listed
// ones as bytes, in one step.
void TestWindow::addFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(QByteArrayList, added);
    QFETCH(QString, warning);
    // Kept as bytes from here on, because one of the names below cannot be written as text without
    // loss.
    const QByteArray top = QFile::encodeName(m_dir->filePath(QStringLiteral("tree")));
    const QByteArrayList files{"pics/b.png",     "pics/a10.png",     "pics/a2.PNG",
                               "pics/notes.txt", "pics/caf\xe9.jpg", "pics/.hidden.png",
                               "pics/sub/z.jpg", "pics/album/x.png"};
    // Parents come before their children, since mkdir makes one level at a time. The empty name
    // makes the top folder itself.
    const QByteArrayList folders{"", "pics", "pics/sub", "pics/album", "pics/empty"};
    for (const QByteArray& made : folders)
        QCOMPARE(::mkdir((top + "/" + made).constData(), 0700), 0);
    for (const QByteArray& file : files) {
        // Plain system calls create the files, so that the byte E9 reaches the file system
        // unchanged. O_EXCL makes it an error if two entries were meant to be different files and
        // are not.
        const int fd = ::open((top + "/" + file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // "loop" lies in pics/sub and leads to "..", which is pics. A walk that followed it without
    // noticing would go round and find the same files again and again.
    QCOMPARE(::symlink("..", (top + "/pics/sub/loop").constData()), 0);
    // Qt cannot remove a name that is not UTF-8.
    const auto removeTree = qScopeGuard([top] {
        // Started with a list of arguments and without a shell, so no character in the path needs
        // quoting. The guard has its own copy of the path and runs also when a check above returns
        // early.
        QProcess::execute(QStringLiteral("rm"), {"-rf", QFile::decodeName(top)});
    });

    createWindow();
    press("SpeedButton7");
    putInList({"/listed"});
    // What the user would enter: the folder and the pattern.
    m_dialogs->folderAnswers.push_back({QFile::decodeName(top) + "/" + folder, pattern});
    m_form->findChild<QAction*>(QStringLiteral("AddFolder1"))->trigger();

    QByteArrayList expected{"/listed"};
    for (const QByteArray& name : added)
        expected << top + "/" + name;
    // Compared right behind the trigger: the action has to be finished with the walk when it
    // returns. The new names follow the entry that was there.
    QCOMPARE(listed(), expected);
    QCOMPARE(m_dialogs->warnings,
             warning.isEmpty() ? QStringList() : QStringList{warning.arg(QFile::decodeName(top))});
    if (!added.isEmpty()) {
        // All files of the walk go in one step, those from the folders below included, and the
        // entry from before stays.
        m_form->findChild<QAction*>(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(listed(), QByteArrayList{"/listed"});
    }
}

// The dialog starts where "Select Files to Process" took its last files, then
// where Add Folder added from, with its pattern; a folder that cannot be
// opened is an error, and nothing is added.
void TestWindow::addFolderStartsWhereFilesCameFrom() {
    createWindow();
    press("SpeedButton7");
    m_dialogs->answers.push_back({QStringLiteral("/data/in/a.png")});
    press("SpeedButton3");
    QAction* addFolder = m_form->findChild<QAction*>(QStringLiteral("AddFolder1"));
    // No folder has been prepared for this first call, so the list stays as it is. It serves to
    // record where the dialog started.
    addFolder->trigger();
    const QString missing = m_dir->filePath(QStringLiteral("missing"));
    m_dialogs->folderAnswers.push_back({missing, QStringLiteral("*.png")});
    QString message;
    m_modal->expectMessageBox(&message);
    addFolder->trigger();
    QVERIFY(m_modal->allAnswered());
    // Asked for by the user, this folder gets an error of its own. Folders that cannot be read
    // further down are merely skipped and counted, as the report below tells.
    QCOMPARE(message, QStringLiteral("Cannot open folder %1: File not found.").arg(missing));
    QCOMPARE(listed(), QByteArrayList{"/data/in/a.png"});
    addFolder->trigger();

    QCOMPARE(m_dialogs->folderStarts.size(), 3);
    QCOMPARE(m_dialogs->folderStarts[0].folder, QStringLiteral("/data/in"));
    QCOMPARE(m_dialogs->folderStarts[0].pattern, QString());
    // The folder is remembered although it could not be opened, and so is the pattern: the user
    // can correct the entry instead of typing it again. The middle call is not looked at.
    QCOMPARE(m_dialogs->folderStarts[2].folder, missing);
    QCOMPARE(m_dialogs->folderStarts[2].pattern, QStringLiteral("*.png"));
}

void TestWindow::addFolderSaysWhatWasSkipped_data() {
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<int>("found");
    QTest::addColumn<QString>("report");

    // Files were found and nothing was skipped, so there is nothing to tell, and an empty report
    // stands for no message.
    QTest::newRow("all read") << 0 << 2 << QString();
    QTest::newRow("one folder skipped")
        << 1 << 2
        << "The folder /p/private could not be read, and its files were skipped (File access "
           "denied).";
    // With more than one folder the number is given and the first is named. That nothing was found
    // is not said as well, since the skipped folders may be the reason.
    QTest::newRow("three folders skipped, nothing found")
        << 3 << 0
        << "3 folders could not be read, and their files were skipped; the first was /p/private "
           "(File access denied).";
    QTest::newRow("nothing found") << 0 << 0 << "No file below /p matches *.png.";
}

void TestWindow::addFolderSaysWhatWasSkipped() {
    QFETCH(int, unreadable);
    QFETCH(int, found);
    QFETCH(QString, report);
    // Filled by hand and passed to the function that writes the report. This way the cases do not
    // depend on file permissions, which would not hold for root.
    zembrot::FolderWalk walk;
    for (int i = 0; i < found; ++i)
        walk.names.push_back("/p/a.png");
    walk.unreadableFolders = static_cast<std::size_t>(unreadable);
    // The first folder and its error have a meaning only when the count is above zero, so they are
    // left at their defaults otherwise.
    if (unreadable > 0) {
        walk.firstUnreadable = "/p/private";
        walk.firstUnreadableError = EACCES;
    }
    QCOMPARE(FolderWalkReport(walk, QStringLiteral("/p"), QStringLiteral("*.png")), report);
}

// The list view handles Insert, Delete and others itself. The keys for moving about must still
// reach the list, or it could not be used without a mouse.
void TestWindow::otherKeysLeftToList() {
    createWindow();
    press("SpeedButton7");
    putInList({"a", "b", "c"});
    list()->setFocus();
    selectRow(0);
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(currentRow(), 1);
    QTest::keyClick(list(), Qt::Key_End);
    QCOMPARE(currentRow(), 2);
    // Neither of the two keys may open the dialog or remove an entry on its way.
    QCOMPARE(m_dialogs->calls.size(), 0);
    QCOMPARE(m_form->fileList().count(), std::size_t(3));
}

void TestWindow::scriptLoadSaveRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("script");
    // What a run reads of it, when that is not the file's bytes.
    QTest::addColumn<QByteArray>("run");

    QTest::newRow("CR LF lines") << QByteArray("copy $1 a:\r\ndel $1") << "copy $1 a:\r\ndel $1"
                                 << QByteArray();
    QTest::newRow("UTF-8 with a no-break space")
        << QByteArray("echo a\xc2\xa0z\r\n") << QString::fromUtf8("echo a\xc2\xa0z\r\n")
        << QByteArray();
    // The bytes are not valid UTF-8, so they are read as Windows-1252: E9 appears as "é" and A0 as
    // a no-break space. Running and saving use the original bytes.
    QTest::newRow("Windows-1252 bytes stay so")
        << QByteArray("echo caf\xe9\r\n\xa0") << QString::fromUtf8("echo caf\xc3\xa9\r\n\xc2\xa0")
        << QByteArray();
    // The mark is dropped for the run because it would become part of the first command, and it is
    // kept for saving. This is the one row in which the bytes run differ from the file.
    QTest::newRow("byte-order mark: not shown, not run, saved again") << QByteArray("\xef\xbb\xbf"
                                                                                    "echo $1\r\n")
                                                                      << "echo $1\r\n"
                                                                      << QByteArray("echo $1\r\n");
    QTest::newRow("empty file") << QByteArray() << "" << QByteArray();
}

void TestWindow::scriptLoadSaveRoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, script);
    QFETCH(QByteArray, run);
    const QString source = m_dir->filePath(QStringLiteral("in.bsc"));
    const QString target = m_dir->filePath(QStringLiteral("out.bsc"));
    QVERIFY(writeFile(source, bytes));
    createWindow();
    press("SpeedButton9");
    // One answer for opening and one for saving, used in this order. The target is another file,
    // so the comparison at the end cannot be met by a source that was never rewritten.
    m_dialogs->answers = {{source}, {target}};
    press("SpeedButton15");
    QCOMPARE(m_form->ScriptText(), script);
    // An empty third column means that the run gets the file's own bytes.
    QCOMPARE(scriptBytes(), (run.isEmpty() ? bytes : run).toStdString());
    press("SpeedButton14");
    // Nothing was edited, so the copy has to be equal byte for byte, including its line ends and a
    // byte-order mark.
    QCOMPARE(readAll(target), bytes);
    QCOMPARE(m_dialogs->calls[0].id, zembrot::DialogId::OpenScript);
    QCOMPARE(m_dialogs->calls[1].id, zembrot::DialogId::SaveScript);
    press("SpeedButton13");
    QCOMPARE(text("BatName"), bytes.isEmpty() ? QStringLiteral("<No Script Exists>")
                                              : QStringLiteral("<Script Present>"));
}

// The file has to be read before the text in the editor is given up. Otherwise a failed load would
// leave the user with an empty editor.
void TestWindow::scriptLoadErrorKeepsText() {
    createWindow();
    press("SpeedButton9");
    auto* memo = child<QPlainTextEdit>("Memo1");
    memo->setPlainText(QStringLiteral("keep me"));
    const QString missing = m_dir->filePath(QStringLiteral("missing.bsc"));
    m_dialogs->answers = {{missing}};
    QString message;
    m_modal->expectMessageBox(&message);
    press("SpeedButton15");
    QVERIFY(m_modal->allAnswered());
    QCOMPARE(message, QStringLiteral("Cannot open file %1.").arg(missing));
    QCOMPARE(memo->toPlainText(), QStringLiteral("keep me"));
}

// Supplies main() with an application object and runs the slots of the class. The .moc file has to
// be included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
