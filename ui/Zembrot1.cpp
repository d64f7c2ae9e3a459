// SPDX-License-Identifier: MIT
#include "ui/Zembrot1.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "core/FileFields.h"
#include "core/ListOrder.h"
#include "core/NamePattern.h"
#include "core/NaturalOrder.h"
#include "core/UriList.h"
#include "engine/BatchPreview.h"
#include "engine/BatchRun.h"
#include "engine/ClashCheck.h"
#include "engine/NamesInMemory.h"
#include "platform/IoErrorText.h"
#include "platform/Launcher.h"
#include "platform/Memory.h"
#include "platform/Parallel.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsValues.h"
#include "ui/Dialogs.h"
#include "ui/ErrorGuard.h"
#include "ui/FileListModel.h"
#include "ui/FolderWalkRun.h"
#include "ui/Glyphs.h"
#include "ui/PreviewClashCheck.h"
#include "ui/PreviewText.h"
#include "ui/PreviewView.h"
#include "ui/ReadOnlyFile.h"
#include "ui/RunPane.h"
#include "ui/Utf8.h"
#include "ui/ViewSize.h"
#include "ui_Zembrot1.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The window's designed outer size, used until the settings say otherwise.
constexpr QSize kDesignedSize(222, 129);

// The file list's designed item height. With uniform item sizes the list asks
// this once, not once per name, which keeps a list of many names fast.
constexpr int kItemHeight = 16;

class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
    }
};

QFont pixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A file name as the file system spells it, and back.
std::string toFileName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}
QString fromFileName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// The URL list that dragged data carries, as bytes; empty when it has none.
// Data from another program is fetched when asked for, so it is asked once.
QByteArray uriListOf(const QMimeData* data) {
    static const QString uriList = QStringLiteral("text/uri-list");
    return data && data->hasFormat(uriList) ? data->data(uriList) : QByteArray();
}

std::string_view bytesOf(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A URL list after which the memory its buffers held is given back.
constexpr qsizetype kLargeUriList = qsizetype{1} << 20;

// Calls read(list) with the URL list that dragged data carries, as bytes. The
// toolkit fetches a large list into buffers of its own on every look, which
// the C library would keep once they are gone: that memory is given back.
template <typename Read> void readUriList(const QMimeData* data, Read&& read) {
    qsizetype size = 0;
    {
        const QByteArray list = uriListOf(data);
        size = list.size();
        read(bytesOf(list));
    }
    if (size > kLargeUriList)
        zembrot::ReturnFreeMemory();
}

// The button's hint with its key: "Run Process (F9)".
void showKeyInTip(QToolButton* button, const QKeySequence& key) {
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->accessibleName(),
                                                     key.toString(QKeySequence::NativeText)));
}

