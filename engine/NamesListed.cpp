// SPDX-License-Identifier: MIT
#include "engine/NamesListed.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "core/NameList.h"
#include "core/NameSplit.h"
#include "core/PathStyle.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zembrot {

namespace {

// Blocks of a list below this many bytes are counted on one thread.
constexpr std::size_t kBytesPerThread = std::size_t{1} << 20;

// What a list that can no longer be read as it was counted says.
Error ListChanged(const std::string& list) {
    return Error(std::string(IoErrorText(IoError::ReadBeyondEndOfFile)), list);
}

} // namespace

// Refers to the list's settings and block table instead of copying them, so it must not outlive
// its NamesListed. The table is read without a lock, which is why count() has to be finished
// before names() is called.
class NamesListed::Reader final : public NameReader {
public:
    explicit Reader(const NamesListed& names)
        : m_names(names) {}

    // The bytes [from, to) of the list, and as far past `to` as the name that
    // runs over it goes, in the reader's own buffer (or where a list read
    // from a pipe lies). Returns them from `from` on.
    std::string_view load(std::size_t from, std::size_t to) {
        const std::uint64_t size = m_names.m_contents.size();
        if (const std::string* inMemory = m_names.m_contents.inMemory())
            return std::string_view(*inMemory).substr(from);
        const std::size_t own = to - from;
        // Room for a short tail is read along at once. When the last name is longer, the loop
        // doubles what it holds: 65536 own bytes are read with 4096 more, then up to 139264.
        std::size_t want = own + 4096;
        std::size_t have = 0;
        for (;;) {
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, size - from));
            if (m_buffer.size() < want)
                m_buffer.resize(want);
            if (const int error =
                    m_names.m_contents.read(from + have, {m_buffer.data() + have, want - have})) {
                if (error == FileContents::kShorter)
                    throw ListChanged(m_names.m_listName);
                throw Error(CannotOpenFileText(m_names.m_listName));
            }
            have = want;
            if (from + have >= size || own == 0 || m_buffer[own - 1] == m_names.m_separator ||
                std::memchr(m_buffer.data() + own, m_names.m_separator, have - own))
                return {m_buffer.data(), have};
            want = have * 2;
        }
    }

    ListBlock block(std::size_t k) {
        ListBlock bytes;
        bytes.separator = m_names.m_separator;
        bytes.begin = k * m_names.m_blockBytes;
        bytes.end = static_cast<std::size_t>(
            std::min<std::uint64_t>(m_names.m_contents.size(), bytes.begin + m_names.m_blockBytes));
        // One byte in front of the block is loaded too, because a name starts right at begin only
        // if that byte is a separator. The first block has no such byte.
        bytes.from = bytes.begin > 0 ? bytes.begin - 1 : 0;
        bytes.bytes = load(bytes.from, bytes.end);
        return bytes;
    }

    std::span<const std::string_view> names(std::size_t first, std::size_t count) override {
        m_views.clear();
        if (count == 0)
            return m_views;
        const std::vector<std::size_t>& firstOf = m_names.m_firstOfBlock;
        const std::size_t blocks = firstOf.size() - 1;
        // The block the first name starts in, and the blocks after it up to
        // the one the last starts in.
        std::size_t k = static_cast<std::size_t>(
            std::upper_bound(firstOf.begin(), firstOf.end() - 1, first) - firstOf.begin() - 1);
        // Blocks in which no name starts share their entry with the next block, and upper_bound
        // steps past all equal ones to the block the name really starts in. With entries 0, 3, 3,
        // 5 (the last is the total and stays out of the search), name 3 is found in block 2, not
        // 1.
        std::size_t last = static_cast<std::size_t>(
            std::upper_bound(firstOf.begin(), firstOf.end() - 1, first + count - 1) -
            firstOf.begin() - 1);
        ListBlock bytes;
        bytes.separator = m_names.m_separator;
        bytes.begin = k * m_names.m_blockBytes;
        bytes.end = static_cast<std::size_t>(
            std::min<std::uint64_t>(m_names.m_contents.size(), (last + 1) * m_names.m_blockBytes));
        bytes.from = bytes.begin > 0 ? bytes.begin - 1 : 0;
        bytes.bytes = load(bytes.from, bytes.end);

        // Every block boundary the walk passes must fall where the count put it.
        std::size_t index = firstOf[k];
        std::size_t boundary = (k + 1) * m_names.m_blockBytes;
        std::size_t relativeBytes = 0;
        bool changed = false;
        ForEachName(bytes, [&](std::string_view name) {
            const auto start =
                static_cast<std::size_t>(name.data() - bytes.bytes.data()) + bytes.from;
            // A name longer than a block can pass several boundaries at once, so each is checked
            // in turn. With entries 0, 3, 3, 5, the walk from block 0 must reach its first name in
            // block 2 with index 3, matching both entries.
            while (k + 1 < blocks && start >= boundary) {
                ++k;
                boundary += m_names.m_blockBytes;
                changed |= index != firstOf[k];
            }
            if (index >= first && index < first + count) {
                m_views.push_back(name);
                if (!IsAbsolute(name))
                    relativeBytes += m_names.m_currentFolder.size() + 1 + name.size();
            }
            ++index;
        });
        // The walk goes on to the end of the last block so that its total can be checked too: a
        // name added or removed behind the wanted range also shows.
        if (changed || m_views.size() != count || index != firstOf[last + 1])
            throw ListChanged(m_names.m_listName);
        if (relativeBytes > 0)
            makeAbsolute(relativeBytes);
        return m_views;
    }

