// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace zembrot {

// The program's four file dialogs. Each keeps its own initial directory and the
// name last confirmed in it, which the settings file stores.
enum class DialogId { OpenFiles, OpenScript, SaveScript, SaveBatch };
inline constexpr std::size_t kDialogCount = 4;

} // namespace zembrot
