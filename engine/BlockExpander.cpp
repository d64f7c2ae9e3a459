#include "engine/BlockExpander.h"

#include <algorithm>
#include <cstring>

namespace zembrot {

void BlockExpander::expandBlock(std::size_t block, std::size_t begin, std::size_t end) {
    m_block = block;
    m_index = 0;
    for (std::size_t i = begin; i < end; ++i)
        add(m_nameAt(i));
    handOver(true);
}

void BlockExpander::add(std::string_view fullName) {
    const FileFields fields = m_script.fieldsOf(fullName);
    const TemplateVariant& variant = m_script.variantFor(fields);
    const std::size_t size = variant.size(fields);
    if (size > m_chunk->capacity - m_chunk->used) {
        if (size > m_chunk->capacity) {
            addPieces(variant, fields);
            return;
        }
        handOver(false);
    }
    variant.write(fields, m_chunk->data.get() + m_chunk->used);
    m_chunk->used += size;
}

void BlockExpander::addPieces(const TemplateVariant& variant, const FileFields& fields) {
    variant.forEachPiece(fields, [this](const ExpansionPiece& piece) {
        std::string_view bytes = piece.bytes;
        while (!bytes.empty()) {
            if (m_chunk->used == m_chunk->capacity)
                handOver(false);
            const std::size_t room = std::min(m_chunk->capacity - m_chunk->used, bytes.size());
            std::memcpy(m_chunk->data.get() + m_chunk->used, bytes.data(), room);
            m_chunk->used += room;
            bytes.remove_prefix(room);
        }
    });
}

void BlockExpander::handOver(bool endsBlock) {
    m_chunk->block = m_block;
    m_chunk->index = m_index++;
    m_chunk->endsBlock = endsBlock;
    m_chunk = &m_sink.handOver(*m_chunk);
}

} // namespace zembrot
