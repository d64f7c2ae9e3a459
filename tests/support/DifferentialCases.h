// SPDX-License-Identifier: MIT
#pragma once

// What the differential tests of escaping share, for sh against dash and for
// cmd against Wine's cmd.exe: random hard names, the placeholders that stand
// in for their values, and a case made of a shape and a name. Standard C++
// only, so that the tests run under Wine can use it too.

#include "engine/TokenPasses.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace differential {

// A full name under a folder that does not exist, so that a wildcard never
// matches the machine's files: root, then folders and a last part of random
// atoms, and mostly an extension, parts joined by separator. Half of the
// names are mostly plain atoms, so that each byte that matters is also tried
// alone. A redirection in a name inserted raw must only ever write into the
// shell's working folder: "<" and ">" are always followed by a letter.
inline std::string RandomName(std::mt19937& random, std::span<const std::string_view> atoms,
                              std::span<const std::string_view> plainAtoms, std::string_view root,
                              char separator) {
    std::uniform_int_distribution<std::size_t> pick(0, atoms.size() - 1);
    std::uniform_int_distribution<std::size_t> pickPlain(0, plainAtoms.size() - 1);
    const bool mostlyPlain = std::uniform_int_distribution<int>(0, 1)(random) == 0;
    const auto segment = [&](int least, int most) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(least, most)(random);
        for (int i = 0; i < count; ++i) {
            const bool plain = mostlyPlain && std::uniform_int_distribution<int>(0, 5)(random) > 0;
            const std::string_view atom =
                plain ? plainAtoms[pickPlain(random)] : atoms[pick(random)];
            text += atom;
            if (atom == "<" || atom == ">")
                text += 'a';
        }
        return text;
    };
    std::string name(root);
    const int folders = std::uniform_int_distribution<int>(0, 2)(random);
    for (int i = 0; i < folders; ++i)
        name += separator + segment(0, 3);
    name += separator + segment(1, 5);
    if (std::uniform_int_distribution<int>(0, 3)(random) > 0)
        name += '.' + segment(0, 3);
    return name;
}

// Safe in every place a shape puts a value: letters, or the value itself when
// it is all digits (a number means the same in "$((...))"). No atom of a
// name holds "Q" or "Z".
inline std::string PlaceholderFor(zembrot::PieceSource source, std::string_view value) {
    if (!value.empty() &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(value);
    return "QZ" + std::to_string(static_cast<int>(source)) + "Q";
}

inline void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// One case: a shape and a name, made into three batches.
struct Case {
    std::size_t shape = 0;
    std::string name;
    std::string placeholderBatch;
    std::string escapedBatch;
    std::string rawBatch;
    std::vector<std::pair<std::string, std::string>> placeholders; // and the values they stand for
    std::string warningOn; // the first problem the check gives, empty for none
    std::string warningOff;
    std::size_t placeholderJob = 0;
    std::size_t escapedJob = 0;
    std::size_t rawJob = 0;
};

} // namespace differential
