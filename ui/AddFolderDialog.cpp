// SPDX-License-Identifier: MIT
#include "ui/AddFolderDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Asks for a folder and a name pattern, with the two line edits as the only store of the answer:
// the constructor fills them, browse() may replace the folder, and chosen() reads them on demand.
// The folder is shown with native separators and handed back with forward slashes. Cancelling
// leaves the texts as they are, so a caller must check the dialog's result before it uses
// chosen().
AddFolderDialog::AddFolderDialog(QWidget* parent, const FolderToAdd& start, bool nativeFolderDialog)
    : QDialog(parent)
    , m_folder(new QLineEdit(QDir::toNativeSeparators(start.folder), this))
    , m_pattern(new QLineEdit(start.pattern, this))
    , m_native(nativeFolderDialog) {
    setObjectName(QStringLiteral("AddFolderDialog"));
    setWindowTitle(QStringLiteral("Add Folder"));
    m_folder->setObjectName(QStringLiteral("FolderEdit"));
    m_folder->setMinimumWidth(m_folder->fontMetrics().averageCharWidth() * 40);
    m_pattern->setObjectName(QStringLiteral("PatternEdit"));
    m_pattern->setPlaceholderText(QStringLiteral("*.png *.jpg"));

    auto* browse = new QPushButton(QStringLiteral("&Browse\u2026"), this);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    connect(browse, &QPushButton::clicked, this, &AddFolderDialog::browse);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);

    auto* help = new QLabel(
        QStringLiteral("Patterns separated by blanks, such as *.png *.jpg; none adds every file. "
                       "The files in every folder below it are added too."),
        this);
    help->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Trimmed just as in chosen(), so a folder of blanks alone keeps OK disabled. Whether the
    // folder exists is not checked.
    const auto enableOk = [this, ok] { ok->setEnabled(!m_folder->text().trimmed().isEmpty()); };
    // textChanged reports only later changes, so the starting text is tested once here.
    enableOk();
    connect(m_folder, &QLineEdit::textChanged, this, enableOk);

    auto* form = new QFormLayout(this);
    auto* folderLabel = new QLabel(QStringLiteral("&Folder:"), this);
    // The field sits in a nested layout, for which the form sets no buddy; without this line Alt+F
    // would not reach it.
    folderLabel->setBuddy(m_folder);
    auto* patternLabel = new QLabel(QStringLiteral("&Names:"), this);
    patternLabel->setBuddy(m_pattern);
    form->addRow(folderLabel, folderRow);
    form->addRow(patternLabel, m_pattern);
    form->addRow(QString(), help);
    form->addRow(buttons);
    // Typed or chosen, the folder comes first; the pattern is often kept.
    m_folder->setFocus();
}

// Only the folder is trimmed; the pattern is returned as typed.
FolderToAdd AddFolderDialog::chosen() const {
    return {QDir::fromNativeSeparators(m_folder->text().trimmed()), m_pattern->text()};
}

void AddFolderDialog::browse() {
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    if (!m_native)
        options |= QFileDialog::DontUseNativeDialog;
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Add Folder"), QDir::fromNativeSeparators(m_folder->text()), options);
    // An empty result means the folder dialog was cancelled, and the text already there is kept.
    // Otherwise setText emits textChanged, which updates OK as typing does.
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}
