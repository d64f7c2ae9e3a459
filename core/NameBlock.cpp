/*
 * Keeps the bytes and the table of ends in step: each name starts where the one before ends, so
 * joining or erasing shifts later ends.
 */
#include "core/NameBlock.h"

#include <algorithm>
#include <iterator>

void NameBlock::reserve(std::size_t bytes, std::size_t names) {
    m_bytes.reserve(m_bytes.size() + bytes);
    m_ends.reserve(m_ends.size() + names);
}

void NameBlock::push_back(std::string_view name) {
    m_bytes.append(name);
    m_ends.push_back(m_bytes.size());
}

void NameBlock::append(NameBlock&& other) {
    if (empty()) {
        *this = std::move(other);
    } else {
        // Read before the bytes grow: after 10 bytes, an end of 3 becomes 13.
        const std::size_t shift = m_bytes.size();
        m_bytes.append(other.m_bytes);
        m_ends.reserve(m_ends.size() + other.m_ends.size());
        std::transform(other.m_ends.begin(), other.m_ends.end(), std::back_inserter(m_ends),
                       [shift](std::size_t end) { return end + shift; });
    }
    other.clear();
}

void NameBlock::erase(std::size_t i) {
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    const std::size_t length = m_ends[i] - begin;
    m_bytes.erase(begin, length);
    const auto later = m_ends.erase(m_ends.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing name 1 from ends 3, 7, 9 leaves 3, 5.
    std::for_each(later, m_ends.end(), [length](std::size_t& end) { end -= length; });
}

void NameBlock::clear() {
    // Swapping with an empty temporary frees the memory; the string's own clear() may keep it.
    std::string().swap(m_bytes);
    std::vector<std::size_t>().swap(m_ends);
}
