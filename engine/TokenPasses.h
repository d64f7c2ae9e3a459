#pragma once

#include "core/DesignedTexts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zembrot {

// Where the bytes of a piece of an expansion come from: the script itself, or
// the value one token inserted. The file fields keep their token's digit.
enum class PieceSource : std::uint8_t {
    Script = 0,
    FullName = 1,  // $1
    Drive = 2,     // $2
    Path = 3,      // $3
    FileName = 4,  // $4
    Extension = 5, // $5
    Version = 6,   // $0
};

// The script's bytes and the version text are the same for every name; the
// others are a name's values.
constexpr bool IsLiteral(PieceSource source) {
    return source == PieceSource::Script || source == PieceSource::Version;
}

// The passes in their order: "$1" ... "$5", then "$0".
inline constexpr std::size_t kPassCount = 6;
inline constexpr std::array<std::string_view, kPassCount> kPassTokens = {"$1", "$2", "$3",
                                                                         "$4", "$5", "$0"};
inline constexpr std::array<PieceSource, kPassCount> kPassSources = {
    PieceSource::FullName, PieceSource::Drive,     PieceSource::Path,
    PieceSource::FileName, PieceSource::Extension, PieceSource::Version};

// The token whose value a piece is ("$1" for FullName); empty for the script's own bytes.
constexpr std::string_view TokenOf(PieceSource source) {
    for (std::size_t pass = 0; pass < kPassCount; ++pass) {
        if (kPassSources[pass] == source)
            return kPassTokens[pass];
    }
    return {};
}

} // namespace zembrot
