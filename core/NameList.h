#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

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

    // The bytes of name i; valid until the list next changes.
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }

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

// The name made absolute: a relative name goes after currentFolder and a "/",
// without its leading "./", since a batch runs in another folder.
std::string AbsoluteName(std::string_view name, std::string_view currentFolder);

} // namespace zembrot
