// SPDX-License-Identifier: MIT
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestFiles.h"
#include "ui/QtDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a DialogId is added. SaveBatch breaks out to the last return, which also gives every path a
// return value.
const zembrot::FileDialogSetup& setupOf(zembrot::DialogId id) {
    switch (id) {
    case zembrot::DialogId::OpenFiles:
        return zembrot::kOpenFilesDialog;
    case zembrot::DialogId::OpenScript:
        return zembrot::kOpenScriptDialog;
    case zembrot::DialogId::SaveScript:
        return zembrot::kSaveScriptDialog;
    case zembrot::DialogId::SaveBatch:
        break;
    }
    return zembrot::kSaveBatchDialog;
}

// Resolves symbolic links, so a temporary folder reached through a link compares equal to the path
// a dialog reports. Qt gives an empty string for a path that does not exist, so the expected side
// must be a folder that the test has created.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// The widget must be a QDialog: the cast gives null for anything else, and the result is used
// unchecked.
void reject(QWidget* widget) {
    qobject_cast<QDialog*>(widget)->reject();
}

// QMessageBox::button() gives null when the box lacks that button. The box is then rejected, so
// its modal loop still ends and the test fails on its checks instead of hanging.
void press(QWidget* widget, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (QAbstractButton* button = box->button(which))
        button->click();
    else
        box->reject();
}

} // namespace

// QTest::addColumn and QFETCH carry values in QVariant, which needs these declarations at global
// scope and ahead of the first use.
Q_DECLARE_METATYPE(zembrot::DialogId)
Q_DECLARE_METATYPE(SaveChangesAnswer)

class TestQtDialogs final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds its functions among the private slots. initTestCase runs once, while init and
    // cleanup run around each data row. A slot ending in _data fills the table for the slot of the
    // same name without that ending.
    void initTestCase();
    void init();
    void cleanup();
    void qtFilter_data();
    void qtFilter();
    void dialogSetUp_data();
    void dialogSetUp();
    void startFolder_data();
    void startFolder();
    void confirmedName_data();
    void confirmedName();
    void refusedAndAskedAgain_data();
    void refusedAndAskedAgain();
    void severalFilesAtOnce_data();
    void severalFilesAtOnce();
    void errorBox();
    void saveChangesQuestion_data();
    void saveChangesQuestion();
    void addFolderDialog_data();
    void addFolderDialog();

private:
    // One object serves all tests and rows, so anything it remembers carries over from one dialog
    // to the next, unlike the folder below.
    QtDialogs m_dialogs{false};
    // Holds a folder from init to cleanup only. path() dereferences it, so it must not be called
    // outside that span, for example while a _data function builds its rows.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
};

void TestQtDialogs::initTestCase() {
    // Qt's file dialog keeps its history in the user's settings; keep the tests out of them.
    QStandardPaths::setTestModeEnabled(true);
}

void TestQtDialogs::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here keeps the test function from running, so no row works with an unusable
    // folder.
    QVERIFY(m_dir->isValid());
}

void TestQtDialogs::cleanup() {
    // Runs the event loop until no modal widget is left, because a dialog still open would be
    // taken for the next row's. This comes before the folder is deleted, so no dialog is still
    // showing it.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    m_dir.reset();
}

void TestQtDialogs::qtFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");

    // The length is passed along with the pointer because the filter is a view, which does not
    // promise a terminating zero.
    QTest::newRow("files to process") << QString::fromUtf8(zembrot::kOpenFilesDialog.filter.data(),
                                                           zembrot::kOpenFilesDialog.filter.size())
                                      << QStringLiteral("All files (*)");
    QTest::newRow("scripts") << QString::fromUtf8(zembrot::kScriptFilter.data(),
                                                  zembrot::kScriptFilter.size())
                             << QStringLiteral("Batch Scripts (*.bsc);;Batch Files (*.bat);;"
                                               "Text Files (*.txt);;All Files (*)");
    QTest::newRow("batch files")
        << QString::fromUtf8(zembrot::kSaveBatchDialog.filter.data(),
                             zembrot::kSaveBatchDialog.filter.size())
        << QStringLiteral("Batch Files (*.bat);;Batch Scripts (*.bsc);;Text Files (*.txt);;"
                          "All Files (*)");
    // The bar splits description from patterns, and the semicolons between patterns become spaces
    // inside the parentheses: "Pictures|*.bmp;*.png" gives "Pictures (*.bmp *.png)".
    QTest::newRow("description without its patterns, several patterns")
        << QStringLiteral("Pictures|*.bmp;*.png") << QStringLiteral("Pictures (*.bmp *.png)");
}