private:
    // Puts the relative names into one string and points their views there; the absolute ones keep
    // pointing into the loaded bytes. For folder "/home" and name "a.txt", names() asks for 5 + 1
    // + 5 = 11 bytes.
    void makeAbsolute(std::size_t relativeBytes) {
        m_absolute.clear();
        m_absolute.reserve(relativeBytes); // the views into it must not move
        for (std::string_view& name : m_views) {
            if (IsAbsolute(name))
                continue;
            const std::size_t start = m_absolute.size();
            m_absolute.append(AbsoluteName(name, m_names.m_currentFolder));
            name = std::string_view(m_absolute).substr(start);
        }
    }

    const NamesListed& m_names;
    std::vector<char> m_buffer;
    std::vector<std::string_view> m_views;
    std::string m_absolute;
};

// contents is kept by reference and must outlive this object. A block size of 0 becomes 1, since
// count() divides by it.
NamesListed::NamesListed(const FileContents& contents, std::string listName, char separator,
                         std::string currentFolder, std::size_t blockBytes)
    : m_contents(contents)
    , m_listName(std::move(listName))
    , m_separator(separator)
    , m_currentFolder(std::move(currentFolder))
    , m_blockBytes(std::max<std::size_t>(blockBytes, 1)) {}

std::size_t NamesListed::count(std::size_t threads) {
    const std::uint64_t size = m_contents.size();
    const auto blocks = static_cast<std::size_t>((size + m_blockBytes - 1) / m_blockBytes);
    std::vector<BlockCount> counts(blocks);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const std::size_t parts =
        std::min<std::size_t>({threads, std::max<std::size_t>(blocks, 1),
                               WorkerThreads(static_cast<std::size_t>(size), kBytesPerThread)});
    InParallel(std::max<std::size_t>(parts, 1), [&](std::size_t) {
        Reader reader(*this);
        // Blocks are handed out in rising order, and a block once taken is counted even if another
        // fails meanwhile. So the blocks before a failed one are counted too, and the loop below
        // reports the first bad block of the list, whichever thread found one first.
        for (std::size_t k; !failed && (k = next.fetch_add(1)) < blocks;) {
            counts[k] = CountNames(reader.block(k));
            if (counts[k].nul || (counts[k].relative && m_currentFolder.empty()))
                failed = true;
        }
    });
    m_firstOfBlock.assign(blocks + 1, 0);
    for (std::size_t k = 0; k < blocks; ++k) {
        if (counts[k].nul)
            throw Error(InvalidNameText(NameWithNul(k)));
        if (counts[k].relative && m_currentFolder.empty())
            throw Error(std::string(kNoCurrentFolderText));
        // A running sum: blocks with 3, 0 and 2 names give 0, 3, 3, 5.
        m_firstOfBlock[k + 1] = m_firstOfBlock[k] + counts[k].names;
    }
    return m_firstOfBlock[blocks];
}

// Looks only at the names starting in the first 65536 bytes, so it may return fewer than count
// even when the list has more. It needs no count() before it.
std::vector<std::string> NamesListed::first(std::size_t count) const {
    std::vector<std::string> names;
    Reader reader(*this);
    const std::size_t end =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_contents.size(), 65536));
    ListBlock bytes;
    bytes.separator = m_separator;
    bytes.end = end;
    bytes.bytes = end > 0 ? reader.load(0, end) : std::string_view();
    ForEachName(bytes, [&](std::string_view name) {
        if (names.size() < count)
            names.push_back(AbsoluteName(name, m_currentFolder));
    });
    return names;
}

std::string NamesListed::NameWithNul(std::size_t block) const {
    // The name may have started in a block before, which then reads it whole.
    Reader reader(*this);
    // Goes backwards from the given block down to block 0; testing k before lowering it keeps the
    // unsigned index from wrapping inside the loop.
    for (std::size_t k = block + 1; k-- > 0;) {
        std::string found;
        ForEachName(reader.block(k), [&](std::string_view name) {
            if (found.empty() && name.find('\0') != std::string_view::npos)
                found = name;
        });
        if (!found.empty())
            return found;
    }
    return {};
}

std::unique_ptr<NameReader> NamesListed::reader() const {
    return std::make_unique<Reader>(*this);
}

} // namespace zembrot
