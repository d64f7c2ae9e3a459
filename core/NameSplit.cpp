#include "core/NameSplit.h"

#include "core/Parallel.h"

#include <algorithm>
#include <cstring>

namespace zembrot {

namespace {

// Below this a thread's start costs more than it saves.
constexpr std::size_t kBytesPerThread = std::size_t{1} << 20;
constexpr std::size_t kNone = std::string_view::npos;

} // namespace

NameViews SplitNames(std::string_view list, char separator) {
    if (list.empty())
        return {};
    const std::size_t parts = WorkerThreads(list.size(), kBytesPerThread);
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t part = 0; part < parts; ++part)
        bounds[part] = list.size() / parts * part;
    bounds[parts] = list.size();

    // Each part counts the separators in it and notes its last one. A piece
    // belongs to the part that holds its separator; the last piece may have
    // none.
    std::vector<std::size_t> firstPiece(parts + 1, 0);
    std::vector<std::size_t> lastSeparator(parts, kNone);
    InParallel(parts, [&](std::size_t part) {
        const char* const from = list.data() + bounds[part];
        const char* const to = list.data() + bounds[part + 1];
        firstPiece[part + 1] = static_cast<std::size_t>(std::count(from, to, separator));
        for (const char* at = to; at != from; --at) {
            if (at[-1] == separator) {
                lastSeparator[part] = static_cast<std::size_t>(at - 1 - list.data());
                break;
            }
        }
    });
    // Where each part's first piece starts: after the last separator before it.
    std::vector<std::size_t> firstStart(parts + 1, 0);
    for (std::size_t part = 0; part < parts; ++part) {
        firstPiece[part + 1] += firstPiece[part];
        firstStart[part + 1] =
            lastSeparator[part] != kNone ? lastSeparator[part] + 1 : firstStart[part];
    }

    // Then each part writes its own pieces, where they go in the whole list.
    const bool lastEnded = list.back() == separator;
    NameViews pieces(firstPiece[parts] + (lastEnded ? 0 : 1));
    InParallel(parts, [&](std::size_t part) {
        std::size_t piece = firstPiece[part];
        std::size_t start = firstStart[part];
        const std::size_t end = bounds[part + 1];
        for (std::size_t at = bounds[part]; at < end; ++at) {
            const void* found = std::memchr(list.data() + at, separator, end - at);
            if (!found)
                break;
            at = static_cast<std::size_t>(static_cast<const char*>(found) - list.data());
            pieces[piece++] = {list.data() + start, at - start};
            start = at + 1;
        }
    });
    if (!lastEnded)
        pieces.back() = {list.data() + firstStart[parts], list.size() - firstStart[parts]};
    return pieces;
}

} // namespace zembrot
