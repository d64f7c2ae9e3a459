#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// The tokens in the order of the passes: "$1" ... "$5", then "$0".
inline constexpr std::size_t kPassCount = 6;
inline constexpr std::array<std::string_view, kPassCount> kPassTokens = {"$1", "$2", "$3",
                                                                         "$4", "$5", "$0"};

// One pass as one sweep: out := text with every occurrence of token, left to
// right and without overlap, replaced by value. Returns the offset behind the
// last inserted value, or nothing when the token did not occur.
std::optional<std::size_t> ReplaceAllInto(std::string_view text, std::string_view token,
                                          std::string_view value, std::string& out);

} // namespace zembrot
