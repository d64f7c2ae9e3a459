// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"

#include <cstddef>

namespace zembrot {

// The list's rows from the last to the first.
Rows ReversedRows(std::size_t count);

// The rows that go when duplicates go: every name listed above it already,
// ascending, so that the first of each name stays. Names are the same only
// when their bytes are (no case folding, no decoding: "a.png" and "A.png" are
// two files). Linear in the list's bytes.
Rows LaterRepeats(NameListView names);

} // namespace zembrot