// The selected rows, ascending and each once. They are read from the
// selection's ranges: all of a million names selected is one range, where the
// selected indexes would be a million objects.
std::vector<std::size_t> selectedRows(const QItemSelectionModel& selection) {
    std::vector<std::size_t> rows;
    for (const QItemSelectionRange& range : selection.selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(static_cast<std::size_t>(row));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// An order that leaves every row where it is.
bool keepsOrder(const zembrot::Rows& order) {
    return std::is_sorted(order.begin(), order.end());
}

// A drop is taken as a copy whatever the source proposes: the program only
// reads the names, and a source told they were moved may delete its own. A
// source that offers no copy is refused.
bool acceptAsCopy(QDropEvent* event) {
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

TForm1::TForm1(Dialogs& dialogs, zembrot::Launcher& launcher, const QString& programDirectory,
               QWidget* parent)
    : TForm1(dialogs, launcher, zembrot::FilesBesideProgram(toFileName(programDirectory)), parent) {
}

TForm1::TForm1(Dialogs& dialogs, zembrot::Launcher& launcher, const zembrot::ProgramFiles& files,
               QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TForm1>())
    , m_files(files)
    , m_dialogs(dialogs)
    , m_launcher(launcher)
    , m_geometry(*this, kDesignedSize) {
    m_ui->setupUi(this);
    m_runPane = new RunPane(this);
    m_batchFilePath = zembrot::RunFileIn(m_files.programDirectory);

    arrangePanels();
    applyDesignedFonts();

    m_ui->SpeedButton8->setIcon(Glyph(u"run"));
    m_ui->SpeedButton7->setIcon(Glyph(u"filelist"));
    m_ui->SpeedButton9->setIcon(Glyph(u"script"));
    m_ui->SpeedButton12->setIcon(Glyph(u"mode"));
    m_ui->SpeedButton10->setIcon(Glyph(u"about"));
    m_ui->SpeedButton11->setIcon(Glyph(u"exit"));
    m_ui->SpeedButton1->setIcon(Glyph(u"back"));
    m_ui->SpeedButton13->setIcon(Glyph(u"back"));
    m_ui->SpeedButton3->setIcon(Glyph(u"add"));
    m_ui->SpeedButton2->setIcon(Glyph(u"remove"));
    m_ui->SpeedButton15->setIcon(Glyph(u"open"));
    m_ui->SpeedButton14->setIcon(Glyph(u"save"));
    m_ui->SpeedButton21->setIcon(Glyph(u"preview"));
    m_ui->SpeedButton25->setIcon(Glyph(u"quote"));
    int tag = 0;
    for (QToolButton* button : tokenButtons()) {
        button->setProperty("tag", tag++);
        // Reached by the keyboard from the editor (Ctrl+Tab); pressed by
        // Alt+digit or the mouse, they leave the focus in the editor.
        button->setFocusPolicy(Qt::TabFocus);
        connectTokenKey(button);
    }

    m_fileList = new FileListModel(m_ui->ListBox1);
    m_ui->ListBox1->setModel(m_fileList);
    m_ui->ListBox1->setItemDelegate(new FixedHeightDelegate(m_ui->ListBox1));
    m_ui->ListBox1->installEventFilter(this);

    // Every drop reaches the window: the editor would paste the names into the
    // script and the list would refuse them.
    m_ui->ListBox1->setAcceptDrops(false);
    m_ui->ListBox1->viewport()->setAcceptDrops(false);
    m_ui->Memo1->setAcceptDrops(false);
    m_ui->Memo1->viewport()->setAcceptDrops(false);

    buildPopupMenu();
    buildListPopupMenu();
    connectRunPane();
    connectRemoveButton();
    buildEditorMenu();
    connectHandlers();
    connectKeys();
    connectPreview();
    m_viewToolbar = m_ui->Panel3;
    m_viewClient = m_ui->Panel4;
    fitView(false);
    m_geometry.setSmallestUsable(minimumSize());
    guarded([this] { FormCreate(); });
}

// A clash check still running reads the list: it ends before the list goes.
TForm1::~TForm1() {
    m_clashCheck.reset();
}

// The toolbars are aligned to the top in the order they were created, the
// client panels fill the rest; only one of each is visible at a time.
void TForm1::arrangePanels() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window keeps the size it is given, whatever the panels would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    for (QFrame* toolbar : {m_ui->Panel2, m_ui->Panel3, m_ui->Panel6, m_runPane->toolbar()})
        layout->addWidget(toolbar);
    for (QFrame* client : {m_ui->Panel4, m_ui->Panel1, m_ui->Panel5, m_runPane->client()})
        layout->addWidget(client, 1);
}

void TForm1::applyDesignedFonts() {
    setFont(pixelFont(QStringLiteral("System"), 13));
    const QFont status = pixelFont(QStringLiteral("Arial"), 11);
    for (QLabel* label :
         {m_ui->Label1, m_ui->TotF, m_ui->Label2, m_ui->BatName, m_ui->Label3, m_ui->BMode})
        label->setFont(status);
    m_ui->ListBox1->setFont(pixelFont(QStringLiteral("Arial"), 13));
    m_ui->Memo1->setFont(pixelFont(QStringLiteral("Arial"), 11));
    m_ui->Memo3->setFont(m_ui->Memo1->font());
    const QFont token = pixelFont(QStringLiteral("Arial"), 13, true);
    for (QToolButton* button : tokenButtons())
        button->setFont(token);
    setUsableSizes();
}

// What every control needs to be of use, so that no view can be made so
// small that a control is cut: the mode label its longest text, the list a few
// rows, the editor and the preview a few lines each.
void TForm1::setUsableSizes() {
    int modeWidth = 0;
    for (const zembrot::BatchMode mode :
         {zembrot::kExecuteMode, zembrot::kSaveMode, zembrot::kSaveAndExecuteMode})
        modeWidth = std::max(modeWidth, m_ui->BMode->fontMetrics().horizontalAdvance(
                                            Utf8ToQString(zembrot::BatchModeText(mode))));
    m_ui->BMode->setMinimumWidth(modeWidth);

    constexpr int kListRows = 4;
    QListView* list = m_ui->ListBox1;
    list->setMinimumHeight(kListRows * kItemHeight + 2 * list->frameWidth() +
                           list->horizontalScrollBar()->sizeHint().height());
    constexpr int kScriptLines = 4;
    constexpr int kPreviewLines = 3;
    const auto linesHigh = [](const QPlainTextEdit* edit, int lines) {
        return lines * edit->fontMetrics().lineSpacing() + 2 * edit->frameWidth() +
               edit->horizontalScrollBar()->sizeHint().height() +
               static_cast<int>(2 * edit->document()->documentMargin());
    };
    m_ui->Memo1->setMinimumHeight(linesHigh(m_ui->Memo1, kScriptLines));
    m_ui->Memo3->setMinimumHeight(linesHigh(m_ui->Memo3, kPreviewLines));
}

template <typename Handler> void TForm1::guarded(Handler&& handler) {
    RunGuarded(this, std::forward<Handler>(handler));
}

// The token buttons, by their tags: tag k inserts "$k+1". The last three
// are shown with more tokens only.
std::array<QToolButton*, zembrot::kFieldCount> TForm1::tokenButtons() const {
    return {m_ui->SpeedButton16, m_ui->SpeedButton17, m_ui->SpeedButton18, m_ui->SpeedButton19,
            m_ui->SpeedButton20, m_ui->SpeedButton26, m_ui->SpeedButton27, m_ui->SpeedButton28};
}

// The buttons keep their designed places; the tokens beyond the design come
// after "&5" and move "Preview Batch" and "Quote Names" along.
void TForm1::placeScriptButtons() {
    constexpr int kTokenStep = 22;
    constexpr int kGap = 28; // between the last token and "Preview Batch"
    const std::size_t tokens = zembrot::FieldsInUse(m_expansion.moreTokens);
    const std::array<QToolButton*, zembrot::kFieldCount> buttons = tokenButtons();
    for (std::size_t k = zembrot::kDesignedFieldCount; k < buttons.size(); ++k)
        buttons[k]->setVisible(k < tokens);
    const int last = buttons[tokens - 1]->x();
    m_ui->SpeedButton21->move(last + kGap, m_ui->SpeedButton21->y());
    m_ui->SpeedButton25->move(last + kGap + kTokenStep, m_ui->SpeedButton25->y());
    // The editor's toolbar needs room for the buttons it shows.
    if (m_viewToolbar == m_ui->Panel6)
        fitView(false);
}

void TForm1::setExpansion(const zembrot::ExpansionOptions& expansion) {
    m_expansion = expansion;
    m_ui->SpeedButton25->setChecked(expansion.quoteNames);
    m_moreTokens->setChecked(expansion.moreTokens);
    placeScriptButtons();
    updatePreview();
}

void TForm1::SpeedButton25Click() {
    setExpansion({m_ui->SpeedButton25->isChecked(), m_expansion.moreTokens});
}

void TForm1::MoreTokensClick() {
    setExpansion({m_expansion.quoteNames, m_moreTokens->isChecked()});
}

// The editor's own menu, and "More Tokens" below it.
void TForm1::buildEditorMenu() {
    m_moreTokens = new QAction(QStringLiteral("More &Tokens"), this);
    m_moreTokens->setObjectName(QStringLiteral("MoreTokens1"));
    m_moreTokens->setCheckable(true);
    m_moreTokens->setToolTip(QStringLiteral("Token buttons for $6, $7 and $8"));
    connect(m_moreTokens, &QAction::triggered, this,
            [this] { guarded([this] { MoreTokensClick(); }); });
    QPlainTextEdit* editor = m_ui->Memo1;
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { guarded([&] { showEditorMenu(pos); }); });
}

void TForm1::showEditorMenu(const QPoint& pos) {
    QPlainTextEdit* editor = m_ui->Memo1;
    QMenu* menu = editor->createStandardContextMenu(pos);
    menu->setObjectName(QStringLiteral("EditorMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(m_moreTokens);
    menu->popup(editor->viewport()->mapToGlobal(pos));
}

void TForm1::connectHandlers() {
    const auto on = [this](QToolButton* button, void (TForm1::*handler)()) {
        connect(button, &QToolButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(m_ui->SpeedButton8, &TForm1::SpeedButton8Click);
    on(m_ui->SpeedButton7, &TForm1::SpeedButton7Click);
    on(m_ui->SpeedButton9, &TForm1::SpeedButton9Click);
    on(m_ui->SpeedButton12, &TForm1::SpeedButton12Click);
    on(m_ui->SpeedButton10, &TForm1::SpeedButton10Click);
    on(m_ui->SpeedButton11, &TForm1::SpeedButton11Click);
    on(m_ui->SpeedButton1, &TForm1::SpeedButton1Click);
    on(m_ui->SpeedButton3, &TForm1::SpeedButton3Click);
    on(m_ui->SpeedButton2, &TForm1::SpeedButton2Click);
    on(m_ui->SpeedButton13, &TForm1::SpeedButton13Click);
    on(m_ui->SpeedButton15, &TForm1::SpeedButton15Click);
    on(m_ui->SpeedButton14, &TForm1::SpeedButton14Click);
    on(m_ui->SpeedButton21, &TForm1::SpeedButton21Click);
    on(m_runPane->returnButton(), &TForm1::SpeedButton22Click);
    on(m_showRun, &TForm1::SpeedButton24Click);
    on(m_ui->SpeedButton25, &TForm1::SpeedButton25Click);
    for (QToolButton* button : tokenButtons()) {
        connect(button, &QToolButton::clicked, this,
                [this, button] { guarded([&] { SpeedButton16Click(button); }); });
    }
    // The title's "*" belongs to a script's name, which the designed caption
    // has none of.
    connect(m_ui->Memo1->document(), &QTextDocument::modificationChanged, this,
            [this](bool changed) {
                if (!m_scriptFile.empty())
                    setWindowModified(changed);
            });
}

// The keys of a polished desktop program, each in its view: Ctrl+O and Ctrl+S
// in the editor, Escape back to the main view as the Return buttons do, F9
// Run Process and Ctrl+Q Exit anywhere. A key is shown in its button's
// tooltip.
void TForm1::connectKeys() {
    const auto key = [this](QWidget* view, const QKeySequence& sequence,
                            void (TForm1::*handler)()) {
        // Active while its view is shown, as a button's own shortcut is.
        auto* shortcut = new QShortcut(sequence, view);
        connect(shortcut, &QShortcut::activated, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    key(m_ui->Panel6, QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::SpeedButton15Click);
    key(m_ui->Panel6, QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::CtrlSKey);
    key(m_ui->Panel2, QKeySequence(Qt::Key_Escape), &TForm1::SpeedButton1Click);
    key(m_ui->Panel6, QKeySequence(Qt::Key_Escape), &TForm1::SpeedButton13Click);
    key(this, QKeySequence(Qt::Key_F9), &TForm1::SpeedButton8Click);
    key(this, QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::SpeedButton11Click);

    showKeyInTip(m_ui->SpeedButton8, QKeySequence(Qt::Key_F9));
    showKeyInTip(m_ui->SpeedButton11, QKeySequence(Qt::CTRL | Qt::Key_Q));
    showKeyInTip(m_ui->SpeedButton1, QKeySequence(Qt::Key_Escape));
    showKeyInTip(m_ui->SpeedButton3, QKeySequence(Qt::Key_Insert));
    showKeyInTip(m_ui->SpeedButton2, QKeySequence(Qt::Key_Delete));
    showKeyInTip(m_ui->SpeedButton13, QKeySequence(Qt::Key_Escape));
    showKeyInTip(m_ui->SpeedButton15, QKeySequence(Qt::CTRL | Qt::Key_O));
    showKeyInTip(m_ui->SpeedButton21, m_ui->SpeedButton21->shortcut());
    showKeyInTip(m_ui->SpeedButton25, m_ui->SpeedButton25->shortcut());
    showKeyInTip(m_runPane->returnButton(), QKeySequence(Qt::Key_Escape));
    if (auto* stop = m_runPane->toolbar()->findChild<QToolButton*>(QStringLiteral("SpeedButton23")))
        showKeyInTip(stop, stop->shortcut());
    // The button asks for a file, as designed; the key saves to the script's own.
    m_ui->SpeedButton14->setToolTip(
        QStringLiteral("%1 (%2 saves to its own file)")
            .arg(m_ui->SpeedButton14->accessibleName(),
                 QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)));

    // From the editor, where Tab types a tab, Ctrl+Tab goes on to the token
    // buttons, the preview and the toolbar, and Ctrl+Shift+Tab back.
    QWidget* previous = m_ui->Memo1;
    for (QWidget* next : std::initializer_list<QWidget*>{
             m_ui->SpeedButton16, m_ui->SpeedButton17, m_ui->SpeedButton18, m_ui->SpeedButton19,
             m_ui->SpeedButton20, m_ui->SpeedButton26, m_ui->SpeedButton27, m_ui->SpeedButton28,
             m_ui->SpeedButton21, m_ui->SpeedButton25, m_ui->Memo3, m_ui->SpeedButton13,
             m_ui->SpeedButton15, m_ui->SpeedButton14}) {
        setTabOrder(previous, next);
        previous = next;
    }

    m_ui->Memo1->installEventFilter(this);
}

void TForm1::CtrlSKey() {
    saveScriptToItsFile();
}

// A button's "&" shortcut clicks it about 100 ms late (its animated click),
// after keys typed meanwhile; the token then lands behind them. Alt+digit
// inserts it at once instead, and shows the button pressed for that moment.
void TForm1::connectTokenKey(QToolButton* button) {
    const QKeySequence key = button->shortcut();
    button->setShortcut(QKeySequence());
    showKeyInTip(button, key);
    // Active while the button is shown, as its own shortcut was.
    auto* shortcut = new QShortcut(key, button);
    connect(shortcut, &QShortcut::activated, this, [this, button] {
        guarded([&] { SpeedButton16Click(button); });
        button->setDown(true);
        QTimer::singleShot(100, button, [button] { button->setDown(false); });
    });
}

void TForm1::buildPopupMenu() {
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const QString& caption, void (TForm1::*handler)()) {
        QAction* action = m_popupMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    const auto separator = [this](const char* name) {
        m_popupMenu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    // The first three items do what the toolbar buttons of the same names do.
    item("RunProcess1", QStringLiteral("&Run Process"), &TForm1::SpeedButton8Click);
    separator("N1");
    item("EditFileList1", QStringLiteral("Edit &File List"), &TForm1::SpeedButton7Click);
    item("EditBatchScript1", QStringLiteral("Edit &Batch Script"), &TForm1::SpeedButton9Click);
    item("EditBatchMode1", QStringLiteral("Change  Batch &Mode"), &TForm1::SpeedButton12Click);
    separator("N2");
    item("Exittheprogram1", QStringLiteral("E&xit the program"), &TForm1::SpeedButton11Click);

    m_ui->Panel4->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->Panel4, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        guarded([&] { showPopupMenu(m_ui->Panel4->mapToGlobal(pos)); });
    });
    // Shift+F10 opens it from the keyboard in the main view, as the
    // context-menu key does; the other views keep the key to themselves.
    auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_ui->Panel3);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        guarded([this] { showPopupMenu(m_ui->Panel4->mapToGlobal(QPoint(8, 8))); });
    });
}

// The list's own menu, over the list. Its Undo (also Ctrl+Z, anywhere in the
// list view) takes back the last change to the list, a run's emptying too.
void TForm1::buildListPopupMenu() {
    m_listPopupMenu = new QMenu(this);
    m_listPopupMenu->setObjectName(QStringLiteral("ListPopupMenu"));
    QAction* undo = m_listPopupMenu->addAction(QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("Undo1"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    undo->setEnabled(m_fileList->canUndo());
    m_ui->Panel1->addAction(undo);
    connect(undo, &QAction::triggered, this, [this] { guarded([this] { m_fileList->undo(); }); });
    connect(m_fileList, &FileListModel::undoAvailable, undo, &QAction::setEnabled);

    // The changes of the whole list, each one undoable step.
    const auto item = [this](const char* name, const QString& caption, void (TForm1::*handler)()) {
        QAction* action = m_listPopupMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
        return action;
    };
    m_listPopupMenu->addSeparator();
    item("AddFolder1", QStringLiteral("Add &Folder\u2026"), &TForm1::AddFolder1Click);
    m_listPopupMenu->addSeparator();
    const QList<QAction*> reorder = {
        item("SortbyName1", QStringLiteral("&Sort by Name"), &TForm1::SortbyName1Click),
        item("RemoveDuplicates1", QStringLiteral("Remove &Duplicates"),
             &TForm1::RemoveDuplicates1Click),
        item("ReverseOrder1", QStringLiteral("&Reverse Order"), &TForm1::ReverseOrder1Click)};
    // Offered where they can change something: a list of two names or more.
    const auto enableReorder = [this, reorder] {
        for (QAction* action : reorder)
            action->setEnabled(m_fileList->count() >= 2);
    };
    enableReorder();
    connect(m_fileList, &QAbstractItemModel::rowsInserted, this, enableReorder);
    connect(m_fileList, &QAbstractItemModel::rowsRemoved, this, enableReorder);
    connect(m_fileList, &QAbstractItemModel::modelReset, this, enableReorder);

    QListView* list = m_ui->ListBox1;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
        guarded([&] { m_listPopupMenu->popup(list->viewport()->mapToGlobal(pos)); });
    });
    // Shift+F10 opens it from the keyboard too, at the current entry, as in
    // the main view.
    auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_ui->Panel1);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, list] {
        guarded([&] {
            const QRect current = list->visualRect(list->currentIndex());
            const QPoint at = current.isValid() ? current.bottomLeft() : QPoint(8, 8);
            m_listPopupMenu->popup(list->viewport()->mapToGlobal(at));
        });
    });
}

