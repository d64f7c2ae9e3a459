// SPDX-License-Identifier: MIT
#pragma once

#include "engine/NameSource.h"

#include <algorithm>

namespace zembrot {

// The names of a list the program holds (the window's list, the names given on
// the command line). List has size() and operator[](i) giving name i's bytes;
// its names are absolute and hold no NUL, as the list saw to when they came in.
template <class List> class NamesInMemory final : public NameSource {
public:
    explicit NamesInMemory(const List& list)
        : m_list(list) {}

    std::size_t count(std::size_t) override { return m_list.size(); }
    std::vector<std::string> first(std::size_t count) const override {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < std::min(count, m_list.size()); ++i)
            names.emplace_back(m_list[i]);
        return names;
    }
    std::unique_ptr<NameReader> reader() const override { return std::make_unique<Reader>(m_list); }

private:
    class Reader final : public NameReader {
    public:
        explicit Reader(const List& list)
            : m_list(list) {}
        std::span<const std::string_view> names(std::size_t first, std::size_t count) override {
            m_views.clear();
            for (std::size_t i = first; i < first + count; ++i)
                m_views.emplace_back(m_list[i]);
            return m_views;
        }

    private:
        const List& m_list;
        std::vector<std::string_view> m_views;
    };

    const List& m_list;
};

} // namespace zembrot
