// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace zembrot {

// The name of entry i of a run. It may be called from several threads at once;
// the view stays valid until the run has ended.
using NameAt = std::function<std::string_view(std::size_t)>;

} // namespace zembrot
