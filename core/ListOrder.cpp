// SPDX-License-Identifier: MIT
#include "core/ListOrder.h"

#include <bit>
#include <functional>
#include <numeric>
#include <string_view>

namespace zembrot {

Rows ReversedRows(std::size_t count) {
    Rows rows(count);
    std::iota(rows.rbegin(), rows.rend(), std::size_t{0});
    return rows;
}

Rows LaterRepeats(NameListView names) {
    // An open-addressing table of the rows kept so far, at most half full:
    // one word a slot instead of a node per name, as a hash set would take.
    constexpr std::size_t kEmpty = 0; // a slot holds row + 1
    const std::size_t slots = std::bit_ceil(names.size() * 2 + 1);
    std::vector<std::size_t> table(slots, kEmpty);
    const std::hash<std::string_view> hash;

    Rows repeats;
    for (std::size_t row = 0; row < names.size(); ++row) {
        const std::string_view name = names[row];
        std::size_t slot = hash(name) & (slots - 1);
        bool seen = false;
        while (table[slot] != kEmpty) {
            if (names[table[slot] - 1] == name) {
                seen = true;
                break;
            }
            slot = (slot + 1) & (slots - 1);
        }
        if (seen)
            repeats.push_back(row);
        else
            table[slot] = row + 1;
    }
    return repeats;
}

} // namespace zembrot
