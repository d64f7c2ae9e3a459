#pragma once

#include "core/NameList.h"

#include <cstddef>

namespace zembrot {

// The list's rows from the last to the first.
Rows ReversedRows(std::size_t count);

// The rows to keep when duplicates go: the first of each name, in the list's
// order. Names are the same only when their bytes are (no case folding, no
// decoding: "a.png" and "A.png" are two files). Linear in the list's bytes.
Rows FirstOfEachName(NameListView names);

} // namespace zembrot
