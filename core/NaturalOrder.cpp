// SPDX-License-Identifier: MIT
#include "core/NaturalOrder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

namespace zembrot {

namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

unsigned char Folded(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

int Sign(bool less) {
    return less ? -1 : 1;
}

// The first place where a and b differ, or the length of the shorter when it
// is the start of the other. Eight bytes a step: names of one folder share
// their whole folder, and most comparisons are mostly this.
std::size_t FirstDifference(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= common; i += sizeof(std::uint64_t)) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) {
            const std::uint64_t differ = x ^ y;
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                       : std::countl_zero(differ);
            return i + static_cast<std::size_t>(bit) / 8;
        }
    }
    while (i < common && a[i] == b[i])
        ++i;
    return i;
}

bool DigitAt(std::string_view text, std::size_t i) {
    return i < text.size() && IsDigit(static_cast<unsigned char>(text[i]));
}

// One past the digit run that starts at i.
std::size_t RunEnd(std::string_view text, std::size_t i) {
    while (DigitAt(text, i))
        ++i;
    return i;
}

// The first two levels of the order, from place `from` on, which starts a
// number or is no digit in both names (what comes before it is the same).
// Returns the first level's answer, else the second's, else 0.
int CompareTokens(std::string_view a, std::string_view b, std::size_t from) {
    int lengths = 0; // the first difference in the lengths of equal numbers
    std::size_t p = from;
    std::size_t q = from;
    while (p < a.size() && q < b.size()) {
        const auto x = static_cast<unsigned char>(a[p]);
        const auto y = static_cast<unsigned char>(b[q]);
        if (IsDigit(x) && IsDigit(y)) {
            const std::size_t pEnd = RunEnd(a, p);
            const std::size_t qEnd = RunEnd(b, q);
            std::size_t pValue = p; // the first digit that is not a leading zero
            while (pValue < pEnd && a[pValue] == '0')
                ++pValue;
            std::size_t qValue = q;
            while (qValue < qEnd && b[qValue] == '0')
                ++qValue;
            // Without leading zeros, the longer number is the larger; numbers
            // of one length compare as their digits do.
            if (pEnd - pValue != qEnd - qValue)
                return Sign(pEnd - pValue < qEnd - qValue);
            const int digits = std::memcmp(a.data() + pValue, b.data() + qValue, pEnd - pValue);
            if (digits != 0)
                return Sign(digits < 0);
            if (lengths == 0 && pEnd - p != qEnd - q)
                lengths = Sign(pEnd - p < qEnd - q);
            p = pEnd;
            q = qEnd;
        } else {
            // A number stands where "0" would; a folded byte that is no
            // digit is never "0", so a number and a byte always differ here.
            const unsigned char fx = IsDigit(x) ? '0' : Folded(x);
            const unsigned char fy = IsDigit(y) ? '0' : Folded(y);
            if (fx != fy)
                return Sign(fx < fy);
            ++p;
            ++q;
        }
    }
    if (p < a.size() || q < b.size())
        return Sign(p == a.size());
    return lengths;
}

} // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
    const std::size_t differ = FirstDifference(a, b);
    if (differ == a.size() && differ == b.size())
        return 0;
    // The same start is the same in every level of the order; only a digit
    // run that goes on past it must be compared whole.
    std::size_t from = differ;
    if (from > 0 && IsDigit(static_cast<unsigned char>(a[from - 1])) &&
        (DigitAt(a, from) || DigitAt(b, from))) {
        while (from > 0 && IsDigit(static_cast<unsigned char>(a[from - 1])))
            --from;
    }
    if (const int tokens = CompareTokens(a, b, from); tokens != 0)
        return tokens;
    // Equal in the first two levels, the names are equally long and differ
    // first where their bytes do.
    return Sign(static_cast<unsigned char>(a[differ]) < static_cast<unsigned char>(b[differ]));
}

