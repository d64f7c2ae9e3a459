// SPDX-License-Identifier: MIT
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
    BaseName = 6,              // $6, with more tokens
    Stem = 7,                  // $7, with more tokens
    Number = 8,                // $8, with more tokens
    Version = kFieldCount + 1, // $0
};
static_assert(static_cast<std::size_t>(PieceSource::Number) == kFieldCount);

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

// The passes in their order: one for each field in use ("$1" ... "$5", and
// with more tokens "$6" ... "$8"), then "$0".
constexpr std::size_t PassCount(bool moreTokens) {
    return FieldsInUse(moreTokens) + 1;
}

constexpr PieceSource PassSource(std::size_t pass, bool moreTokens) {
    return pass < FieldsInUse(moreTokens) ? SourceOf(pass + 1) : PieceSource::Version;
}

// How a script is expanded: the tokens it has, and whether a value is
// written so that the shell reads it as exactly its bytes.
struct ExpansionOptions {
    // Each value escaped for its place in the script, where it needs it;
    // off, every value goes in as it is, as the design inserts it.
    bool quoteNames = true;
    // "$6", "$7" and "$8" are tokens too; off, they stay as written.
    bool moreTokens = false;
    bool operator==(const ExpansionOptions&) const = default;
};

// The token whose value a piece is ("$1" for FullName); empty for the script's own bytes.
constexpr std::string_view TokenOf(PieceSource source) {
    if (source == PieceSource::Script)
        return {};
    return FieldToken(source == PieceSource::Version ? 0 : FieldOf(source));
}

} // namespace zembrot
