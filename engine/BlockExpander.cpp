// SPDX-License-Identifier: MIT
#include "engine/BlockExpander.h"

#include <algorithm>
#include <cstring>

namespace zembrot {

// Gathers the expansions of consecutive names in one buffer, so that the sink gets few large
// writes instead of one per name. expand() leaves its last bytes in the buffer, so a caller must
// end with flush() before it passes its turn on. ExpandedBytes() numbers the names the same way
// but only adds up sizes, for reserving space beforehand.
BlockExpander::BlockExpander(const ScriptTemplate& script, std::size_t chunkSize,
                             std::size_t fileCount)
    : m_script(script)
    , m_numbering(fileCount)
    , m_chunk(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(chunkSize, 1)))
    , m_capacity(std::max<std::size_t>(chunkSize, 1)) {}

void BlockExpander::expand(std::size_t first, std::span<const std::string_view> names,
                           ChunkSink& sink, RunCheck::Part* check) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const FileFields fields = m_script.fieldsOf(names[i], first + i, m_numbering);
        const TemplateVariant& variant = m_script.variantFor(fields);
        // One look at the name serves the writing and the check.
        const TemplateVariant::Look look =
            variant.looksToWrite() || check ? variant.look(fields) : TemplateVariant::Look{};
        const std::size_t size = variant.size(fields, look);
        if (check)
            check->add(first + i, fields, variant, look, size);
        // m_used never exceeds m_capacity, so the subtraction cannot wrap. With a capacity of 100
        // and 70 used, a size of 40 flushes and then starts at 0; a size of 130 flushes and goes
        // in by pieces.
        if (size > m_capacity - m_used) {
            flush(sink);
            if (size > m_capacity) {
                addPieces(variant, fields, sink);
                continue;
            }
        }
        // write() is told no limit: the size test above is what keeps it inside the chunk.
        variant.write(fields, m_chunk.get() + m_used, look);
        m_used += size;
    }
}

void BlockExpander::flush(ChunkSink& sink) {
    if (m_used > 0)
        sink.write({m_chunk.get(), m_used});
    m_used = 0;
}

void BlockExpander::addPieces(const TemplateVariant& variant, const FileFields& fields,
                              ChunkSink& sink) {
    variant.forEachPiece(fields, [&](const ExpansionPiece& piece) {
        std::string_view bytes = piece.bytes;
        while (!bytes.empty()) {
            // Flushing a full chunk here leaves room for at least one byte, so the loop always
            // advances; a chunk filled by the last piece waits for the next flush.
            if (m_used == m_capacity)
                flush(sink);
            const std::size_t room = std::min(m_capacity - m_used, bytes.size());
            std::memcpy(m_chunk.get() + m_used, bytes.data(), room);
            m_used += room;
            bytes.remove_prefix(room);
        }
    });
}

std::uint64_t ExpandedBytes(const ScriptTemplate& script, std::size_t first,
                            std::span<const std::string_view> names, std::size_t fileCount) {
    FileNumbering numbering(fileCount);
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        bytes += script.expandedSize(script.fieldsOf(names[i], first + i, numbering));
    return bytes;
}

} // namespace zembrot
