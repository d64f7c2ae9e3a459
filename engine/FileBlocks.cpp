// SPDX-License-Identifier: MIT
#include "engine/FileBlocks.h"

#include "platform/Parallel.h"

#include <algorithm>

namespace zembrot {

namespace {

// Below this many names one thread counts faster than several start.
constexpr std::size_t kNamesPerThread = 50000;
// The names a reader is asked for at once.
constexpr std::size_t kNamesPerRead = 4096;

} // namespace

std::vector<std::uint64_t> FileBlockEnds(const ScriptTemplate& script, std::size_t count,
                                         const NameSource& names, std::size_t threads) {
    std::vector<std::uint64_t> ends(count);
    const std::size_t parts = threads == 0
                                  ? WorkerThreads(count, kNamesPerThread)
                                  : std::min<std::size_t>(threads, std::max<std::size_t>(count, 1));
    const auto begin = [&](std::size_t part) { return count * part / parts; };
    // Each part counts its own names from 0, then moves by what the parts
    // before it hold.
    InParallel(parts, [&](std::size_t part) {
        const std::unique_ptr<NameReader> reader = names.reader();
        std::uint64_t end = 0;
        for (std::size_t first = begin(part); first < begin(part + 1); first += kNamesPerRead) {
            const std::size_t wanted = std::min(kNamesPerRead, begin(part + 1) - first);
            std::size_t i = first;
            for (const std::string_view name : reader->names(first, wanted)) {
                end += script.expandedSize(script.fieldsOf(name));
                ends[i++] = end;
            }
        }
    });
    std::vector<std::uint64_t> offsets(parts, 0);
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t last = begin(part);
        offsets[part] = offsets[part - 1] + (last > begin(part - 1) ? ends[last - 1] : 0);
    }
    InParallel(parts, [&](std::size_t part) {
        for (std::size_t i = begin(part); i < begin(part + 1); ++i)
            ends[i] += offsets[part];
    });
    return ends;
}

std::size_t FilesReadUpTo(std::span<const std::uint64_t> blockEnds, std::uint64_t position) {
    if (position == 0 || blockEnds.empty())
        return 0;
    if (position >= blockEnds.back())
        return blockEnds.size();
    // The file that holds the last byte read, counted from 1.
    return static_cast<std::size_t>(std::lower_bound(blockEnds.begin(), blockEnds.end(), position) -
                                    blockEnds.begin()) +
           1;
}

} // namespace zembrot