namespace {

// A name to sort: where its bytes are and its row. Sixteen bytes, so that a
// million of them and the merge's second copy stay small.
struct SortKey {
    const char* data;
    std::uint32_t size;
    std::uint32_t row;

    std::string_view name() const { return {data, size}; }
};

bool KeyLess(const SortKey& a, const SortKey& b) {
    const int order = NaturalCompare(a.name(), b.name());
    return order != 0 ? order < 0 : a.row < b.row;
}

// Below this many names a part, another thread costs more than it saves.
constexpr std::size_t kNamesPerThread = std::size_t{1} << 15;

std::size_t SortParts(std::size_t names, std::size_t threads) {
    // A power of two, so the sorted parts merge in pairs.
    return std::bit_floor(
        std::clamp<std::size_t>(names / kNamesPerThread, 1, std::max<std::size_t>(threads, 1)));
}

using Keys = std::span<const SortKey>;

// How many of the first `taken` keys of the merge of two sorted runs come
// from the left one.
std::size_t LeftTaken(Keys left, Keys right, std::size_t taken) {
    std::size_t low = taken > right.size() ? taken - right.size() : 0;
    std::size_t high = std::min(taken, left.size());
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (KeyLess(left[mid], right[taken - mid - 1]))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace

Rows NaturalOrder(NameListView names, std::size_t threads, const PartRunner& run) {
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    if (names.size() > kLimit)
        throw std::length_error("too many names to sort");
    std::vector<SortKey> keys(names.size());
    for (std::size_t row = 0; row < names.size(); ++row) {
        const std::string_view name = names[row];
        if (name.size() > kLimit)
            throw std::length_error("a name too long to sort");
        keys[row] = {name.data(), static_cast<std::uint32_t>(name.size()),
                     static_cast<std::uint32_t>(row)};
    }

    // Each thread sorts its part; then neighbouring parts are merged in
    // pairs, round after round, every thread merging a piece of the output
    // in each round (a last merge on one thread would take longer than the
    // whole sort before it).
    const std::size_t parts = run ? SortParts(keys.size(), threads) : 1;
    const auto inParts = [&run](std::size_t count, const std::function<void(std::size_t)>& work) {
        if (count == 1)
            work(0);
        else
            run(count, work);
    };
    const auto bound = [&keys, parts](std::size_t part) {
        return keys.begin() + static_cast<std::ptrdiff_t>(keys.size() * part / parts);
    };
    inParts(parts,
            [&bound](std::size_t part) { std::sort(bound(part), bound(part + 1), KeyLess); });
    std::vector<SortKey> merged;
    for (std::size_t width = 1; width < parts; width *= 2) {
        merged.resize(keys.size());
        const std::size_t piecesPerPair = width * 2;
        inParts(parts, [&](std::size_t piece) {
            const std::size_t first = piece / piecesPerPair * piecesPerPair;
            const Keys left(bound(first), bound(first + width));
            const Keys right(bound(first + width), bound(first + piecesPerPair));
            const std::size_t total = left.size() + right.size();
            const std::size_t k = piece % piecesPerPair;
            const std::size_t from = total * k / piecesPerPair;
            const std::size_t to = total * (k + 1) / piecesPerPair;
            const std::size_t leftFrom = LeftTaken(left, right, from);
            const std::size_t leftTo = LeftTaken(left, right, to);
            std::merge(left.begin() + static_cast<std::ptrdiff_t>(leftFrom),
                       left.begin() + static_cast<std::ptrdiff_t>(leftTo),
                       right.begin() + static_cast<std::ptrdiff_t>(from - leftFrom),
                       right.begin() + static_cast<std::ptrdiff_t>(to - leftTo),
                       merged.begin() + (bound(first) - keys.begin()) +
                           static_cast<std::ptrdiff_t>(from),
                       KeyLess);
        });
        keys.swap(merged);
    }

    Rows rows(keys.size());
    std::transform(keys.begin(), keys.end(), rows.begin(),
                   [](const SortKey& key) { return std::size_t{key.row}; });
    return rows;
}

} // namespace zembrot
