// SPDX-License-Identifier: MIT
#pragma once

#include "engine/NameSource.h"
#include "engine/ScriptTemplate.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zembrot {

// Different files (different "$1") whose expansions give the same text in the
// same word of the same line, where that word holds "$4", "$5", "$6" or "$7"
// and neither "$1" nor "$8": "cp "$1" "/backup/$4.$5"" with trip.2023.png and
// trip.2024.png copies both to /backup/trip.png. A name listed twice is the
// same file.
struct Clash {
    std::size_t line;  // the script's line, from 1
    std::string word;  // as the files give it, the script's quotes taken off
    std::size_t files; // the different files that give it
    std::string first; // the first two of them
    std::string second;
};

// A shown file's word that clashes, for its line of the preview.
struct ClashMark {
    std::size_t file;  // from 0
    std::size_t key;   // NamingWord::key
    std::size_t clash; // into ClashReport::clashes
};

struct ClashReport {
    // In the order of their first file: the first kShownClashes, and every
    // one a marked file is part of.
    std::vector<Clash> clashes;
    std::size_t clashCount = 0; // all of them
    std::vector<ClashMark> marks;

    static constexpr std::size_t kShownClashes = 1000;
};

// The first look of the check: each word of a name that may name a file kept
// as an 8-byte hash of its text and place. One per thread.
class ClashHashes final {
public:
    // A name, with its fields and variant.
    void add(const FileFields& fields, const TemplateVariant& variant);

    // The hashes by their top bits, once the look is over.
    static constexpr std::size_t kBucketBits = 8;
    using Buckets = std::array<std::vector<std::uint64_t>, std::size_t{1} << kBucketBits>;
    void sortIntoBuckets();
    const Buckets& buckets() const { return m_buckets; }

private:
    std::vector<std::uint64_t> m_hashes; // in the order found
    Buckets m_buckets;
};

// Looks at names 0 .. count - 1 for clashes, on several threads: each
// naming word's text is kept as an 8-byte hash, and only the words whose
// hash comes twice are looked at again with their names. The files below
// markFiles get marks. Returns nothing when cancelled meanwhile (it looks at
// the flag often, so it ends soon after).
std::optional<ClashReport> FindClashes(const ScriptTemplate& script, std::size_t count,
                                       const NameSource& names, std::size_t markFiles,
                                       const std::atomic<bool>& cancelled);
// The same after a first look at every name made elsewhere (by a run's threads).
std::optional<ClashReport> FindClashes(const std::vector<ClashHashes*>& hashes,
                                       const ScriptTemplate& script, std::size_t count,
                                       const NameSource& names, std::size_t markFiles,
                                       const std::atomic<bool>& cancelled);

// "2 files would give the same name: line 1, "/backup/trip.png" from
// "/p/trip.2023.png" and "/p/trip.2024.png"".
std::string ClashText(const Clash& clash);
// That for a single clash; for more, how many, and the first. Empty for none.
std::string ClashSummary(const ClashReport& report);
// Where a shown file's word that may name a file stands in the preview.
struct ShownWord {
    std::size_t file; // from 0
    std::size_t key;  // NamingWord::key
    std::size_t line; // of the preview's text, from 1
};

// The lines of the preview's text that hold a shown file's word of a clash,
// each with its clash's text, in order.
struct ClashLine {
    std::size_t line; // from 1
    std::string text;
};
std::vector<ClashLine> ClashLines(const std::vector<ShownWord>& shown, const ClashReport& report);

// "… and 12 more clashes" when more were found than the report holds; else empty.
std::string MoreClashesText(const ClashReport& report);

} // namespace zembrot
