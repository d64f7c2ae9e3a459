#pragma once

#include "platform/FileReplacement.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zembrot {

// A piece of the batch's bytes as one thread made them, on its way to the
// writer, with its place in the batch: the block of names it belongs to and
// its number within that block.
struct BatchChunk {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::size_t block = 0;
    std::size_t index = 0;
    bool endsBlock = false; // the block's last chunk
    std::size_t owner = 0;  // the thread that fills it
};

// Where a thread hands the chunks it filled.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    // Takes the chunk and returns an empty one to go on with (maybe the same).
    virtual BatchChunk& handOver(BatchChunk& chunk) = 0;
};

// The hand-over between the threads that expand blocks of names and the one
// thread that writes: each expanding thread owns a few chunks and waits only
// for one of its own to come back, and the writer writes the chunks in the
// order of their blocks. So the memory a run takes does not grow with the
// number of names, and the thread the writer waits for can always go on.
class OrderedChunks final : public ChunkSink {
public:
    // What handOver() throws in an expanding thread once the run stops.
    struct Stopped {};

    OrderedChunks(std::size_t owners, std::size_t chunksPerOwner, std::size_t chunkSize);
    OrderedChunks(const OrderedChunks&) = delete;
    OrderedChunks& operator=(const OrderedChunks&) = delete;

    // The first chunk of an expanding thread.
    BatchChunk& first(std::size_t owner);
    // Queues the chunk for the writer and waits for an empty one of the same owner.
    BatchChunk& handOver(BatchChunk& chunk) override;

    // Writes the chunks of blocks 0 .. blocks - 1 in order. Returns 0, the
    // errno of a failed write, or ECANCELED when the run was stopped.
    int writeInOrder(std::size_t blocks, FileReplacement& file);
    // Ends the run: every waiting thread returns (handOver() by throwing Stopped).
    void stop();

private:
    // An expanding thread's own chunks that are empty, and its wake-up.
    struct Owner {
        std::vector<BatchChunk*> free;
        std::condition_variable freed;
        bool waiting = false;
    };

    // Waits for an empty chunk of the owner; unlocks.
    BatchChunk& takeFree(std::size_t owner, std::unique_lock<std::mutex>& lock);

    std::size_t m_chunkSize;
    std::vector<BatchChunk> m_chunks; // never resized: threads hold pointers
    std::unique_ptr<Owner[]> m_owners;
    std::size_t m_ownerCount;

    // Each thread is woken only when it has something to do: a thread when
    // one of its chunks comes back, the writer when the chunk it waits for
    // comes. A wake-up for every chunk would cost more than its write.
    std::mutex m_mutex;
    std::condition_variable m_wantedQueued;
    std::vector<BatchChunk*> m_queued;
    bool m_writerWaiting = false;
    std::size_t m_wantedBlock = 0;
    std::size_t m_wantedIndex = 0;
    bool m_stopped = false;
};

// A sink for a run on one thread: each chunk is written as soon as it is
// full, and reused. Throws Error with the input/output text for path.
class DirectChunkWriter final : public ChunkSink {
public:
    DirectChunkWriter(FileReplacement& file, const std::string& path)
        : m_file(file)
        , m_path(path) {}

    BatchChunk& handOver(BatchChunk& chunk) override;

private:
    FileReplacement& m_file;
    const std::string& m_path;
};

// A chunk with room for chunkSize bytes.
BatchChunk MakeChunk(std::size_t chunkSize, std::size_t owner = 0);

} // namespace zembrot
