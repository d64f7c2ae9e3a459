#pragma once

#include "core/NameBlock.h"
#include "tests/support/TestBytes.h"
#include "ui/FileListModel.h"

#include <QByteArrayList>

#include <cstddef>

// File names between the tests' byte lists and the list's own storage.
inline NameBlock BlockOf(const QByteArrayList& names) {
    NameBlock block;
    for (const QByteArray& name : names)
        block.push_back(View(name));
    return block;
}

inline QByteArrayList NamesOf(const NameBlock& block) {
    QByteArrayList names;
    for (std::size_t i = 0; i < block.size(); ++i)
        names << Bytes(block[i]);
    return names;
}

inline QByteArrayList NamesOf(const FileListModel& list) {
    QByteArrayList names;
    for (std::size_t i = 0; i < list.count(); ++i)
        names << Bytes(list.name(i));
    return names;
}
