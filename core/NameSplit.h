// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace zembrot {

// One block of a list of names, each ended by a separator ("\n", or "\0" as
// find -print0 writes them; the last needs none): the names that start in the
// list's bytes [begin, end). Empty names are no names. bytes holds the list
// from offset `from` on: the byte before begin, when there is one (it tells
// whether a name starts at begin), up to the end of the last name that starts
// before end. So a list is read block by block, on several threads at once,
// and no index of the whole list is ever made.
struct ListBlock {
    std::string_view bytes;
    std::size_t from = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    char separator = '\n';
};

// What the first look at a block finds.
struct BlockCount {
    std::size_t names = 0;
    bool relative = false; // a name that does not start with "/"
    bool nul = false;      // a NUL byte inside a name (only a list of lines can hold one)
};

// Counts and checks the block's names, without finding each one: a plain loop
// over the bytes that the compiler makes a vector loop.
BlockCount CountNames(const ListBlock& block);

// Calls visit(name) for every name of the block, in order; returns their number.
template <class Visit> std::size_t ForEachName(const ListBlock& block, Visit&& visit) {
    const char* const bytes = block.bytes.data();
    const std::size_t size = block.bytes.size();
    const std::size_t end = block.end - block.from;
    std::size_t at = block.begin - block.from;
    const auto nextSeparator = [&](std::size_t from) {
        const void* found = std::memchr(bytes + from, block.separator, size - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : size;
    };
    // A name that started before the block is the block before's.
    if (at > 0 && bytes[at - 1] != block.separator)
        at = nextSeparator(at) + 1;
    std::size_t names = 0;
    while (at < end) {
        const std::size_t stop = nextSeparator(at);
        if (stop > at) {
            ++names;
            visit(std::string_view(bytes + at, stop - at));
        }
        at = stop + 1;
    }
    return names;
}

} // namespace zembrot
