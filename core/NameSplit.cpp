// SPDX-License-Identifier: MIT
#include "core/NameSplit.h"

#include <algorithm>
#include <cstdint>

namespace zembrot {

BlockCount CountNames(const ListBlock& block) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(block.bytes.data());
    const auto separator = static_cast<unsigned char>(block.separator);
    const std::size_t begin = block.begin - block.from;
    const std::size_t end = std::min(block.end - block.from, block.bytes.size());
    BlockCount count;
    if (begin >= end)
        return count;
    // A name starts at i + 1 where byte i is a separator and byte i + 1 is
    // none; at the list's start, where byte 0 is none.
    std::size_t i = begin;
    unsigned char relative = 0;
    unsigned char nul = 0;
    if (block.begin == 0) {
        if (bytes[0] != separator) {
            ++count.names;
            relative |= static_cast<unsigned char>(bytes[0] != '/');
        }
    } else {
        --i; // the byte before the block
    }
    const std::size_t last = end - 1; // the last possible start is at end - 1
    // The counts are 16 bits wide so that the loop works on 8 bytes at once;
    // they are added up every 65535 bytes, before they could wrap.
    constexpr std::size_t kStrip = 65535;
    for (std::size_t strip = i; strip < last; strip += kStrip) {
        const std::size_t stop = std::min(last, strip + kStrip);
        std::uint16_t starts = 0;
        for (std::size_t j = strip; j < stop; ++j) {
            const auto start =
                static_cast<unsigned char>((bytes[j] == separator) & (bytes[j + 1] != separator));
            starts = static_cast<std::uint16_t>(starts + start);
            relative |= static_cast<unsigned char>(start & (bytes[j + 1] != '/'));
            nul |= static_cast<unsigned char>(bytes[j] == 0);
        }
        count.names += starts;
    }
    nul |= static_cast<unsigned char>(bytes[last] == 0);
    count.relative = relative != 0;
    count.nul = separator != 0 && nul != 0;
    return count;
}

} // namespace zembrot
