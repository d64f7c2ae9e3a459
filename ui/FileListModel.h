// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"

#include <QAbstractListModel>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// The files to process, in the order they were added, duplicates allowed: the
// names as the file system spells them, in one block of bytes. The view shows
// each name decoded when it draws it; a byte that is not UTF-8 shows as U+FFFD,
// and the bytes stay as they are.
//
// Every change is the list's one undo step: undo() takes back the last one,
// whatever it was (names added, removed or put in a new order, or the list
// emptied by a run). The step keeps what it needs to go back, never a copy
// of the whole list: emptied names move into it, and come back from it.
//
// Reading (count, name, data) never changes the model, so a run may read the
// names from several threads while the list is left alone.
class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);
    ~FileListModel() override;

    std::size_t count() const { return m_names.size(); }
    // The bytes of entry row; valid until the list next changes.
    std::string_view name(std::size_t row) const { return m_names[row]; }
    const zembrot::NameList& names() const { return m_names; }

    // The names behind the listed ones, in one insertion.
    void append(zembrot::NameList names);
    // Removes the entries of the given rows (ascending, each once).
    void removeEntries(std::span<const std::size_t> rows);
    // Lists these names in place of the listed ones, in one reset.
    void replace(zembrot::NameList names);
    // Empties the list in one reset. The names it held go to the undo step,
    // which shares them with the caller: they stay readable there for as long
    // as the caller keeps them, whatever the list does next.
    std::shared_ptr<const zembrot::NameList> clear();

    bool canUndo() const { return m_undo.kind != UndoStep::Kind::None; }
    // Takes back the last change; there is one step, and no redo.
    void undo();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int rows, const QModelIndex& parent = QModelIndex()) override;

    // A name as the list shows it: decoded, on one line. A control character
    // (a newline, a tab) shows as U+FFFD, as an undecodable byte does.
    static QString displayText(std::string_view name);

signals:
    void undoAvailable(bool available);

private:
    // How to take back the last change.
    struct UndoStep {
        enum class Kind {
            None,
            Appended, // the names from countBefore on were added
            Removed,  // removed stood at rows
            Replaced, // before was the whole list
        };
        Kind kind = Kind::None;
        std::size_t countBefore = 0;
        std::vector<std::size_t> rows;
        zembrot::NameList removed;
        std::shared_ptr<zembrot::NameList> before;
    };

    void setUndo(UndoStep step);
    // The list as it was: the names a step kept, moved when no one else holds them.
    static zembrot::NameList takeBack(std::shared_ptr<zembrot::NameList>& kept);

    zembrot::NameList m_names;
    UndoStep m_undo;
};
