#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// File names as the file system spells them, in order: all their bytes in one
// block and the end of each in a table. A million names cost their bytes and
// one offset each, not an object per name. A name may hold any byte.
class NameBlock final {
public:
    NameBlock() = default;
    NameBlock(NameBlock&&) noexcept = default;
    NameBlock& operator=(NameBlock&&) noexcept = default;
    // A copy of a million names is never what is meant.
    NameBlock(const NameBlock&) = delete;
    NameBlock& operator=(const NameBlock&) = delete;

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }

    // The bytes of name i; valid until the block next changes.
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }

    // Room for names of this many bytes in all, without moving the block.
    void reserve(std::size_t bytes, std::size_t names);
    void push_back(std::string_view name);
    // Moves the other block's names behind these, leaving it empty.
    void append(NameBlock&& other);
    void erase(std::size_t i);
    // Empties the block and gives its memory back.
    void clear();

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends; // one past the last byte of each name
};
