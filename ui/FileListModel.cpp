// SPDX-License-Identifier: MIT
#include "ui/FileListModel.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

namespace {

// A list of more names than an int counts would need tens of gigabytes; the
// view's rows are ints.
int toRow(std::size_t count) {
    return static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(INT_MAX)));
}

// Characters a row cannot show on its one line: the view would break it at a
// newline or a separator, and draws nothing it can read for a control.
bool isLineBreakOrControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029;
}

// Whether the rows follow one another without a gap.
bool contiguous(std::span<const std::size_t> rows) {
    // Needs rows ascending, each once and at least one: {4, 5, 6} gives 6 - 4 + 1 = 3, its size,
    // while {4, 6} gives 3 against 2.
    return rows.back() - rows.front() + 1 == rows.size();
}

} // namespace

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent) {}

FileListModel::~FileListModel() = default;

void FileListModel::setUndo(UndoStep step) {
    // Signals only when undo becomes possible or stops being so; a new step in place of an old one
    // stays quiet, and the old step is let go.
    const bool had = canUndo();
    m_undo = std::move(step);
    if (had != canUndo())
        emit undoAvailable(canUndo());
}

zembrot::NameList FileListModel::takeBack(std::shared_ptr<zembrot::NameList>& kept) {
    zembrot::NameList names;
    // A count of one means that only the undo step holds the names, so they can be moved out
    // without changing what a caller of clear() still reads.
    if (kept.use_count() == 1) {
        names = std::move(*kept);
    } else {
        // Someone still reads them (a run's account of its files): a copy.
        names.reserve(kept->bytes(), kept->size());
        for (std::size_t i = 0; i < kept->size(); ++i)
            names.push_back((*kept)[i]);
    }
    kept.reset();
    return names;
}

void FileListModel::append(zembrot::NameList names) {
    if (names.empty())
        return;
    UndoStep step;
    step.kind = UndoStep::Kind::Appended;
    step.countBefore = count();
    const int first = toRow(count());
    // The last row is worked out before the names are moved away: 2 names behind 3 listed ones
    // become rows 3 to 4.
    beginInsertRows(QModelIndex(), first, toRow(count() + names.size() - 1));
    m_names.append(std::move(names));
    endInsertRows();
    setUndo(std::move(step));
}

void FileListModel::removeEntries(std::span<const std::size_t> rows) {
    if (rows.empty())
        return;
    UndoStep step;
    step.kind = UndoStep::Kind::Removed;
    // The step copies the rows because the span may not outlive the call, as with the local vector
    // of removeRows().
    step.rows.assign(rows.begin(), rows.end());
    // One run of rows is one removal for the view; scattered ones a reset.
    if (contiguous(rows)) {
        beginRemoveRows(QModelIndex(), toRow(rows.front()), toRow(rows.back()));
        step.removed = m_names.takeRows(rows);
        endRemoveRows();
    } else {
        beginResetModel();
        step.removed = m_names.takeRows(rows);
        endResetModel();
    }
    setUndo(std::move(step));
}

void FileListModel::replace(zembrot::NameList names) {
    UndoStep step;
    step.kind = UndoStep::Kind::Replaced;
    beginResetModel();
    // The old names move into the step, and m_names gets its new contents right after, before the
    // reset ends and views read it again.
    step.before = std::make_shared<zembrot::NameList>(std::move(m_names));
    m_names = std::move(names);
    endResetModel();
    setUndo(std::move(step));
}

std::shared_ptr<const zembrot::NameList> FileListModel::clear() {
    // An already empty list keeps its present undo step, which may still bring names back.
    if (m_names.empty())
        return std::make_shared<const zembrot::NameList>();
    replace({});
    return m_undo.before;
}

void FileListModel::undo() {
    // Emptied first, so canUndo() is already false when views and slots hear of the change.
    UndoStep step = std::exchange(m_undo, {});
    switch (step.kind) {
    case UndoStep::Kind::None:
        return;
    case UndoStep::Kind::Appended:
        // append() ignores empty input, so at least one row stands from countBefore on and the
        // range is not reversed.
        beginRemoveRows(QModelIndex(), toRow(step.countBefore), toRow(count() - 1));
        m_names.truncate(step.countBefore);
        endRemoveRows();
        break;
    case UndoStep::Kind::Removed:
        beginResetModel();
        m_names.putBackRows(step.rows, std::move(step.removed));
        endResetModel();
        break;
    case UndoStep::Kind::Replaced:
        beginResetModel();
        m_names = takeBack(step.before);
        endResetModel();
        break;
    }
    emit undoAvailable(false);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : toRow(count());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return displayText(name(static_cast<std::size_t>(index.row())));
}

bool FileListModel::removeRows(int row, int rows, const QModelIndex& parent) {
    // Written as a subtraction so that row + rows cannot overflow: with 5 rows listed, row 3 and a
    // count of 3 are refused, as 3 > 2.
    if (parent.isValid() || row < 0 || rows <= 0 || row > rowCount() - rows)
        return false;
    std::vector<std::size_t> removed(static_cast<std::size_t>(rows));
    std::iota(removed.begin(), removed.end(), static_cast<std::size_t>(row));
    removeEntries(removed);
    return true;
}

QString FileListModel::displayText(std::string_view name) {
    // fromRawData() copies nothing, so the bytes of name must stay valid until decodeName() has
    // made a text of its own.
    QString text = QFile::decodeName(
        QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
    if (std::any_of(text.cbegin(), text.cend(), isLineBreakOrControl))
        std::replace_if(text.begin(), text.end(), isLineBreakOrControl,
                        QChar::ReplacementCharacter);
    return text;
}
