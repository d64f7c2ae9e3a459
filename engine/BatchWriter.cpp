// SPDX-License-Identifier: MIT
#include "engine/BatchWriter.h"

#include "core/Error.h"
#include "engine/BlockExpander.h"
#include "engine/RunCheck.h"
#include "engine/ScriptTemplate.h"
#include "engine/WriteTurns.h"
#include "platform/IoErrorText.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace zembrot {

namespace {

constexpr std::size_t kSampledNames = 64;

// A new batch's blocks are reserved this far ahead of the writes: on a file
// system with delayed allocation (ext4) that halves the time of the writes,
// and spares a rename over the old batch the flush of the new one.
constexpr std::size_t kReserveAhead = std::size_t{8} << 20;

// Names per block, so that a block's bytes about fill three quarters of a
// chunk, judged by the first names.
std::size_t NamesPerBlock(const ScriptTemplate& script, const std::vector<std::string>& first,
                          std::size_t count, std::size_t chunkSize) {
    FileNumbering numbering(count);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        bytes += script.expandedSize(script.fieldsOf(first[i], i, numbering));
    const std::size_t perName = bytes / std::max<std::size_t>(first.size(), 1) + 1;
    return std::max<std::size_t>(1, chunkSize / 4 * 3 / perName);
}

// Block k's writes, made when its turn has come. After a failure (a write
// that failed, or another thread's) the bytes go nowhere.
class TurnWriter final : public ChunkSink {
public:
    TurnWriter(WriteTurns& turns, std::size_t block, FileReplacement& file, std::atomic<int>& error)
        : m_turns(turns)
        , m_block(block)
        , m_file(file)
        , m_error(error) {}

    void write(std::string_view bytes) override {
        if (!takeTurn())
            return;
        if (const int error = m_file.write(bytes)) {
            int none = 0;
            m_error.compare_exchange_strong(none, error);
            m_turns.stop();
        }
    }
    // Passes the turn on, once the block has had it.
    void done() {
        if (takeTurn())
            m_turns.pass(m_block);
    }

private:
    bool takeTurn() {
        if (!m_mine)
            m_mine = m_turns.waitFor(m_block);
        return m_mine && !m_turns.stopped();
    }

    WriteTurns& m_turns;
    std::size_t m_block;
    FileReplacement& m_file;
    std::atomic<int>& m_error;
    bool m_mine = false;
};

} // namespace

void WriteBatchFile(const std::string& path, std::string_view script, std::size_t count,
                    const NameSource& names, PathStyle style, const ExpansionOptions& expansion,
                    const BatchWriteOptions& options) {
    const ScriptTemplate compiled(script, style, expansion);
    const std::size_t perBlock =
        NamesPerBlock(compiled, names.first(kSampledNames), count, options.chunkSize);
    const std::size_t blocks = (count + perBlock - 1) / perBlock;
    const std::size_t threads =
        std::clamp<std::size_t>(options.threads > 0 ? options.threads : WorkerThreads(), 1,
                                std::max<std::size_t>(blocks, 1));
    const auto namesOf = [&](std::size_t block) {
        return std::pair{block * perBlock,
                         std::min(count, (block + 1) * perBlock) - block * perBlock};
    };

    FileReplacement file;
    // A batch is made to be run at once: it is not flushed to disk first, which
    // for a large one would take longer than making it.
    const FileReplacement::Options fileOptions{.newFileMode = 0777,
                                               .syncToDisk = false,
                                               .deviceInPlace = true,
                                               .reserveAhead = kReserveAhead,
                                               .calls = options.calls};
    if (const int error = options.toStandardOutput ? file.openStandardOutput(fileOptions)
                                                   : file.open(path, fileOptions))
        throw Error(IoErrorText(error, path), path);

    // In place, a full disk must show before a byte of the old batch changes:
    // only this way pays for the exact size.
    if (file.way() == FileReplacement::Way::InPlace) {
        std::atomic<std::size_t> next{0};
        std::atomic<std::uint64_t> total{0};
        InParallel(threads, [&](std::size_t) {
            const std::unique_ptr<NameReader> reader = names.reader();
            for (std::size_t block; (block = next.fetch_add(1)) < blocks;) {
                const auto [first, n] = namesOf(block);
                total += ExpandedBytes(compiled, first, reader->names(first, n), count);
            }
        });
        if (const int error = file.reserve(total))
            throw Error(IoErrorText(error, path), path);
    }

    WriteTurns turns(blocks);
    std::atomic<std::size_t> next{0};
    std::atomic<int> error{0};
    if (options.check)
        options.check->begin(blocks);
    InParallel(threads, [&](std::size_t) {
        const std::unique_ptr<NameReader> reader = names.reader();
        BlockExpander expander(compiled, options.chunkSize, count);
        RunCheck::Part* check = options.check ? &options.check->part() : nullptr;
        for (std::size_t block; !turns.stopped() && (block = next.fetch_add(1)) < blocks;) {
            TurnWriter writer(turns, block, file, error);
            try {
                const auto [first, n] = namesOf(block);
                if (check)
                    check->startBlock(block);
                expander.expand(first, reader->names(first, n), writer, check);
                expander.flush(writer);
            } catch (...) {
                turns.stop();
                throw;
            }
            writer.done();
        }
    });
    if (error != 0)
        throw Error(IoErrorText(error, path), path);
    if (const int commitError = file.commit())
        throw Error(IoErrorText(commitError, path), path);
}

} // namespace zembrot
