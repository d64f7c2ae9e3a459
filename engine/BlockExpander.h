// SPDX-License-Identifier: MIT
#pragma once

#include "engine/RunCheck.h"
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
    // The run writes fileCount names in all, numbered from 1.
    BlockExpander(const ScriptTemplate& script, std::size_t chunkSize, std::size_t fileCount);
    BlockExpander(const BlockExpander&) = delete;
    BlockExpander& operator=(const BlockExpander&) = delete;

    // Expands the names, in order, after what the chunk holds; the first of
    // them is the run's name number first (from 0). A check's part, when
    // given, looks at each name on the way.
    void expand(std::size_t first, std::span<const std::string_view> names, ChunkSink& sink,
                RunCheck::Part* check = nullptr);
    // Hands what the chunk holds to the sink.
    void flush(ChunkSink& sink);

private:
    // An expansion larger than the chunk, piece by piece.
    void addPieces(const TemplateVariant& variant, const FileFields& fields, ChunkSink& sink);

    const ScriptTemplate& m_script;
    FileNumbering m_numbering;
    std::unique_ptr<char[]> m_chunk;
    std::size_t m_capacity;
    std::size_t m_used = 0;
};

// The bytes the names add to the batch, without expanding them: names first,
// first + 1 ... of a run of fileCount names.
std::uint64_t ExpandedBytes(const ScriptTemplate& script, std::size_t first,
                            std::span<const std::string_view> names, std::size_t fileCount);

} // namespace zembrot
