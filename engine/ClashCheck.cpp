// SPDX-License-Identifier: MIT
#include "engine/ClashCheck.h"

#include "engine/ShellContextText.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zembrot {
namespace {

// Below this many names one thread looks faster than several start.
constexpr std::size_t kNamesPerThread = 50000;
// Names read from the source at a time; the flag is looked at between reads.
constexpr std::size_t kNamesPerRead = 4096;

// Spreads the bits of a hash over all 64 (splitmix64's last steps).
std::uint64_t Mixed(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9u;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// A 64-bit hash of bytes given piece by piece: the same for the same bytes
// however they are cut, eight of them at a time.
class StreamHash final {
public:
    explicit StreamHash(std::uint64_t seed)
        : m_hash(Mixed(seed)) {}

    void add(std::string_view bytes) {
        m_length += bytes.size();
        std::size_t at = 0;
        while (m_held > 0 && at < bytes.size()) {
            m_word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at++]))
                      << (8 * m_held);
            if (++m_held == 8)
                take();
        }
        for (; at + 8 <= bytes.size(); at += 8) {
            std::memcpy(&m_word, bytes.data() + at, 8);
            take();
        }
        for (; at < bytes.size(); ++at) {
            m_word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at]))
                      << (8 * m_held++);
        }
    }
    std::uint64_t value() const {
        return Mixed(m_hash ^ Mixed(m_word ^ (static_cast<std::uint64_t>(m_length) << 56)));
    }

private:
    void take() {
        m_hash = (m_hash ^ m_word) * 0x9fb21c651e98df25u;
        m_hash ^= m_hash >> 28;
        m_word = 0;
        m_held = 0;
    }

    std::uint64_t m_hash;
    std::uint64_t m_word = 0;
    std::size_t m_held = 0; // bytes in m_word
    std::size_t m_length = 0;
};

std::uint64_t HashOf(std::string_view text) {
    StreamHash hash(0);
    hash.add(text);
    return hash.value();
}

// The bytes of a word's part: its text, or the value of its field.
std::string_view PartBytes(const WordPart& part, const FileFields& fields) {
    return part.field == 0 ? std::string_view(part.text) : fields.value(part.field);
}

void WordText(const NamingWord& word, const FileFields& fields, std::string& text) {
    text.clear();
    for (const WordPart& part : word.parts)
        text += PartBytes(part, fields);
}

// The hash of a word's text and its place: the text put together on the
// stack when it fits (almost every word does), then hashed eight bytes at a
// time. It runs for every word of every name, so it makes no call per part.
std::uint64_t WordHash(const NamingWord& word, const FileFields& fields) {
    constexpr std::size_t kOnStack = 1024;
    char bytes[kOnStack];
    std::size_t size = 0;
    for (const WordPart& part : word.parts) {
        const std::string_view piece = PartBytes(part, fields);
        if (piece.size() > kOnStack - size) {
            size = kOnStack + 1;
            break;
        }
        std::memcpy(bytes + size, piece.data(), piece.size());
        size += piece.size();
    }
    StreamHash hash(word.key + 1);
    if (size <= kOnStack) {
        hash.add(std::string_view(bytes, size));
    } else {
        for (const WordPart& part : word.parts)
            hash.add(PartBytes(part, fields));
    }
    return hash.value();
}

// The words of one name that may name a file, each with the hash of its text
// and its place.
class WordHasher final {
public:
    WordHasher(const ScriptTemplate& script, std::size_t count)
        : m_script(script)
        , m_numbering(count) {}

    // Calls visit(word, hash, fields) for each of them.
    template <class Visit> void hashWords(std::size_t index, std::string_view name, Visit&& visit) {
        const FileFields fields = m_script.fieldsOf(name, index, m_numbering);
        for (const NamingWord& word : m_script.variantFor(fields).namingWords())
            visit(word, WordHash(word, fields), fields);
    }
    // The text of the word at key of a name, if the name has it.
    std::optional<std::string> text(std::size_t index, std::string_view name, std::size_t key) {
        const FileFields fields = m_script.fieldsOf(name, index, m_numbering);
        for (const NamingWord& word : m_script.variantFor(fields).namingWords()) {
            if (word.key == key) {
                WordText(word, fields, m_text);
                return m_text;
            }
        }
        return std::nullopt;
    }
    std::size_t lineOf(std::size_t index, std::string_view name, std::size_t key) {
        const FileFields fields = m_script.fieldsOf(name, index, m_numbering);
        for (const NamingWord& word : m_script.variantFor(fields).namingWords()) {
            if (word.key == key)
                return word.line;
        }
        return 0;
    }

private:
    const ScriptTemplate& m_script;
    FileNumbering m_numbering;
    std::string m_text;
};

// Calls visit(index, name) for names [begin, end) through a reader of its
// own; false when cancelled meanwhile.
template <class Visit>
bool ForNames(const NameSource& names, std::size_t begin, std::size_t end,
              const std::atomic<bool>& cancelled, Visit&& visit) {
    const std::unique_ptr<NameReader> reader = names.reader();
    for (std::size_t first = begin; first < end; first += kNamesPerRead) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        std::size_t index = first;
        for (const std::string_view name :
             reader->names(first, std::min(kNamesPerRead, end - first)))
            visit(index++, name);
    }
    return true;
}

