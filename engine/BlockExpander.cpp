#include "engine/BlockExpander.h"

#include <algorithm>
#include <cstring>

namespace zembrot {

BlockExpander::BlockExpander(const ScriptTemplate& script, std::size_t chunkSize)
    : m_script(script)
    , m_chunk(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(chunkSize, 1)))
    , m_capacity(std::max<std::size_t>(chunkSize, 1)) {}

void BlockExpander::expand(std::span<const std::string_view> names, ChunkSink& sink) {
    for (const std::string_view name : names) {
        const FileFields fields = m_script.fieldsOf(name);
        const TemplateVariant& variant = m_script.variantFor(fields);
        const std::size_t size = variant.size(fields);
        if (size > m_capacity - m_used) {
            flush(sink);
            if (size > m_capacity) {
                addPieces(variant, fields, sink);
                continue;
            }
        }
        variant.write(fields, m_chunk.get() + m_used);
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
            if (m_used == m_capacity)
                flush(sink);
            const std::size_t room = std::min(m_capacity - m_used, bytes.size());
            std::memcpy(m_chunk.get() + m_used, bytes.data(), room);
            m_used += room;
            bytes.remove_prefix(room);
        }
    });
}

std::uint64_t ExpandedBytes(const ScriptTemplate& script, std::span<const std::string_view> names) {
    std::uint64_t bytes = 0;
    for (const std::string_view name : names)
        bytes += script.expandedSize(script.fieldsOf(name));
    return bytes;
}

} // namespace zembrot
