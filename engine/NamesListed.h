// SPDX-License-Identifier: MIT
#pragma once

#include "engine/NameSource.h"
#include "platform/FileContents.h"

#include <cstdint>
#include <string>

namespace zembrot {

// The names listed in a file (--names-from), each ended by a separator ("\n",
// or "\0"; the last needs none). The first look counts the names of every
// block of the list's bytes on several threads; a run's threads then read the
// names they expand from the list itself, finding them from the counted block
// they lie in. So the list is never held whole (unless it came through a
// pipe) and never indexed. Empty names are skipped, relative ones made
// absolute against the current folder.
class NamesListed final : public NameSource {
public:
    // listName names the list in error texts; an empty currentFolder means
    // that it is unknown, and a relative name is refused. The list's bytes are
    // counted in blocks of blockBytes.
    NamesListed(const FileContents& contents, std::string listName, char separator,
                std::string currentFolder, std::size_t blockBytes = kBlockBytes);

    std::size_t count(std::size_t threads) override;
    std::vector<std::string> first(std::size_t count) const override;
    std::unique_ptr<NameReader> reader() const override;

    static constexpr std::size_t kBlockBytes = 64 * 1024;

private:
    class Reader;

    // The first name holding a NUL byte in the block.
    std::string NameWithNul(std::size_t block) const;

    const FileContents& m_contents;
    std::string m_listName;
    char m_separator;
    std::string m_currentFolder;
    std::size_t m_blockBytes;
    std::vector<std::size_t>
        m_firstOfBlock; // the index of the first name starting in each block; one more at the end
};

} // namespace zembrot
