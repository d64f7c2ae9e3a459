#pragma once

#include "engine/BatchChunks.h"
#include "engine/NameAt.h"
#include "engine/ScriptTemplate.h"

#include <cstddef>
#include <string_view>

namespace zembrot {

// One thread's share of a run: expands blocks of names into chunks, which it
// hands over when full and at the end of each block.
class BlockExpander final {
public:
    BlockExpander(const ScriptTemplate& script, const NameAt& nameAt, ChunkSink& sink,
                  BatchChunk& first)
        : m_script(script)
        , m_nameAt(nameAt)
        , m_sink(sink)
        , m_chunk(&first) {}
    BlockExpander(const BlockExpander&) = delete;
    BlockExpander& operator=(const BlockExpander&) = delete;

    // Expands names begin .. end - 1 as block number `block`.
    void expandBlock(std::size_t block, std::size_t begin, std::size_t end);

private:
    void add(std::string_view fullName);
    // For an expansion larger than a chunk.
    void addPieces(const TemplateVariant& variant, const FileFields& fields);
    void handOver(bool endsBlock);

    const ScriptTemplate& m_script;
    const NameAt& m_nameAt;
    ChunkSink& m_sink;
    BatchChunk* m_chunk;
    std::size_t m_block = 0;
    std::size_t m_index = 0; // of the chunk within the block
};

} // namespace zembrot
