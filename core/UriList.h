// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"

#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// A "text/uri-list" as file managers hand over dragged files: one URL a line,
// CR LF or LF, "#" lines are comments. Only file: URLs on this machine (no
// host, or "localhost") name local files; their paths are percent-decoded
// straight into bytes, so a name that is not UTF-8 stays the name it is. Any
// other URL, and a path without a scheme, names nothing here.

// Appends the local names of the list to names, in the order given. A name
// holding a NUL byte (raw, or encoded as "%00"), which no file can have and
// which cut there would name another file, is not listed: the first such name
// is returned, to be refused with its text.
std::optional<std::string> AppendLocalNames(std::string_view uriList, NameList& names);

// Whether the list names at least one local file, a refused one too; reads
// only up to the first.
bool HasLocalName(std::string_view uriList);

} // namespace zembrot
