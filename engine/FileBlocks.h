// SPDX-License-Identifier: MIT
#pragma once

#include "engine/NameSource.h"
#include "engine/ScriptTemplate.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zembrot {

// Where each file's block ends in the batch the writer writes for the count
// names of `names` (names.count() has told count): entry i is the offset just
// past the lines of name i, so block i is [entry i - 1, entry i) and the last
// entry is the batch's size. Counted from the template's sizes, without
// expanding a name; a long list on several threads, each reading its range
// of names through a reader of its own (threads 0: as many as pay, at most
// one per usable CPU and 8). Throws what reading the names throws.
std::vector<std::uint64_t> FileBlockEnds(const ScriptTemplate& script, std::size_t count,
                                         const NameSource& names, std::size_t threads = 0);

// How many files' blocks a reader of the batch has begun when it has read
// `position` bytes: 0 before the first byte, the number of files once it has
// read them all. A shell that has read that far is at file k of N or before.
std::size_t FilesReadUpTo(std::span<const std::uint64_t> blockEnds, std::uint64_t position);

} // namespace zembrot
