#pragma once

#include "engine/ScriptTemplate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace zembrot {

// Where an expanding thread's bytes go, a chunk at a time.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// One thread's expansion: names expanded into a chunk of its own, which goes
// to the sink whenever it is full and when flushed.
class BlockExpander final {
public:
    BlockExpander(const ScriptTemplate& script, std::size_t chunkSize);
    BlockExpander(const BlockExpander&) = delete;
    BlockExpander& operator=(const BlockExpander&) = delete;

    // Expands the names, in order, after what the chunk holds.
    void expand(std::span<const std::string_view> names, ChunkSink& sink);
    // Hands what the chunk holds to the sink.
    void flush(ChunkSink& sink);

private:
    // An expansion larger than the chunk, piece by piece.
    void addPieces(const TemplateVariant& variant, const FileFields& fields, ChunkSink& sink);

    const ScriptTemplate& m_script;
    std::unique_ptr<char[]> m_chunk;
    std::size_t m_capacity;
    std::size_t m_used = 0;
};

// The bytes the names add to the batch, without expanding them.
std::uint64_t ExpandedBytes(const ScriptTemplate& script, std::span<const std::string_view> names);

} // namespace zembrot
