// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace zembrot {

// The natural order of names, byte by byte and the same in every locale:
// - a run of ASCII digits is one number and compares by its value, however
//   long ("a2" before "a10"), in the place the digit "0" has among the bytes
//   ("a.png" before "a1.png" before "a_1.png");
// - every other byte compares as itself, with ASCII letters folded to lower
//   case; bytes from 0x80 up compare exactly, so a name that is not UTF-8 has
//   its place like any other;
// - names equal so far are ordered by the lengths of their numbers, shorter
//   first ("a7b" before "a007b", but "a007b" before "a7c"), then by their raw
//   bytes ("A.png" before "a.png").
// So only names with the same bytes are equal, and the order is total.
// Returns less than 0 when a comes first, 0 for the same bytes, more than 0
// when b comes first.
int NaturalCompare(std::string_view a, std::string_view b);

inline bool NaturalLess(std::string_view a, std::string_view b) {
    return NaturalCompare(a, b) < 0;
}

// Runs work(part) for every part from 0 to parts - 1 and returns when all
// have ended, one after another or on threads of their own (as the platform
// layer's InParallel does).
using PartRunner =
    std::function<void(std::size_t parts, const std::function<void(std::size_t part)>& work)>;

// The list's rows sorted by the natural order of their names; equal names
// keep the order they had. A long list is sorted in up to `threads` parts at
// once, which `run` runs; without a runner, on this thread alone. Throws
// std::length_error for a list of 2^32 names or more, or a name of 4 GiB.
Rows NaturalOrder(NameListView names, std::size_t threads = 1, const PartRunner& run = {});

} // namespace zembrot
