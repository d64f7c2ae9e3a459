// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"
#include "platform/ProcessStatus.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <string_view>
#include <vector>

// The files of a run of jobs that did not succeed, in the list's order, with
// how each ended: the name as the file list shows it, and its status ("exit
// status 1", "killed by SIGTERM", or "not run" for a file that a Stop kept
// from starting). The names are kept as bytes in one block.
class FailedFilesModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FailedFilesModel(QObject* parent = nullptr);

    void clear();
    // A job that ended without success. file is its place in the run's list.
    void addFailed(std::size_t file, std::string_view name, zembrot::ProcessStatus status);
    // A file whose job never started.
    void addNotRun(std::size_t file, std::string_view name);

    std::size_t count() const { return m_order.size(); }
    // The names, in the list's order, as a list of their own.
    zembrot::NameList names() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct File {
        std::size_t file;
        zembrot::ProcessStatus status;
        bool ran;
    };

    void add(File file, std::string_view name);

    zembrot::NameList m_names; // in the order they were added
    std::vector<File> m_files; // the same order
    std::vector<int> m_order;  // rows: indices into the two, in the list's order
};
