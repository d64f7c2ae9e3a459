// SPDX-License-Identifier: MIT
#pragma once

#include "core/PathStyle.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

// A list of names as the file list keeps them, seen without owning them: the
// bytes of every name one after another in one block, and the end of each
// (one past its last byte) in a table. A name may hold any byte; names may be
// empty.
struct NameListView {
    std::string_view bytes;
    std::span<const std::size_t> ends;

    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return bytes.substr(begin, ends[i] - begin);
    }
};

// File names as the file system spells them, in order: all their bytes in one
// block and the end of each in a table, the program's own copy. A million
// names cost their bytes and one offset each, not an object per name. A name
// may hold any byte.
class NameList final {
public:
    NameList() = default;
    NameList(NameList&&) noexcept = default;
    NameList& operator=(NameList&&) noexcept = default;
    // A copy of a million names is never what is meant.
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    // The bytes of all names, one after another.
    std::size_t bytes() const { return m_bytes.size(); }
    // The names seen as one block and its ends; valid until the list next
    // changes.
    NameListView view() const { return {m_bytes, m_ends}; }

    // The bytes of name i; valid until the list next changes.
    std::string_view operator[](std::size_t i) const { return view()[i]; }

    // Room for names of this many bytes in all, without moving the list.
    void reserve(std::size_t bytes, std::size_t names);
    void push_back(std::string_view name);
    // Adds the name made absolute against currentFolder (see AbsoluteName).
    void pushAbsolute(std::string_view name, std::string_view currentFolder);
    // Moves the other list's names behind these, leaving it empty.
    void append(NameList&& other);
    // Keeps the first count names and drops the rest.
    void truncate(std::size_t count);
    // Takes out the names of the given rows (ascending, each once) in one
    // pass, and hands them back in their order.
    NameList takeRows(std::span<const std::size_t> rows);
    // Puts names back where takeRows() took them from: rows are the places
    // they had then (ascending), one per name.
    void putBackRows(std::span<const std::size_t> rows, NameList&& names);
    // Empties the list and gives its memory back.
    void clear();

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends; // one past the last byte of each name
};

// The name made absolute: a relative name goes after currentFolder and a
// separator ("/", or "\" on Windows), without its leading "./" or ".\",
// since a batch runs in another folder.
// DOS names that lack only their drive ("\x") or their folder ("C:x") are
// completed as Windows completes them.
std::string AbsoluteName(std::string_view name, std::string_view currentFolder,
                         PathStyle style = kNativePathStyle);

// Rows of a list (0 for its first name): a new order of all of them, or the
// ones to keep, in the order to keep them.
using Rows = std::vector<std::size_t>;

// The names of the given rows, in that order, as a new list.
NameList Gathered(NameListView names, std::span<const std::size_t> rows);

} // namespace zembrot