// The hashes are kept in buckets by their top bits, so that the repeated ones
// are found a bucket at a time, in the cache, by several threads.
constexpr std::size_t kBuckets = std::size_t{1} << ClashHashes::kBucketBits;

std::size_t BucketOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - ClashHashes::kBucketBits));
}

// Where the values of one bucket are counted: an open table of them.
struct BucketTable {
    std::vector<std::uint64_t> values;
    std::vector<std::uint8_t> seen; // 0 free, 1 once, 2 more often
};

// The values of one bucket of every part that come more than once, in
// order. The hashes are well mixed, so their low bits place them.
std::vector<std::uint64_t> Repeated(const std::vector<ClashHashes*>& parts, std::size_t bucket,
                                    BucketTable& table) {
    std::size_t count = 0;
    for (const ClashHashes* part : parts)
        count += part->buckets()[bucket].size();
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    table.values.assign(size, 0);
    table.seen.assign(size, 0);
    std::vector<std::uint64_t> repeated;
    for (const ClashHashes* part : parts) {
        for (const std::uint64_t value : part->buckets()[bucket]) {
            std::size_t at = static_cast<std::size_t>(value) & (size - 1);
            while (table.seen[at] != 0 && table.values[at] != value)
                at = (at + 1) & (size - 1);
            if (table.seen[at] == 1)
                repeated.push_back(value);
            if (table.seen[at] < 2)
                ++table.seen[at];
            table.values[at] = value;
        }
    }
    std::sort(repeated.begin(), repeated.end());
    return repeated;
}

// A naming word of a name whose hash came twice.
struct Hit {
    std::uint64_t word;
    std::uint64_t name;
    std::size_t file;
    std::size_t key;
};

// The hits of one word text: a clash when they come from different names.
struct Group {
    std::size_t begin; // into the hits
    std::size_t end;
    std::size_t first; // the files of the first two names
    std::size_t second;
    std::size_t files;
};

std::string NameOf(NameReader& reader, std::size_t index) {
    return std::string(reader.names(index, 1).front());
}

} // namespace

void ClashHashes::add(const FileFields& fields, const TemplateVariant& variant) {
    for (const NamingWord& word : variant.namingWords())
        m_hashes.push_back(WordHash(word, fields));
}

void ClashHashes::sortIntoBuckets() {
    std::array<std::size_t, kBuckets> sizes{};
    for (const std::uint64_t hash : m_hashes)
        ++sizes[BucketOf(hash)];
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
        m_buckets[bucket].reserve(sizes[bucket]);
    for (const std::uint64_t hash : m_hashes)
        m_buckets[BucketOf(hash)].push_back(hash);
    m_hashes = {};
}

std::optional<ClashReport> FindClashes(const ScriptTemplate& script, std::size_t count,
                                       const NameSource& names, std::size_t markFiles,
                                       const std::atomic<bool>& cancelled) {
    const std::size_t threads = WorkerThreads(count, kNamesPerThread);
    std::vector<ClashHashes> parts(threads);
    InParallel(threads, [&](std::size_t part) {
        FileNumbering numbering(count);
        ForNames(names, count * part / threads, count * (part + 1) / threads, cancelled,
                 [&](std::size_t index, std::string_view name) {
                     const FileFields fields = script.fieldsOf(name, index, numbering);
                     parts[part].add(fields, script.variantFor(fields));
                 });
    });
    if (cancelled)
        return std::nullopt;
    std::vector<ClashHashes*> hashes;
    for (ClashHashes& part : parts)
        hashes.push_back(&part);
    return FindClashes(hashes, script, count, names, markFiles, cancelled);
}

