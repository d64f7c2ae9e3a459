#pragma once

#include "core/DesignedTexts.h"
#include "core/FileFields.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zembrot {

// Where the bytes of a piece of an expansion come from: the script itself, or
// the value one token inserted. The file fields keep their token's digit.
enum class PieceSource : std::uint8_t {
    Script = 0,
    FullName = 1,              // $1
    Drive = 2,                 // $2
    Path = 3,                  // $3
    FileName = 4,              // $4
    Extension = 5,             // $5
    Version = kFieldCount + 1, // $0
};
static_assert(static_cast<std::size_t>(PieceSource::Extension) == kFieldCount);

// The source of the value of field k.
constexpr PieceSource SourceOf(std::size_t field) {
    return static_cast<PieceSource>(field);
}
// The field of a value's source: its token's digit.
constexpr std::size_t FieldOf(PieceSource source) {
    return static_cast<std::size_t>(source);
}

// The script's bytes and the version text are the same for every name; the
// others are a name's values.
constexpr bool IsLiteral(PieceSource source) {
    return source == PieceSource::Script || source == PieceSource::Version;
}

// The passes in their order: "$1" ... "$5", one for each field, then "$0".
inline constexpr std::size_t kPassCount = kFieldCount + 1;

constexpr PieceSource PassSource(std::size_t pass) {
    return pass < kFieldCount ? SourceOf(pass + 1) : PieceSource::Version;
}

// The token whose value a piece is ("$1" for FullName); empty for the script's own bytes.
constexpr std::string_view TokenOf(PieceSource source) {
    if (source == PieceSource::Script)
        return {};
    return FieldToken(source == PieceSource::Version ? 0 : FieldOf(source));
}

} // namespace zembrot