void TestQtDialogs::qtFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);

    // The string_view below only points at these bytes, so the array has to live until qtFilter
    // has returned.
    const QByteArray utf8 = filter.toUtf8();
    QCOMPARE(QtDialogs::qtFilter(
                 std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))),
             qt);
}

void TestQtDialogs::dialogSetUp_data() {
    QTest::addColumn<zembrot::DialogId>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstFilter");
    // Together with firstFilter this pins the list without repeating it; the full texts are
    // compared in qtFilter. The script and batch dialogs have the same four entries in a different
    // order, so the first one tells them apart.
    QTest::addColumn<int>("filterCount");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QFileDialog::FileMode>("fileMode");

    QTest::newRow("files to process, several at once")
        << zembrot::DialogId::OpenFiles << "Select Files to Process"
        << "All files (*)" << 1 << "" << false << QFileDialog::ExistingFiles;
    QTest::newRow("open script") << zembrot::DialogId::OpenScript << "Open Batch Script"
                                 << "Batch Scripts (*.bsc)" << 4 << "" << false
                                 << QFileDialog::ExistingFile;
    QTest::newRow("save script") << zembrot::DialogId::SaveScript << "Save Batch Script"
                                 << "Batch Scripts (*.bsc)" << 4 << "bsc" << true
                                 << QFileDialog::AnyFile;
    // The default suffix does not follow from the first filter: this dialog lists *.bat first, yet
    // its suffix is bsc.
    QTest::newRow("save batch") << zembrot::DialogId::SaveBatch << "Save Batch Script"
                                << "Batch Files (*.bat)" << 4 << "bsc" << true
                                << QFileDialog::AnyFile;
}

void TestQtDialogs::dialogSetUp() {
    QFETCH(zembrot::DialogId, id);
    QFETCH(QString, title);
    QFETCH(QString, firstFilter);
    QFETCH(int, filterCount);
    QFETCH(QString, suffix);
    QFETCH(bool, save);
    QFETCH(QFileDialog::FileMode, fileMode);

    // The callback only copies what it sees into these variables and then rejects the dialog. The
    // comparisons wait until runFileDialog has returned.
    QFileDialog::AcceptMode acceptMode{};
    QFileDialog::FileMode seenFileMode{};
    QStringList filters;
    QString seenTitle;
    QString seenSuffix;
    bool confirmsOverwrite = false;
    ModalAnswerer answerer;
    // Queued before runFileDialog, because that call does not return until the dialog has been
    // closed, and closing it is this callback's work.
    answerer.expect("QFileDialog", [&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        seenTitle = dialog->windowTitle();
        filters = dialog->nameFilters();
        seenSuffix = dialog->defaultSuffix();
        acceptMode = dialog->acceptMode();
        seenFileMode = dialog->fileMode();
        // Qt's option is a negative one, so its absence means that the dialog asks before
        // overwriting.
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });

    QWidget parent;
    const auto result = m_dialogs.runFileDialog(&parent, setupOf(id), m_dir->path(), QString());
    // Checked before the results, so that an unexpected dialog is reported as such and not as a
    // puzzling difference in a title or a name.
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QVERIFY(answerer.allAnswered());
    QCOMPARE(result, QStringList()); // a cancel gives no name
    QCOMPARE(seenTitle, title);
    // The size is compared first because first() may not be called on an empty list. A wrong size
    // ends the test here.
    QCOMPARE(filters.size(), filterCount);
    QCOMPARE(filters.first(), firstFilter);
    QCOMPARE(seenSuffix, suffix);
    QCOMPARE(acceptMode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(seenFileMode, fileMode);
    // Overwriting concerns saving alone, so the option is left unchecked for the open dialogs.
    if (save)
        QVERIFY(confirmsOverwrite);
}

void TestQtDialogs::startFolder_data() {
    QTest::addColumn<QString>("initialDirectory"); // under the temporary folder unless empty
    QTest::addColumn<QString>("lastFileName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shownName");

    QTest::newRow("last file's folder wins over the initial directory") << "b"
                                                                        << "a/last.bsc"
                                                                        << "a"
                                                                        << "last.bsc";
    QTest::newRow("initial directory when nothing was confirmed") << "b"
                                                                  << ""
                                                                  << "b"
                                                                  << "";
    QTest::newRow("current folder when neither is set") << ""
                                                        << ""
                                                        << "cwd"
                                                        << "";
    // Nothing creates "gone", so the folder falls back to "b". The file name is dropped along with
    // its folder: the name field is expected empty, not "last.bsc".
    QTest::newRow("initial directory when the last file's folder is gone") << "b"
                                                                           << "gone/last.bsc"
                                                                           << "b"
                                                                           << "";
    QTest::newRow("current folder when the initial directory is gone") << "gone"
                                                                       << ""
                                                                       << "cwd"
                                                                       << "";
}

void TestQtDialogs::startFolder() {
    QFETCH(QString, initialDirectory);
    QFETCH(QString, lastFileName);
    QFETCH(QString, folder);
    QFETCH(QString, shownName);

    QDir dir(m_dir->path());
    QVERIFY(dir.mkpath(QStringLiteral("a")) && dir.mkpath(QStringLiteral("b")) &&
            dir.mkpath(QStringLiteral("cwd")));
    QVERIFY(writeFile(path(QStringLiteral("a/last.bsc")), "echo\r\n"));
    // The current folder belongs to the whole process, so it is saved here and put back once the
    // dialog under test has closed.
    const QString savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(path(QStringLiteral("cwd"))));

    // Qt remembers the folder of the last confirmed dialog; the start folder
    // must not follow it.
    ModalAnswerer answerer;
    answerer.expect("QFileDialog", [](QWidget* widget) { typeAndAccept(widget, "seen.txt"); });
    QVERIFY(dir.mkpath(QStringLiteral("elsewhere")));
    // An open dialog accepts only a file that exists, so the first dialog needs this one to be
    // confirmed.
    QVERIFY(writeFile(path(QStringLiteral("elsewhere/seen.txt")), "x"));
    // A non-empty result proves that the first dialog was confirmed in "elsewhere". Without that,
    // Qt would have no other folder to remember and the rows would prove less.
    QVERIFY(!m_dialogs
                 .runFileDialog(nullptr, zembrot::kOpenFilesDialog,
                                path(QStringLiteral("elsewhere")), QString())
                 .isEmpty());

    QString seenFolder;
    QString seenName;
    answerer.expect("QFileDialog", [&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        seenFolder = dialog->directory().absolutePath();
        // The typed name is read from the line edit inside Qt's own widget dialog, found by the
        // object name Qt gives it. A native dialog has no such child.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seenName = edit->text();
        dialog->reject();
    });
    // Empty values are passed on as empty. Through path() they would become the temporary folder
    // itself, and the rows where nothing is set would test something else.
    m_dialogs.runFileDialog(nullptr, zembrot::kSaveScriptDialog,
                            initialDirectory.isEmpty() ? QString() : path(initialDirectory),
                            lastFileName.isEmpty() ? QString() : path(lastFileName));
    // Restored ahead of the checks, since a failed check returns at once and would leave the
    // process in a folder that cleanup deletes.
    QDir::setCurrent(savedCwd);

    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QCOMPARE(canonical(seenFolder), canonical(path(folder)));
    QCOMPARE(seenName, shownName);
}