void TForm1::showPopupMenu(const QPoint& globalPos) {
    m_popupMenu->popup(globalPos);
}

// The context-menu key over the main view: the status panel's menu.
void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard && m_ui->Panel4->isVisible()) {
        showPopupMenu(m_ui->Panel4->mapToGlobal(QPoint(8, 8)));
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

// ---- start and end ----

void TForm1::FormCreate() {
    setAcceptDrops(true);
    ReadINIFile();
}

void TForm1::FormClose() {
    WriteINIFile();
}

// The geometry is applied a coordinate at a time, so that a missing key leaves
// the window as it was placed.
void TForm1::ReadINIFile() {
    const zembrot::Settings settings = zembrot::ReadSettings(m_files);
    if (settings.top)
        m_geometry.setTop(*settings.top);
    if (settings.left)
        m_geometry.setLeft(*settings.left);
    if (settings.width)
        m_geometry.setWidth(*settings.width);
    if (settings.height)
        m_geometry.setHeight(*settings.height);
    if (settings.top || settings.left)
        m_geometry.keepOnScreen();
    m_batchFilePath = settings.batchFilePath;
    setBatchMode(settings.mode);
    m_runPane->setRunIn(settings.runIn);
    m_runPane->setJobs(settings.jobs);
    setExpansion({settings.quoteNames, settings.moreTokens});
    for (std::size_t dialog = 0; dialog < m_fileDialogs.size(); ++dialog) {
        m_fileDialogs[dialog].initialDirectory = fromFileName(
            zembrot::InitialDirectory(settings.dialogFolders[dialog], zembrot::kNativePathStyle));
    }
}

void TForm1::WriteINIFile() {
    zembrot::Settings settings;
    settings.top = m_geometry.top();
    settings.left = m_geometry.left();
    settings.width = m_geometry.width();
    settings.height = m_geometry.height();
    settings.batchFilePath = m_batchFilePath;
    settings.mode = m_mode;
    settings.runIn = m_runPane->runIn();
    settings.jobs = m_runPane->jobs();
    settings.quoteNames = m_expansion.quoteNames;
    settings.moreTokens = m_expansion.moreTokens;
    for (std::size_t dialog = 0; dialog < m_fileDialogs.size(); ++dialog) {
        const std::string lastFileName = toFileName(m_fileDialogs[dialog].lastFileName);
        settings.dialogFolders[dialog] = zembrot::DirectoryPart(lastFileName);
    }
    zembrot::WriteSettings(m_files.settingsFile, settings);
}

// Every close writes the settings; a failed write is shown and the window
// closes all the same, so a read-only folder cannot keep the program open.
void TForm1::closeEvent(QCloseEvent* event) {
    // A script that would be lost, and a batch still running, are asked
    // about first, so that a cancel leaves the window open and writes no
    // settings.
    bool mayClose = false;
    guarded([&] {
        mayClose = scriptMayBeReplaced() && runningBatchMayStop(RunningBatchQuestion::Exit);
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    guarded([this] { FormClose(); });
    event->accept();
}

// The frame's margins are known only after the platform has handled the show
// or the window manager's framing, so they are looked at once that is done.
void TForm1::checkFrameLater() {
    if (m_geometry.framed())
        return;
    QMetaObject::invokeMethod(
        this, [this] { guarded([this] { m_geometry.frameMayHaveChanged(); }); },
        Qt::QueuedConnection);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    checkFrameLater();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    checkFrameLater();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    checkFrameLater();
}

// ---- views ----

// Shows one view: its toolbar over its client panel, every other panel hidden,
// and puts the keyboard focus where the view is used, never on a toolbar
// button that a Space meant for the view would press.
void TForm1::showView(QFrame* toolbar, QFrame* client, QWidget* focus) {
    for (QFrame* panel : {m_ui->Panel1, m_ui->Panel2, m_ui->Panel3, m_ui->Panel4, m_ui->Panel5,
                          m_ui->Panel6, m_runPane->toolbar(), m_runPane->client()})
        panel->setVisible(panel == toolbar || panel == client);
    m_viewToolbar = toolbar;
    m_viewClient = client;
    // The views worked in get room; the main view keeps its designed size.
    fitView(client != m_ui->Panel4);
    focus->setFocus();
}

// The window is never smaller than the view shown needs; a view shown for
// work grows it to at least the working size. The window then keeps the size
// the user gives it: no view shrinks it.
void TForm1::fitView(bool grow) {
    const QSize minimum = ViewMinimumSize(*m_viewToolbar, *m_viewClient);
    if (grow)
        m_geometry.growTo(minimum.expandedTo(kWorkingViewSize));
    setMinimumSize(minimum);
}

void TForm1::SpeedButton7Click() {
    showView(m_ui->Panel2, m_ui->Panel1, m_ui->ListBox1);
}

void TForm1::SpeedButton1Click() {
    m_ui->TotF->setText(QString::number(m_fileList->count()));
    showView(m_ui->Panel3, m_ui->Panel4, m_ui->SpeedButton7);
}

void TForm1::SpeedButton9Click() {
    showView(m_ui->Panel6, m_ui->Panel5, m_ui->Memo1);
}

void TForm1::SpeedButton13Click() {
    showScriptPresence();
    showView(m_ui->Panel3, m_ui->Panel4, m_ui->SpeedButton9);
}

void TForm1::showScriptPresence() {
    m_ui->BatName->setText(ScriptText().isEmpty() ? QStringLiteral("<No Script Exists>")
                                                  : QStringLiteral("<Script Present>"));
}

void TForm1::SpeedButton12Click() {
    setBatchMode(zembrot::NextMode(m_mode));
}

void TForm1::SpeedButton10Click() {
    if (m_aboutBox)
        m_aboutBox->exec();
}

void TForm1::SpeedButton11Click() {
    close();
}

// The run reads the names straight from the list. The batch-file dialog lets
// events through while the run waits for it, so drops are refused until the
// run has ended: a name dropped then would be cleared with the others unwritten.
void TForm1::SpeedButton8Click() {
    const std::string script = scriptBytes();
    const FileListModel& list = *m_fileList;
    const bool inWindow = runsInWindow();
    // Only a batch that would start in the pane stops the one running there;
    // a run that would be refused is refused as designed, without a question.
    if (zembrot::Launches(m_mode) && inWindow &&
        zembrot::RunRefusal(list.count(), script).empty() &&
        !runningBatchMayStop(RunningBatchQuestion::RunAgain))
        return;
    zembrot::RunRequest request;
    const zembrot::NamesInMemory names(list.names());
    request.fileCount = list.count();
    request.names = &names;
    request.script = script;
    request.mode = m_mode;
    request.expansion = m_expansion;
    request.runFile = zembrot::RunFileIn(m_files.programDirectory);
    request.askBatchFile = [this] { return askBatchFile(); };
    // In the window the run pane starts the batch once the run is done.
    request.launcher = inWindow ? nullptr : &m_launcher;
    request.countBlocks = inWindow && zembrot::Launches(m_mode);

    zembrot::RunOutcome outcome;
    {
        m_runLasts = true;
        const auto ended = qScopeGuard([this] { m_runLasts = false; });
        outcome = zembrot::RunBatch(request, m_batchFilePath);
    }
    if (outcome.result == zembrot::RunOutcome::Result::Refused) {
        m_dialogs.beep();
        m_dialogs.showError(this, Utf8ToQString(outcome.text));
        return;
    }
    if (!outcome.wrote())
        return;
    std::shared_ptr<const zembrot::NameList> runNames = m_fileList->clear();
    m_ui->TotF->setText(QStringLiteral("0"));
    // Shown once the list is emptied and the count says so, as any error.
    if (outcome.result == zembrot::RunOutcome::Result::LaunchFailed)
        throw zembrot::Error(outcome.text);
    if (request.countBlocks)
        startInRunPane(outcome, std::move(runNames));
}

bool TForm1::runsInWindow() const {
    return m_runPane->runIn() == zembrot::RunIn::Window || !m_launcher.opensTerminal();
}

// The pane keeps the names only for a run of jobs, which names the files
// that failed; otherwise the list's undo step has them to itself.
void TForm1::startInRunPane(const zembrot::RunOutcome& outcome,
                            std::shared_ptr<const zembrot::NameList> names) {
    const QString note =
        m_runPane->runIn() == zembrot::RunIn::Terminal
            ? QStringLiteral("No terminal program (x-terminal-emulator) was found: the batch "
                             "runs here.")
            : QString();
    m_runPane->start(outcome.batchFile, outcome.blockEnds,
                     m_runPane->jobs() > 0 ? std::move(names) : nullptr, note);
    SpeedButton24Click();
}

bool TForm1::runningBatchMayStop(RunningBatchQuestion question) {
    if (!m_runPane->running())
        return true;
    switch (m_dialogs.askAboutRunningBatch(this, question)) {
    case RunningBatchAnswer::Stop:
        // What outlives Stop's grace is killed when the pane lets it go.
        m_runPane->stopAndWait();
        return true;
    case RunningBatchAnswer::Show:
        SpeedButton24Click();
        return false;
    case RunningBatchAnswer::Cancel:
        break;
    }
    return false;
}

// ---- batch run ----

void TForm1::connectRunPane() {
    // Beside the main toolbar's last button, as far from it as the buttons
    // before it are from one another.
    m_showRun = new QToolButton(m_ui->Panel3);
    m_showRun->setObjectName(QStringLiteral("SpeedButton24"));
    m_showRun->setToolTip(QStringLiteral("Show the batch run"));
    m_showRun->setAccessibleName(m_showRun->toolTip());
    m_showRun->setAutoRaise(true);
    m_showRun->setIconSize(m_ui->SpeedButton11->iconSize());
    m_showRun->setIcon(Glyph(u"runpane"));
    m_showRun->setGeometry(m_ui->SpeedButton11->geometry().translated(30, 0));
    m_showRun->setEnabled(false);
    connect(m_runPane, &RunPane::runStarted, m_showRun, [this] { m_showRun->setEnabled(true); });
    m_runPane->keepFailedFiles = [this](zembrot::NameList names) {
        // One change to the list, which Undo takes back.
        m_fileList->replace(std::move(names));
        m_ui->TotF->setText(QString::number(m_fileList->count()));
    };
}

void TForm1::SpeedButton22Click() {
    SpeedButton1Click();
}

// The view grows the window, as the list and the editor do, to room for the
// output and every control of its toolbar.
void TForm1::SpeedButton24Click() {
    if (!m_runPane->hasRun())
        return;
    showView(m_runPane->toolbar(), m_runPane->client(), m_runPane->focusWidget());
}

// ---- file list ----

// The dialog shows only names it can decode, and each goes back into the bytes
// the file system spells.
void TForm1::SpeedButton3Click() {
    zembrot::NameList names;
    for (const QString& name : runDialog(zembrot::kOpenFilesDialog))
        names.push_back(bytesOf(QFile::encodeName(name)));
    m_fileList->append(std::move(names));
}

// Every selected entry goes, in one step. The entry that followed the first
// of them is selected then (or the last one), so that Delete goes on down the
// list as it does in a file manager.
void TForm1::SpeedButton2Click() {
    QListView* list = m_ui->ListBox1;
    const std::vector<std::size_t> rows = selectedRows(*list->selectionModel());
    if (rows.empty())
        return;
    m_fileList->removeEntries(rows);
    if (m_fileList->count() == 0)
        return;
    const std::size_t next = std::min(rows.front(), m_fileList->count() - 1);
    list->selectionModel()->setCurrentIndex(m_fileList->index(static_cast<int>(next)),
                                            QItemSelectionModel::ClearAndSelect);
}

// Enabled while an entry is selected. A reset of the list clears the
// selection without a word, so the list's changes are watched too.
void TForm1::connectRemoveButton() {
    QItemSelectionModel* selection = m_ui->ListBox1->selectionModel();
    const auto update = [this, selection] {
        m_ui->SpeedButton2->setEnabled(selection->hasSelection());
    };
    update();
    connect(selection, &QItemSelectionModel::selectionChanged, this, update);
    connect(m_fileList, &QAbstractItemModel::modelReset, this, update);
    connect(m_fileList, &QAbstractItemModel::rowsRemoved, this, update);
}

// A long list is sorted on the threads the process may use.
void TForm1::SortbyName1Click() {
    reorderList(
        zembrot::NaturalOrder(m_fileList->names().view(), zembrot::WorkerThreads(),
                              [](std::size_t parts, const std::function<void(std::size_t)>& work) {
                                  zembrot::InParallel(parts, work);
                              }));
}

void TForm1::ReverseOrder1Click() {
    reorderList(zembrot::ReversedRows(m_fileList->count()));
}

// An order that changes nothing is no change: the last change stays the one
// that Undo takes back.
void TForm1::reorderList(const zembrot::Rows& order) {
    if (keepsOrder(order))
        return;
    m_fileList->replace(zembrot::Gathered(m_fileList->names().view(), order));
}

// The folder starts where the files were last added from, by Add Folder or by
// "Select Files to Process"; the pattern is the one last used.
void TForm1::AddFolder1Click() {
    FolderToAdd start = m_folderToAdd;
    if (start.folder.isEmpty()) {
        const FileDialogState& files = dialogState(zembrot::DialogId::OpenFiles);
        start.folder = files.lastFileName.isEmpty() ? files.initialDirectory
                                                    : QFileInfo(files.lastFileName).absolutePath();
    }
    const std::optional<FolderToAdd> chosen = m_dialogs.askFolderToAdd(this, start);
    if (!chosen)
        return;
    m_folderToAdd = *chosen;
    const std::string folder = toFileName(chosen->folder);
    std::optional<zembrot::FolderWalk> walk =
        WalkFolderWhileWaiting(this, folder, zembrot::NamePattern(toFileName(chosen->pattern)));
    if (!walk)
        return;
    if (walk->error != 0)
        throw zembrot::Error(
            zembrot::CannotOpenFolderText(folder, zembrot::IoErrorText(walk->error, folder)));
    const QString report = FolderWalkReport(*walk, chosen->folder, chosen->pattern);
    m_fileList->append(std::move(walk->names));
    if (!report.isEmpty())
        m_dialogs.showWarning(this, QStringLiteral("Add Folder"), report);
}

// Only the repeats leave the list, so the undo step holds them alone.
void TForm1::RemoveDuplicates1Click() {
    m_fileList->removeEntries(zembrot::LaterRepeats(m_fileList->names().view()));
}

bool TForm1::ListBox1KeyDown(int key) {
    switch (key) {
    case Qt::Key_Delete:
        SpeedButton2Click();
        return true;
    case Qt::Key_Insert:
        SpeedButton3Click();
        return true;
    default:
        return false;
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->ListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert) {
            guarded([&] { ListBox1KeyDown(key->key()); });
            return true;
        }
    }
    if (watched == m_ui->Panel5 && event->type() == QEvent::Resize)
        guarded([this] { fitPreviewWarning(); });
    // Tab types a tab in the editor; Ctrl+Tab and Ctrl+Shift+Tab move on.
    if (watched == m_ui->Memo1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            focusNextPrevChild(!back);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::WMDropFiles(zembrot::NameList names) {
    // One insertion for all names: the list lays itself out once.
    m_fileList->append(std::move(names));
    m_ui->TotF->setText(QString::number(m_fileList->count()));
}

// The names are looked at once per drag: a drag of many files sends many moves.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    m_dragHasNames = false;
    event->ignore();
    guarded([&] {
        if (!m_runLasts)
            readUriList(event->mimeData(), [&](std::string_view list) {
                m_dragHasNames = zembrot::HasLocalName(list);
            });
        if (m_dragHasNames)
            acceptAsCopy(event);
    });
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (m_dragHasNames && !m_runLasts)
        acceptAsCopy(event);
    else
        event->ignore();
}

void TForm1::dragLeaveEvent(QDragLeaveEvent* event) {
    m_dragHasNames = false;
    QWidget::dragLeaveEvent(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    m_dragHasNames = false;
    event->ignore();
    if (m_runLasts)
        return;
    guarded([&] {
        // The URL list is let go as soon as its names are read.
        zembrot::NameList names;
        std::optional<std::string> refused;
        readUriList(event->mimeData(), [&](std::string_view list) {
            refused = zembrot::AppendLocalNames(list, names);
        });
        if ((names.empty() && !refused) || !acceptAsCopy(event))
            return;
        if (!names.empty())
            WMDropFiles(std::move(names));
        // No file can have such a name: it is not listed, and the drop says so.
        if (refused)
            throw zembrot::Error(zembrot::InvalidNameText(*refused));
    });
}

// ---- script editor ----

// The raw text keeps a no-break space as it is (toPlainText() would make it a
// blank); its paragraph and line separators are the editor's line breaks.
QString TForm1::ScriptText() const {
    return WithCrLfLineBreaks(m_ui->Memo1->document()->toRawText());
}

void TForm1::SpeedButton16Click(QObject* sender) {
    if (!sender)
        return;
    bool ok = false;
    const int tag = sender->property("tag").toInt(&ok);
    if (!ok || tag < 0 ||
        static_cast<std::size_t>(tag) >= zembrot::FieldsInUse(m_expansion.moreTokens))
        return;
    m_ui->Memo1->insertPlainText(
        Utf8ToQString(zembrot::FieldToken(static_cast<std::size_t>(tag) + 1)));
}

void TForm1::SpeedButton15Click() {
    if (!scriptMayBeReplaced())
        return;
    const QStringList names = runDialog(zembrot::kOpenScriptDialog);
    if (names.isEmpty())
        return;
    OpenScript(toFileName(names.first()));
}

void TForm1::OpenScript(const std::string& fileName) {
    const LoadedScript script = LoadScriptFile(fileName);
    m_ui->Memo1->setPlainText(script.text);
    m_ui->Memo1->document()->setModified(false);
    m_scriptEncoding = script.encoding;
    m_scriptByteOrderMark = script.byteOrderMark;
    setScriptFile(fileName);
}

void TForm1::SpeedButton14Click() {
    saveScript();
}

bool TForm1::saveScript() {
    const QStringList names = runDialog(zembrot::kSaveScriptDialog);
    if (names.isEmpty())
        return false;
    m_scriptEncoding =
        SaveScriptFile(names.first(), ScriptText(), m_scriptEncoding, m_scriptByteOrderMark);
    m_ui->Memo1->document()->setModified(false);
    setScriptFile(toFileName(names.first()));
    return true;
}

// Ctrl+S, and Save in the question: the script goes back to its own file
// without a dialog. A script with no file yet, a file with the read-only mark
// (which the dialog would refuse), or a name that the toolkit cannot spell
// again as the same bytes gets the designed save instead.
bool TForm1::saveScriptToItsFile() {
    const QString name = fromFileName(m_scriptFile);
    if (m_scriptFile.empty() || toFileName(name) != m_scriptFile || IsReadOnlyFile(name))
        return saveScript();
    m_scriptEncoding = SaveScriptFile(name, ScriptText(), m_scriptEncoding, m_scriptByteOrderMark);
    m_ui->Memo1->document()->setModified(false);
    return true;
}

// The title names the script's file once it has one, "to-jpeg.bsc — Zembrot",
// with a "*" while the script holds changes not saved; before that it is the
// designed caption.
void TForm1::setScriptFile(const std::string& fileName) {
    m_scriptFile = fileName;
    QString shown = QFileInfo(fromFileName(fileName)).fileName();
    // "[*]" is where Qt puts the "*"; a name's own stays as it is.
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("%1[*] \u2014 Zembrot").arg(shown));
    setWindowModified(m_ui->Memo1->document()->isModified());
}

// An empty script, or one unchanged since it was loaded or saved, is no loss.
// Otherwise the user decides; Save saves it to its own file, or runs the
// designed save for a script that has none, and a cancel of its dialog keeps
// the script as a cancel of the question does.
bool TForm1::scriptMayBeReplaced() {
    if (ScriptText().isEmpty() || !m_ui->Memo1->document()->isModified())
        return true;
    switch (m_dialogs.askToSaveChanges(this)) {
    case SaveChangesAnswer::Save:
        return saveScriptToItsFile();
    case SaveChangesAnswer::Discard:
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

// ---- preview ----

void TForm1::connectPreview() {
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    // Half the 100 ms a change may take to show: the rest is for the update
    // itself, which over a million names takes some 20 to 40 ms.
    m_previewTimer->setInterval(50);
    connect(m_previewTimer, &QTimer::timeout, this,
            [this] { guarded([this] { updatePreview(); }); });
    const auto mayHaveChanged = [this] { guarded([this] { previewMayHaveChanged(); }); };
    connect(m_ui->Memo1->document(), &QTextDocument::contentsChanged, this, mayHaveChanged);
    connect(m_fileList, &QAbstractItemModel::rowsInserted, this, mayHaveChanged);
    connect(m_fileList, &QAbstractItemModel::rowsRemoved, this, mayHaveChanged);
    connect(m_fileList, &QAbstractItemModel::modelReset, this, mayHaveChanged);
    // The warning keeps the height of its lines at the width it has.
    m_ui->Panel5->installEventFilter(this);
    connect(m_fileList, &QAbstractItemModel::layoutChanged, this, mayHaveChanged);
    // The clash check reads the list's names: it stops before they change.
    const auto stopClashCheck = [this] { m_clashCheck.reset(); };
    connect(m_fileList, &QAbstractItemModel::rowsAboutToBeInserted, this, stopClashCheck);
    connect(m_fileList, &QAbstractItemModel::rowsAboutToBeRemoved, this, stopClashCheck);
    connect(m_fileList, &QAbstractItemModel::rowsAboutToBeMoved, this, stopClashCheck);
    connect(m_fileList, &QAbstractItemModel::modelAboutToBeReset, this, stopClashCheck);
    connect(m_fileList, &QAbstractItemModel::layoutAboutToBeChanged, this, stopClashCheck);
}

void TForm1::SpeedButton21Click() {
    const bool on = m_ui->SpeedButton21->isChecked();
    if (!on) {
        m_previewSizes = m_ui->Splitter1->sizes();
        m_previewTimer->stop();
        m_clashCheck.reset();
    }
    m_ui->Panel7->setVisible(on);
    // The editor over the preview needs more height than the editor alone;
    // the editor's panel learns of it at once.
    QCoreApplication::sendPostedEvents(m_ui->Splitter1, QEvent::LayoutRequest);
    m_ui->Splitter1->updateGeometry();
    fitView(false);
    if (on) {
        // The editor and the preview share the height until the user moves
        // the splitter. (Sizes as weights would be shared beyond the
        // controls' minimum heights, which differ.)
        QSplitter* splitter = m_ui->Splitter1;
        if (m_previewSizes.isEmpty())
            m_previewSizes = {splitter->height() / 2, splitter->height() - splitter->height() / 2};
        splitter->setSizes(m_previewSizes);
        updatePreview();
    }
}

void TForm1::previewMayHaveChanged() {
    // What a running check looks at is no longer what will be shown.
    m_clashCheck.reset();
    if (m_ui->SpeedButton21->isChecked() && !m_previewTimer->isActive())
        m_previewTimer->start();
}

// The batch as Run Process would write it for the listed files now; where a
// run would refuse, its reason instead, without a box or a beep. Whether two
// files would give the same name follows from a check on a thread of its own.
void TForm1::updatePreview() {
    if (!m_ui->SpeedButton21->isChecked())
        return;
    // An update asked for directly makes a pending one needless.
    m_previewTimer->stop();
    m_clashCheck.reset();
    const unsigned generation = ++m_previewGeneration;
    m_previewWarnings.clear();
    m_clashWarning.clear();
    PreviewView* view = m_ui->Memo3;
    const QString text = ScriptText();
    const ScriptEncoding encoding = ScriptEncodingFor(text, m_scriptEncoding);
    const std::string script = EncodeScript(text, encoding).toStdString();
    if (const std::string_view refusal = zembrot::RunRefusal(m_fileList->count(), script);
        !refusal.empty()) {
        view->showMessage(Utf8ToQString(refusal));
    } else {
        auto compiled = std::make_shared<const zembrot::ScriptTemplate>(
            script, zembrot::kNativePathStyle, m_expansion);
        zembrot::PreviewLimits limits;
        // What fills the view, and a screen more for scrolling.
        limits.maxLines = static_cast<std::size_t>(2 * view->visibleLines() + 10);
        const FileListModel& list = *m_fileList;
        zembrot::BatchPreview preview = zembrot::PreviewBatch(
            *compiled, list.count(), [&list](std::size_t i) { return list.name(i); }, limits);
        view->showContent(PreviewContentOf(preview, encoding));
        for (std::string warning :
             {zembrot::ProblemSummary(preview), zembrot::OpenSummary(preview)}) {
            if (!warning.empty())
                m_previewWarnings.push_back(std::move(warning));
        }
        m_clashCheck = std::make_unique<PreviewClashCheck>(
            std::move(compiled), list.names(), std::move(preview.namingWords), preview.shownFiles,
            [this, generation](std::shared_ptr<const PreviewClashCheck::Found> found) {
                // Back on the window's thread; a report for an older preview is dropped.
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, found] {
                        guarded([&] {
                            if (generation != m_previewGeneration)
                                return;
                            m_clashWarning = found->summary;
                            m_ui->Memo3->showClashes(found->lines);
                            showPreviewWarnings();
                        });
                    },
                    Qt::QueuedConnection);
            });
    }
    showPreviewWarnings();
}

// The warning line: what the preview's check found, and the clash check's
// once it is done.
void TForm1::showPreviewWarnings() {
    std::string warning;
    for (const std::string& line : m_previewWarnings)
        warning += (warning.empty() ? "" : "\n") + line;
    if (!m_clashWarning.empty())
        warning += (warning.empty() ? "" : "\n") + m_clashWarning;
    showPreviewWarning(QString::fromUtf8(warning));
}

// The warning under the preview, shown only when there is one.
void TForm1::showPreviewWarning(const QString& warning) {
    QLabel* label = m_ui->Label4;
    if (label->text() == warning && label->isHidden() == warning.isEmpty())
        return;
    label->setText(warning);
    // The label's name says what it is; a screen reader reads the warning
    // itself from its description.
    label->setAccessibleDescription(warning);
    label->setVisible(!warning.isEmpty());
    fitPreviewWarning();
}

// The warning wraps: at the width it has (the editor's panel's, whole), it
// keeps the height its lines take, so that none is cut however narrow the
// window is made; the window grows to that where it must.
void TForm1::fitPreviewWarning() {
    QLabel* label = m_ui->Label4;
    const int height =
        label->isHidden() ? 0 : label->heightForWidth(m_ui->Panel5->contentsRect().width());
    if (label->minimumHeight() == height)
        return;
    label->setMinimumHeight(height);
    m_ui->Splitter1->updateGeometry();
    if (m_viewClient == m_ui->Panel5)
        fitView(false);
}

// ---- file dialogs ----

QStringList TForm1::runDialog(const zembrot::FileDialogSetup& dialog) {
    FileDialogState& state = dialogState(dialog.id);
    QStringList names =
        m_dialogs.runFileDialog(this, dialog, state.initialDirectory, state.lastFileName);
    if (!names.isEmpty())
        state.lastFileName = names.last();
    return names;
}

TForm1::FileDialogState& TForm1::dialogState(zembrot::DialogId dialog) {
    return m_fileDialogs[static_cast<std::size_t>(dialog)];
}

const TForm1::FileDialogState& TForm1::dialogState(zembrot::DialogId dialog) const {
    return m_fileDialogs[static_cast<std::size_t>(dialog)];
}

QString TForm1::dialogInitialDirectory(zembrot::DialogId dialog) const {
    return dialogState(dialog).initialDirectory;
}

// ---- run ----

std::string TForm1::scriptBytes() const {
    return EncodeScript(ScriptText(), m_scriptEncoding).toStdString();
}

std::optional<std::string> TForm1::askBatchFile() {
    const QStringList names = runDialog(zembrot::kSaveBatchDialog);
    if (names.isEmpty())
        return std::nullopt;
    return toFileName(names.first());
}

void TForm1::setBatchMode(zembrot::BatchMode mode) {
    m_mode = mode;
    m_ui->BMode->setText(Utf8ToQString(zembrot::BatchModeText(mode)));
}
