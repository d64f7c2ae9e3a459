// SPDX-License-Identifier: MIT
#include "ui/QtDialogs.h"

#include "ui/AddFolderDialog.h"
#include "ui/ReadOnlyFile.h"
#include "ui/Utf8.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

// "*.a;*.b" as Qt lists patterns, "*.a *.b"; on POSIX "*.*" would hide every
// name without a dot, so the all-files pattern is "*".
QString qtPatterns(const QString& patterns) {
    // Empty parts are skipped and the rest trimmed, so "*.a; *.b;" gives "*.a *.b".
    QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : list) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    return list.join(QLatin1Char(' '));
}

// A description often repeats its patterns, "All files (*.*)"; Qt reads the
// patterns from the parentheses, so that part is written once, mapped.
QString qtDescription(QString description, const QString& patterns) {
    description = description.trimmed();
    // The comparison uses the patterns before mapping, as the description repeats them: "All files
    // (*.*)" with "*.*" becomes "All files", and qtFilter then appends "(*)".
    const QString repeated = QLatin1Char('(') + patterns + QLatin1Char(')');
    if (description.endsWith(repeated))
        description.chop(repeated.size());
    return description.trimmed();
}

// Why a confirmed name is not taken, or an empty text when it is.
QString refusal(const QString& fileName, unsigned options) {
    const QFileInfo info(fileName);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    // The folder is tested before the file, so that a missing folder is named as the cause rather
    // than the file in it. Each test applies only when its option is set.
    if ((options & zembrot::PathMustExist) && !info.absoluteDir().exists())
        return QObject::tr("%1\nThe folder does not exist.\nCheck the path and try again.")
            .arg(shown);
    if ((options & zembrot::FileMustExist) && !info.exists())
        return QObject::tr("%1\nThe file does not exist.\nCheck the file name and try again.")
            .arg(shown);
    // A name that does not exist yet passes here, so a save dialog can take a new file.
    if ((options & zembrot::NoReadOnlyReturn) && info.exists() && IsReadOnlyFile(fileName))
        return QObject::tr("%1\nThis file is read-only.\nTry again with a different file name.")
            .arg(shown);
    return {};
}

// The file mode the setup asks for: an open dialog takes existing files, one
// or several; a save dialog any name.
QFileDialog::FileMode fileModeOf(const zembrot::FileDialogSetup& setup) {
    // Without FileMustExist the multi-select option has no effect here: AnyFile stands for a
    // single name.
    if (!(setup.options & zembrot::FileMustExist))
        return QFileDialog::AnyFile;
    return (setup.options & zembrot::AllowMultiSelect) ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile;
}

} // namespace