void TestQtDialogs::confirmedName_data() {
    QTest::addColumn<zembrot::DialogId>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("overwritePrompt");
    QTest::addColumn<QString>("confirmed");

    QTest::newRow("save adds the default extension")
        << zembrot::DialogId::SaveScript << "new" << false << "new.bsc";
    // The suffix for this dialog is bsc, so "run.bat" shows that it is added only to a name
    // without an extension, as "new" becomes "new.bsc" in the row above.
    QTest::newRow("save keeps a typed extension")
        << zembrot::DialogId::SaveBatch << "run.bat" << false << "run.bat";
    QTest::newRow("save over an existing file after the overwrite prompt")
        << zembrot::DialogId::SaveScript << "old.bsc" << true << "old.bsc";
    QTest::newRow("open an existing script")
        << zembrot::DialogId::OpenScript << "old.bsc" << false << "old.bsc";
    // The open dialogs have no default suffix, so "README" must come back with nothing added.
    QTest::newRow("open a file without an extension")
        << zembrot::DialogId::OpenFiles << "README" << false << "README";
}

void TestQtDialogs::confirmedName() {
    QFETCH(zembrot::DialogId, id);
    QFETCH(QString, typed);
    QFETCH(bool, overwritePrompt);
    QFETCH(QString, confirmed);

    // Both files exist for every row. "new.bsc" and "run.bat" do not, which is why their rows
    // expect no overwrite prompt.
    QVERIFY(writeFile(path(QStringLiteral("old.bsc")), "echo\r\n"));
    QVERIFY(writeFile(path(QStringLiteral("README")), "read me\n"));

    ModalAnswerer answerer;
    answerer.expect("QFileDialog", [&](QWidget* widget) { typeAndAccept(widget, typed); });
    // Queued only for the row that needs it, because allAnswered() below requires each expected
    // box to have appeared.
    if (overwritePrompt)
        answerer.expect("QMessageBox", [](QWidget* box) { press(box, QMessageBox::Yes); });

    QWidget parent;
    const auto result = m_dialogs.runFileDialog(&parent, setupOf(id), m_dir->path(), QString());
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QVERIFY(answerer.allAnswered());
    QCOMPARE(result, QStringList{QDir::toNativeSeparators(path(confirmed))});
}

