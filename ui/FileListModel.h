#pragma once

#include "core/NameList.h"

#include <QAbstractListModel>

#include <cstddef>
#include <string_view>

// The files to process, in the order they were added, duplicates allowed: the
// names as the file system spells them, in one block of bytes. The view shows
// each name decoded when it draws it; a byte that is not UTF-8 shows as U+FFFD,
// and the bytes stay as they are.
//
// Reading (count, name, data) never changes the model, so a run may read the
// names from several threads while the list is left alone.
class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    std::size_t count() const { return m_names.size(); }
    // The bytes of entry row; valid until the list next changes.
    std::string_view name(std::size_t row) const { return m_names[row]; }
    const zembrot::NameList& names() const { return m_names; }

    // The names behind the listed ones, in one insertion.
    void append(zembrot::NameList names);
    // Empties the list in one reset and gives its memory back.
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int rows, const QModelIndex& parent = QModelIndex()) override;

    // A name as the list shows it: decoded, on one line. A control character
    // (a newline, a tab) shows as U+FFFD, as an undecodable byte does.
    static QString displayText(std::string_view name);

private:
    zembrot::NameList m_names;
};
