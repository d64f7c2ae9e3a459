#include "engine/BatchWriter.h"

#include "core/Error.h"
#include "core/Parallel.h"
#include "engine/BatchChunks.h"
#include "engine/BlockExpander.h"
#include "platform/FileReplacement.h"
#include "platform/IoErrorText.h"

#include <algorithm>
#include <atomic>

namespace zembrot {

namespace {

// One chunk filling, the others written or waiting for the writer.
constexpr std::size_t kChunksPerThread = 3;
constexpr std::size_t kSampledNames = 64;

// A new batch's blocks are reserved this far ahead of the writes: on a file
// system with delayed allocation (ext4) that halves the time of the writes,
// and a rename over the old batch no longer flushes the new one first.
constexpr std::size_t kReserveAhead = std::size_t{8} << 20;

// Names per block, so that a block's bytes about fill a chunk, judged by the
// first names.
std::size_t NamesPerBlock(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                          std::size_t chunkSize) {
    const std::size_t sampled = std::min(count, kSampledNames);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < sampled; ++i)
        bytes += script.expandedSize(script.fieldsOf(nameAt(i)));
    const std::size_t perName = bytes / std::max<std::size_t>(sampled, 1) + 1;
    return std::max<std::size_t>(1, chunkSize / 4 * 3 / perName);
}

// Stops every thread of a run when it goes out of scope, however it does.
class StopOnExit final {
public:
    explicit StopOnExit(OrderedChunks& chunks)
        : m_chunks(chunks) {}
    ~StopOnExit() { m_chunks.stop(); }
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;

private:
    OrderedChunks& m_chunks;
};

void ExpandOnOneThread(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                       FileReplacement& file, const std::string& path,
                       const BatchWriteOptions& options) {
    DirectChunkWriter sink(file, path);
    BatchChunk chunk = MakeChunk(options.chunkSize);
    BlockExpander expander(script, nameAt, sink, chunk);
    expander.expandBlock(0, 0, count);
}

void ExpandOnThreads(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
                     FileReplacement& file, const std::string& path,
                     const BatchWriteOptions& options, std::size_t threads,
                     std::size_t namesPerBlock) {
    const std::size_t blocks = (count + namesPerBlock - 1) / namesPerBlock;
    OrderedChunks chunks(threads, kChunksPerThread, options.chunkSize);
    std::atomic<std::size_t> nextBlock{0};
    int error = 0;
    // The first part, on this thread, writes; each other part expands blocks
    // as they come. The writer ends the run when it is done or a write fails,
    // an expanding thread when it fails: every thread waiting then returns,
    // and a failure of an expanding thread is what the run throws.
    InParallel(threads + 1, [&](std::size_t part) {
        if (part == 0) {
            const StopOnExit stop(chunks);
            error = chunks.writeInOrder(blocks, file);
            return;
        }
        try {
            BlockExpander expander(script, nameAt, chunks, chunks.first(part - 1));
            for (std::size_t block; (block = nextBlock.fetch_add(1)) < blocks;) {
                const std::size_t begin = block * namesPerBlock;
                expander.expandBlock(block, begin, std::min(count, begin + namesPerBlock));
            }
        } catch (const OrderedChunks::Stopped&) {
        } catch (...) {
            chunks.stop();
            throw;
        }
    });
    if (error != 0)
        throw Error(IoErrorText(error, path));
}

void Expand(const ScriptTemplate& script, std::size_t count, const NameAt& nameAt,
            FileReplacement& file, const std::string& path, const BatchWriteOptions& options) {
    std::size_t threads = options.threads;
    if (threads == 0)
        threads = WorkerThreads();
    const std::size_t namesPerBlock = NamesPerBlock(script, count, nameAt, options.chunkSize);
    threads = std::min(threads, (count + namesPerBlock - 1) / namesPerBlock);
    if (threads <= 1)
        ExpandOnOneThread(script, count, nameAt, file, path, options);
    else
        ExpandOnThreads(script, count, nameAt, file, path, options, threads, namesPerBlock);
}

} // namespace

void WriteBatchFile(const std::string& path, std::string_view script, std::size_t count,
                    const NameAt& nameAt, PathStyle style, const BatchWriteOptions& options) {
    const ScriptTemplate compiled(script, style);
    FileReplacement file;
    // A batch is made to be run at once: it is not flushed to disk first, which
    // for a large one would take longer than making it.
    const FileReplacement::Options fileOptions{.newFileMode = 0777,
                                               .syncToDisk = false,
                                               .deviceInPlace = true,
                                               .reserveAhead = kReserveAhead,
                                               .calls = options.calls};
    if (const int error = file.open(path, fileOptions))
        throw Error(IoErrorText(error, path));
    // In place, a full disk must show before a byte of the old batch changes:
    // only this way pays for the batch's exact size.
    if (file.way() == FileReplacement::Way::InPlace) {
        std::uint64_t size = 0;
        for (std::size_t i = 0; i < count; ++i)
            size += compiled.expandedSize(compiled.fieldsOf(nameAt(i)));
        if (const int error = file.reserve(size))
            throw Error(IoErrorText(error, path));
    }
    // The file is closed, or removed after a failure, only when every thread
    // writing to it has ended: Expand() returns or throws after that.
    Expand(compiled, count, nameAt, file, path, options);
    if (const int error = file.commit())
        throw Error(IoErrorText(error, path));
}

} // namespace zembrot
