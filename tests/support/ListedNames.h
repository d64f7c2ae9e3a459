// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"
#include "tests/support/TestBytes.h"

#include <QByteArrayList>

#include <cstddef>
#include <string_view>

// File names between the tests' byte lists and the program's own list.
inline zembrot::NameList NameListOf(const QByteArrayList& names) {
    zembrot::NameList list;
    for (const QByteArray& name : names)
        list.push_back(View(name));
    return list;
}

// A braced list of literals picks this overload, since a std::initializer_list parameter ranks
// above a conversion to QByteArrayList. A literal's view ends at its first NUL.
inline zembrot::NameList NameListOf(std::initializer_list<std::string_view> names) {
    zembrot::NameList list;
    for (const std::string_view name : names)
        list.push_back(name);
    return list;
}

// Copies the bytes of each name, so the result stays valid after the list changes.
inline QByteArrayList NamesOf(const zembrot::NameList& list) {
    QByteArrayList names;
    for (std::size_t i = 0; i < list.size(); ++i)
        names << Bytes(list[i]);
    return names;
}