void TestQtDialogs::refusedAndAskedAgain_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("overwritePrompt");
    QTest::addColumn<QString>("reason");

    // The read-only mark holds for root too, who could write the file.
    QTest::newRow("read-only file") << "readonly.bsc" << true << "read-only";
    // The folder is missing, so there is no file to overwrite and the refusal comes without a
    // prompt before it. The read-only file exists, so its refusal follows a Yes to the prompt.
    QTest::newRow("missing folder") << "missing/new.bsc" << false << "folder does not exist";
}

void TestQtDialogs::refusedAndAskedAgain() {
    QFETCH(QString, typed);
    QFETCH(bool, overwritePrompt);
    QFETCH(QString, reason);

    const QString readOnly = path(QStringLiteral("readonly.bsc"));
    QVERIFY(writeFile(readOnly, "echo\r\n"));
    // Drops the write permission for everyone, the owner included.
    QVERIFY(
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QString refusal;
    QString secondFolder;
    // The expectations are queued in the order the user meets them: the file dialog, perhaps the
    // overwrite prompt, the refusal, then the file dialog again. The last one is cancelled, which
    // ends the asking and gives the empty result.
    ModalAnswerer answerer;
    answerer.expect("QFileDialog", [&](QWidget* widget) { typeAndAccept(widget, typed); });
    if (overwritePrompt)
        answerer.expect("QMessageBox", [](QWidget* box) { press(box, QMessageBox::Yes); });
    answerer.expect("QMessageBox", [&](QWidget* box) {
        refusal = qobject_cast<QMessageBox*>(box)->text();
        press(box, QMessageBox::Ok);
    });
    answerer.expect("QFileDialog", [&](QWidget* widget) {
        secondFolder = qobject_cast<QFileDialog*>(widget)->directory().absolutePath();
        reject(widget);
    });

    QWidget parent;
    const auto result =
        m_dialogs.runFileDialog(&parent, zembrot::kSaveScriptDialog, m_dir->path(), QString());
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QVERIFY(answerer.allAnswered());
    QCOMPARE(result, QStringList());
    QVERIFY2(refusal.contains(QDir::toNativeSeparators(path(typed))), qPrintable(refusal));
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    // The second dialog opens in the folder of the first. For "missing/new.bsc" that means the
    // temporary folder, not the missing one.
    QCOMPARE(canonical(secondFolder), canonical(m_dir->path()));
}

// "Select Files to Process" confirms several files at once, in the order the
// dialog gives them.
void TestQtDialogs::severalFilesAtOnce_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("confirmed");

    // Qt's dialog takes several names when each is in quotes. The typed order c, a, Z differs from
    // the sorted order a, c, Z, so a sorted result would fail.
    QTest::newRow("in the order typed, not the folder's")
        << R"("c d.txt" "a.txt" "Zürich.png")" << QStringList{"c d.txt", "a.txt", "Zürich.png"};
    QTest::newRow("one file") << "a.txt" << QStringList{"a.txt"};
}

void TestQtDialogs::severalFilesAtOnce() {
    QFETCH(QString, typed);
    QFETCH(QStringList, confirmed);
    for (const char* name : {"a.txt", "c d.txt", "Zürich.png"})
        QVERIFY(writeFile(path(QString::fromUtf8(name)), "x"));

    ModalAnswerer answerer;
    answerer.expect("QFileDialog", [&](QWidget* widget) { typeAndAccept(widget, typed); });
    QWidget parent;
    const QStringList result =
        m_dialogs.runFileDialog(&parent, zembrot::kOpenFilesDialog, m_dir->path(), {});
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QVERIFY(answerer.allAnswered());
    QStringList expected;
    // Built in the row's order, since comparing string lists compares position by position.
    for (const QString& name : confirmed)
        expected << QDir::toNativeSeparators(path(name));
    QCOMPARE(result, expected);
}