std::optional<ClashReport> FindClashes(const std::vector<ClashHashes*>& hashes,
                                       const ScriptTemplate& script, std::size_t count,
                                       const NameSource& names, std::size_t markFiles,
                                       const std::atomic<bool>& cancelled) {
    ClashReport report;
    const std::size_t threads = WorkerThreads(count, kNamesPerThread);
    const auto beginOf = [&](std::size_t part) { return count * part / threads; };

    std::atomic<std::size_t> nextPart{0};
    InParallel(std::min(threads, hashes.size()), [&](std::size_t) {
        for (std::size_t part; (part = nextPart++) < hashes.size();)
            hashes[part]->sortIntoBuckets();
    });

    // The hashes that come twice, bucket after bucket on every thread.
    std::vector<std::vector<std::uint64_t>> repeatedOf(kBuckets);
    std::atomic<std::size_t> nextBucket{0};
    InParallel(threads, [&](std::size_t) {
        BucketTable table;
        for (std::size_t bucket; !cancelled && (bucket = nextBucket++) < kBuckets;)
            repeatedOf[bucket] = Repeated(hashes, bucket, table);
    });
    if (cancelled)
        return std::nullopt;
    std::vector<std::uint64_t> repeated;
    for (const std::vector<std::uint64_t>& bucket : repeatedOf)
        repeated.insert(repeated.end(), bucket.begin(), bucket.end());
    if (repeated.empty())
        return report;

    // Those words again, with their names: the hits, in the order of the files.
    std::vector<std::vector<Hit>> hitParts(threads);
    InParallel(threads, [&](std::size_t part) {
        WordHasher hasher(script, count);
        ForNames(names, beginOf(part), beginOf(part + 1), cancelled,
                 [&](std::size_t index, std::string_view name) {
                     hasher.hashWords(
                         index, name,
                         [&](const NamingWord& word, std::uint64_t hash, const FileFields& fields) {
                             if (std::binary_search(repeated.begin(), repeated.end(), hash))
                                 hitParts[part].push_back({hash,
                                                           HashOf(fields.value(Field::FullName)),
                                                           index, word.key});
                         });
                 });
    });
    if (cancelled)
        return std::nullopt;
    std::vector<Hit> hits;
    for (const std::vector<Hit>& part : hitParts)
        hits.insert(hits.end(), part.begin(), part.end());
    hitParts.clear();
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.word < b.word; });

    // A word text from different names is a clash.
    std::vector<Group> groups;
    std::vector<std::uint64_t> namesOfGroup;
    for (std::size_t begin = 0, end; begin < hits.size(); begin = end) {
        end = begin + 1;
        while (end < hits.size() && hits[end].word == hits[begin].word)
            ++end;
        namesOfGroup.clear();
        std::size_t second = hits.size();
        for (std::size_t k = begin; k < end; ++k) {
            namesOfGroup.push_back(hits[k].name);
            if (second == hits.size() && hits[k].name != hits[begin].name)
                second = k;
        }
        if (second == hits.size())
            continue; // one file, listed more than once
        std::sort(namesOfGroup.begin(), namesOfGroup.end());
        const auto files = static_cast<std::size_t>(
            std::unique(namesOfGroup.begin(), namesOfGroup.end()) - namesOfGroup.begin());
        groups.push_back({begin, end, hits[begin].file, hits[second].file, files});
    }
    std::sort(groups.begin(), groups.end(), [&hits](const Group& a, const Group& b) {
        return a.first != b.first ? a.first < b.first : hits[a.begin].key < hits[b.begin].key;
    });

    // The clashes the report tells of, with their words and names.
    report.clashCount = groups.size();
    const std::unique_ptr<NameReader> reader = names.reader();
    WordHasher hasher(script, count);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        if (g >= ClashReport::kShownClashes && group.first >= markFiles)
            continue;
        if (cancelled)
            return std::nullopt;
        const std::size_t key = hits[group.begin].key;
        Clash clash{
            0, {}, group.files, NameOf(*reader, group.first), NameOf(*reader, group.second)};
        const std::optional<std::string> first = hasher.text(group.first, clash.first, key);
        const std::optional<std::string> second = hasher.text(group.second, clash.second, key);
        if (!first || first != second) {
            --report.clashCount; // two texts whose hashes met by chance
            continue;
        }
        clash.word = *first;
        clash.line = hasher.lineOf(group.first, clash.first, key);
        for (std::size_t k = group.begin; k < group.end; ++k) {
            if (hits[k].file < markFiles)
                report.marks.push_back({hits[k].file, hits[k].key, report.clashes.size()});
        }
        report.clashes.push_back(std::move(clash));
    }
    std::sort(report.marks.begin(), report.marks.end(), [](const ClashMark& a, const ClashMark& b) {
        return a.file != b.file ? a.file < b.file : a.key < b.key;
    });
    return report;
}

std::string ClashText(const Clash& clash) {
    std::string text = std::to_string(clash.files) + " files would give the same name: line " +
                       std::to_string(clash.line) + ", " + QuotedValue(clash.word) + " from " +
                       QuotedValue(clash.first);
    if (clash.files == 2)
        return text + " and " + QuotedValue(clash.second);
    return text + ", " + QuotedValue(clash.second) + " and " + std::to_string(clash.files - 2) +
           " more";
}

std::string ClashSummary(const ClashReport& report) {
    if (report.clashes.empty())
        return {};
    if (report.clashCount == 1)
        return ClashText(report.clashes.front());
    return std::to_string(report.clashCount) +
           " names would each be given by more than one file; the first: " +
           ClashText(report.clashes.front());
}

std::vector<ClashLine> ClashLines(const std::vector<ShownWord>& shown, const ClashReport& report) {
    // Both lists are in the order of file and key.
    std::vector<ClashLine> lines;
    auto word = shown.begin();
    for (const ClashMark& mark : report.marks) {
        while (word != shown.end() &&
               (word->file < mark.file || (word->file == mark.file && word->key < mark.key)))
            ++word;
        if (word != shown.end() && word->file == mark.file && word->key == mark.key)
            lines.push_back({word->line, ClashText(report.clashes[mark.clash])});
    }
    return lines;
}

std::string MoreClashesText(const ClashReport& report) {
    if (report.clashCount <= report.clashes.size())
        return {};
    const std::size_t more = report.clashCount - report.clashes.size();
    return "\u2026 and " + std::to_string(more) + (more == 1 ? " more clash" : " more clashes");
}

} // namespace zembrot
