// SPDX-License-Identifier: MIT
#include "ui/FailedFilesModel.h"

#include "ui/FileListModel.h"

#include <algorithm>

FailedFilesModel::FailedFilesModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void FailedFilesModel::clear() {
    beginResetModel();
    m_names.clear();
    m_files.clear();
    m_order.clear();
    endResetModel();
}

void FailedFilesModel::addFailed(std::size_t file, std::string_view name,
                                 zembrot::ProcessStatus status) {
    add({file, status, true}, name);
}

void FailedFilesModel::addNotRun(std::size_t file, std::string_view name) {
    // The empty status is never shown: data() looks at ran first.
    add({file, {}, false}, name);
}

// Jobs end about in the list's order, and files not run come after all that
// ran, so the place is found near the end.
void FailedFilesModel::add(File file, std::string_view name) {
    // Compares places in the run's list through the row indices, so the stored names and files
    // stay in the order they came. With rows for files 2, 5 and 9, added in that order, file 7
    // goes to row 2 and m_order turns from {0, 1, 2} into {0, 1, 3, 2}.
    const auto place = std::upper_bound(
        m_order.begin(), m_order.end(), file.file, [this](std::size_t wanted, int row) {
            return wanted < m_files[static_cast<std::size_t>(row)].file;
        });
    const int row = static_cast<int>(place - m_order.begin());
    beginInsertRows(QModelIndex(), row, row);
    // Taken before the push_back below, the size is the index the new entry gets in both m_files
    // and m_names, which must grow together.
    m_order.insert(place, static_cast<int>(m_files.size()));
    m_files.push_back(file);
    m_names.push_back(name);
    endInsertRows();
}

zembrot::NameList FailedFilesModel::names() const {
    zembrot::NameList names;
    names.reserve(m_names.bytes(), m_names.size());
    // Walking m_order turns the order of adding into the list's order.
    for (const int index : m_order)
        names.push_back(m_names[static_cast<std::size_t>(index)]);
    return names;
}

int FailedFilesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no rows below them.
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int FailedFilesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant FailedFilesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The row is only a position in m_order; the index held there finds the name and the status.
    const auto at = static_cast<std::size_t>(m_order[static_cast<std::size_t>(index.row())]);
    if (index.column() == 0)
        return FileListModel::displayText(m_names[at]);
    const File& file = m_files[at];
    return file.ran ? QString::fromStdString(zembrot::StatusText(file.status))
                    : QStringLiteral("not run");
}

QVariant FailedFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return section == 0 ? QStringLiteral("File") : QStringLiteral("Status");
}