void TestQtDialogs::errorBox() {
    QString title;
    QString text;
    // Starts at a value the test does not expect, so it cannot match Critical unless the box was
    // really read.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    ModalAnswerer answerer;
    answerer.expect("QMessageBox", [&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        // Clicks whatever button comes first, so the box closes even if its buttons are not the
        // expected ones and the comparison below can report them.
        if (!box->buttons().isEmpty())
            box->buttons().first()->click();
        else
            box->reject();
    });

    QWidget parent;
    m_dialogs.showError(&parent, QStringLiteral("No script exists to process"));
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QVERIFY(answerer.allAnswered());
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("No script exists to process"));
    QCOMPARE(icon, QMessageBox::Critical);
    // The ampersand marks the keyboard shortcut and is part of the button's text. The list has one
    // entry, so an additional button fails the test too.
    QCOMPARE(buttons, QStringList{QStringLiteral("&OK")});
}

void TestQtDialogs::saveChangesQuestion_data() {
    // Zero is the value of QMessageBox::NoButton, so it cannot be mistaken for a real button.
    QTest::addColumn<int>("button"); // the QMessageBox::StandardButton pressed; 0: Esc
    QTest::addColumn<SaveChangesAnswer>("answer");

    QTest::newRow("Save") << int(QMessageBox::Save) << SaveChangesAnswer::Save;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << SaveChangesAnswer::Discard;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << SaveChangesAnswer::Cancel;
    QTest::newRow("Esc cancels") << 0 << SaveChangesAnswer::Cancel;
}

void TestQtDialogs::saveChangesQuestion() {
    QFETCH(int, button);
    QFETCH(SaveChangesAnswer, answer);

    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    ModalAnswerer answerer;
    answerer.expect("QMessageBox", [&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        text = box->text();
        // defaultButton() gives a button object, and standardButton() turns it into the enumerator
        // compared below, or NoButton if there is none.
        defaultButton = box->standardButton(box->defaultButton());
        if (button == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            press(box, QMessageBox::StandardButton(button));
    });
    QWidget parent;
    QCOMPARE(m_dialogs.askToSaveChanges(&parent), answer);
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QCOMPARE(text, QStringLiteral("Save changes to the batch script?"));
    QCOMPARE(defaultButton, QMessageBox::Save);
}

void TestQtDialogs::addFolderDialog_data() {
    QTest::addColumn<QString>("typed"); // into the folder's field, replacing what is there
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<bool>("accepted");

    // The null string means that nothing is typed. It differs from the row with two spaces, which
    // does replace the folder.
    QTest::newRow("the start, taken as it is") << QString() << true << true;
    QTest::newRow("another folder") << "/data/pics" << true << true;
    // Spaces alone count as no folder, so OK must be disabled and the dialog can only be left by
    // cancelling.
    QTest::newRow("no folder: OK is not offered") << "  " << false << false;
}

// "Add Folder" starts from the folder and pattern given and answers what was
// typed; it cannot be confirmed without a folder.
void TestQtDialogs::addFolderDialog() {
    QFETCH(QString, typed);
    QFETCH(bool, okEnabled);
    QFETCH(bool, accepted);

    bool enabled = false;
    ModalAnswerer answerer;
    answerer.expect("AddFolderDialog", [&](QWidget* widget) {
        auto* folder = widget->findChild<QLineEdit*>(QStringLiteral("FolderEdit"));
        auto* pattern = widget->findChild<QLineEdit*>(QStringLiteral("PatternEdit"));
        QCOMPARE(pattern->text(), QStringLiteral("*.png *.jpg"));
        // Tests for null and not for empty, so that an empty text in a row would still be typed
        // into the field.
        if (!typed.isNull())
            folder->setText(typed);
        QPushButton* ok = widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        enabled = ok->isEnabled();
        // Clicking a disabled button does nothing, so without the other branch the dialog would
        // stay open and askFolderToAdd would not return.
        if (enabled)
            ok->click();
        else
            reject(widget);
    });
    QWidget parent;
    const std::optional<FolderToAdd> chosen = m_dialogs.askFolderToAdd(
        &parent, {QStringLiteral("/home/ann"), QStringLiteral("*.png *.jpg")});
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
    QCOMPARE(enabled, okEnabled);
    QCOMPARE(chosen.has_value(), accepted);
    // The optional may be read only when it holds a value, which the check above has just
    // confirmed for accepted rows.
    if (accepted) {
        // With nothing typed the starting folder comes back, "/home/ann"; otherwise the typed
        // text, such as "/data/pics", comes back unchanged.
        QCOMPARE(chosen->folder, typed.isNull() ? QStringLiteral("/home/ann") : typed);
        QCOMPARE(chosen->pattern, QStringLiteral("*.png *.jpg"));
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc file included after it
// holds the meta-object code for the class, which must be compiled here because the class is
// defined in this source file.
QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