QString QtDialogs::qtFilter(std::string_view filter) {
    const QStringList fields = Utf8ToQString(filter).split(QLatin1Char('|'));
    QStringList entries;
    // Fields are taken in pairs of description and patterns. A last field without a partner is
    // dropped: "A|*.a|B" gives only "A (*.a)", and an empty filter gives an empty text.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString patterns = fields[i + 1].trimmed();
        const QString mapped = qtPatterns(patterns);
        const QString description = qtDescription(fields[i], patterns);
        entries << (description.isEmpty()
                        ? mapped
                        : description + QStringLiteral(" (") + mapped + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

// Asks until every chosen name is accepted or the user cancels, which gives an empty list. Each
// round builds a new dialog from the setup; only lastFile carries over from one round to the next.
QStringList QtDialogs::runFileDialog(QWidget* parent, const zembrot::FileDialogSetup& setup,
                                     const QString& initialDirectory, const QString& lastFileName) {
    QString lastFile = lastFileName;
    for (;;) {
        QFileDialog dialog(parent, Utf8ToQString(setup.title));
        // Set before the other properties, because Qt wants the choice between native and own
        // dialog made first.
        dialog.setOption(QFileDialog::DontUseNativeDialog, !m_native);
        dialog.setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(fileModeOf(setup));
        // Qt's option is the negative of the setup's: Qt asks before overwriting only if
        // OverwritePrompt is set.
        dialog.setOption(QFileDialog::DontConfirmOverwrite,
                         !(setup.options & zembrot::OverwritePrompt));
        dialog.setNameFilters(qtFilter(setup.filter).split(QStringLiteral(";;")));
        if (!setup.defaultExtension.empty())
            dialog.setDefaultSuffix(Utf8ToQString(setup.defaultExtension));

        // The folder is always set: left alone, Qt opens the folder it visited last.
        const QFileInfo last(lastFile);
        // The last file counts if its folder exists, even when the file itself does not. Next
        // comes the initial directory, then the current one. The folder is set first because
        // selectFile gets the bare name.
        if (!lastFile.isEmpty() && last.absoluteDir().exists()) {
            dialog.setDirectory(last.absolutePath());
            dialog.selectFile(last.fileName());
        } else if (!initialDirectory.isEmpty() && QDir(initialDirectory).exists()) {
            dialog.setDirectory(QDir(initialDirectory).absolutePath());
        } else {
            dialog.setDirectory(QDir::currentPath());
        }

        if (dialog.exec() != QDialog::Accepted)
            return {};
        QStringList chosen = dialog.selectedFiles();
        // Holds the result to one name whatever the dialog returned, so a caller that did not ask
        // for several never gets them.
        if (!(setup.options & zembrot::AllowMultiSelect) && chosen.size() > 1)
            chosen.resize(1);

        // Qt's dialog lets these through (and a native one may); the first name
        // refused is explained and the dialog asked again, where the user left it.
        QString why;
        // Names are made absolute for the test and given native separators once accepted. A
        // refusal can leave the list half converted, but then it is discarded and the dialog asked
        // again.
        for (QString& name : chosen) {
            name = QFileInfo(name).absoluteFilePath();
            why = refusal(name, setup.options);
            if (!why.isEmpty()) {
                // A refused name in a missing folder does not replace lastFile. If that was "/a/x"
                // and "/gone/y" is refused, the next round opens in /a with x selected again,
                // provided /a exists.
                if (QFileInfo(name).absoluteDir().exists())
                    lastFile = name;
                break;
            }
            name = QDir::toNativeSeparators(name);
        }
        if (why.isEmpty())
            return chosen;
        QMessageBox::warning(parent, Utf8ToQString(setup.title), why);
    }
}

void QtDialogs::beep() {
    QApplication::beep();
}

void QtDialogs::showError(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::NoButton,
                    parent);
    // The box starts with no buttons, so this is its only one; as default and escape button it
    // answers both Enter and Esc.
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

SaveChangesAnswer QtDialogs::askToSaveChanges(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zembrot"),
                    QStringLiteral("Save changes to the batch script?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("SaveChangesQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChangesAnswer::Save;
    case QMessageBox::Discard:
        return SaveChangesAnswer::Discard;
    // Whatever is not a clear Save or Discard counts as Cancel, so closing the box never discards
    // the changes.
    default:
        return SaveChangesAnswer::Cancel;
    }
}

RunningBatchAnswer QtDialogs::askAboutRunningBatch(QWidget* parent, RunningBatchQuestion question) {
    const bool exit = question == RunningBatchQuestion::Exit;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zembrot"),
                    exit ? QStringLiteral("A batch is still running. Stop it and exit?")
                         : QStringLiteral("A batch is still running. Stop it and run the new one?"),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("RunningBatchQuestion"));
    QPushButton* stop =
        box.addButton(exit ? QStringLiteral("&Stop and Exit") : QStringLiteral("&Stop and Run"),
                      QMessageBox::AcceptRole);
    // Only the question about a new run offers this button; for Exit the pointer stays null.
    QPushButton* show =
        exit ? nullptr : box.addButton(QStringLiteral("S&how Batch Run"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Enter and Esc both pick Cancel, so a stray key leaves the batch running.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // With buttons of its own the box has no standard value to return from exec(), so the clicked
    // button is compared instead.
    if (box.clickedButton() == stop)
        return RunningBatchAnswer::Stop;
    // The null test matters for Exit: without it, a null clickedButton() would equal the null show
    // and be taken for Show.
    if (show && box.clickedButton() == show)
        return RunningBatchAnswer::Show;
    return RunningBatchAnswer::Cancel;
}

std::optional<FolderToAdd> QtDialogs::askFolderToAdd(QWidget* parent, const FolderToAdd& start) {
    AddFolderDialog dialog(parent, start, m_native);
    // Cancelling gives nullopt, which keeps "no folder" apart from any value the dialog could
    // hold.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

void QtDialogs::showWarning(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox::warning(parent, title, message);
}
