#include "ui/FileListModel.h"

#include <QFile>

#include <algorithm>
#include <climits>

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

} // namespace

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void FileListModel::append(zembrot::NameList names) {
    if (names.empty())
        return;
    const int first = toRow(count());
    beginInsertRows(QModelIndex(), first, toRow(count() + names.size() - 1));
    m_names.append(std::move(names));
    endInsertRows();
}

void FileListModel::clear() {
    beginResetModel();
    m_names.clear();
    endResetModel();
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
    if (parent.isValid() || row < 0 || rows <= 0 || row > rowCount() - rows)
        return false;
    beginRemoveRows(QModelIndex(), row, row + rows - 1);
    for (int i = 0; i < rows; ++i)
        m_names.erase(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}

QString FileListModel::displayText(std::string_view name) {
    QString text = QFile::decodeName(
        QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
    if (std::any_of(text.cbegin(), text.cend(), isLineBreakOrControl))
        std::replace_if(text.begin(), text.end(), isLineBreakOrControl,
                        QChar::ReplacementCharacter);
    return text;
}
