/*
 * Passes filled chunks from several expanding threads to one writing thread, which puts them in
 * the file by block and index, whatever order they arrive in. A chunk circulates: its owner takes
 * it from its free list, fills it and queues it with handOver(), and writeInOrder() writes it and
 * returns it to that list. One mutex guards the lists, the queue and the flags, but is released
 * while memory is allocated or the file is written. stop() is what releases threads still waiting.
 * DirectChunkWriter does the same job on a single thread, without a queue.
 */
#include "engine/BatchChunks.h"

#include "core/Error.h"
#include "platform/IoErrorText.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace zembrot {

BatchChunk MakeChunk(std::size_t chunkSize, std::size_t owner) {
    BatchChunk chunk;
    // The bytes are left uninitialized; only the first used bytes of a chunk mean anything.
    chunk.data = std::make_unique_for_overwrite<char[]>(chunkSize);
    chunk.capacity = chunkSize;
    chunk.owner = owner;
    return chunk;
}

OrderedChunks::OrderedChunks(std::size_t owners, std::size_t chunksPerOwner, std::size_t chunkSize)
    : m_chunkSize(chunkSize)
    , m_chunks(owners * chunksPerOwner)
    , m_owners(std::make_unique<Owner[]>(owners))
    , m_ownerCount(owners) {
    // The memory is taken when a chunk is first used.
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        // Consecutive chunks share an owner: with two per owner, chunks 0 and 1 belong to owner 0,
        // chunks 2 and 3 to owner 1.
        m_chunks[i].owner = i / chunksPerOwner;
        m_owners[m_chunks[i].owner].free.push_back(&m_chunks[i]);
    }
    m_queued.reserve(m_chunks.size());
}

// Must be entered with the lock held. It is released on a normal return, but still held when
// Stopped is thrown, and then freed by the caller's unique_lock.
BatchChunk& OrderedChunks::takeFree(std::size_t owner, std::unique_lock<std::mutex>& lock) {
    Owner& own = m_owners[owner];
    own.waiting = true;
    own.freed.wait(lock, [&] { return m_stopped || !own.free.empty(); });
    own.waiting = false;
    if (m_stopped)
        throw Stopped();
    // The chunk returned last is taken first, so an owner that rarely waits may never allocate its
    // others.
    BatchChunk* const chunk = own.free.back();
    own.free.pop_back();
    lock.unlock();
    // Needs no lock, since the chunk is now in no list. A reused chunk keeps its old block, index
    // and endsBlock, so the filling thread has to set them again.
    if (!chunk->data)
        *chunk = MakeChunk(m_chunkSize, owner);
    chunk->used = 0;
    return *chunk;
}

BatchChunk& OrderedChunks::first(std::size_t owner) {
    std::unique_lock lock(m_mutex);
    return takeFree(owner, lock);
}

BatchChunk& OrderedChunks::handOver(BatchChunk& chunk) {
    std::unique_lock lock(m_mutex);
    if (m_stopped)
        throw Stopped();
    m_queued.push_back(&chunk);
    if (m_writerWaiting && chunk.block == m_wantedBlock && chunk.index == m_wantedIndex) {
        // Cleared here so that chunks queued before the writer wakes do not notify it again.
        m_writerWaiting = false;
        lock.unlock();
        m_wantedQueued.notify_one();
        lock.lock();
    }
    return takeFree(chunk.owner, lock);
}

int OrderedChunks::writeInOrder(std::size_t blocks, FileReplacement& file) {
    std::size_t block = 0;
    std::size_t index = 0;
    std::unique_lock lock(m_mutex);
    while (block < blocks) {
        const auto wanted = [&] {
            return std::find_if(m_queued.begin(), m_queued.end(), [&](const BatchChunk* chunk) {
                return chunk->block == block && chunk->index == index;
            });
        };
        auto found = wanted();
        if (found == m_queued.end()) {
            m_wantedBlock = block;
            m_wantedIndex = index;
            m_writerWaiting = true;
            m_wantedQueued.wait(lock, [&] {
                found = wanted();
                return m_stopped || found != m_queued.end();
            });
            m_writerWaiting = false;
            // A stop does not discard the wanted chunk if it is already queued; the loop ends at
            // the first one missing.
            if (found == m_queued.end())
                return ECANCELED;
        }
        BatchChunk* const chunk = *found;
        m_queued.erase(found);
        // Read before the chunk goes back: its owner may fill it again at once.
        const bool endsBlock = chunk->endsBlock;
        lock.unlock();
        // Other threads can queue and take chunks during the write, as this one is in neither the
        // queue nor a free list.
        const int error = file.write({chunk->data.get(), chunk->used});
        lock.lock();
        Owner& owner = m_owners[chunk->owner];
        owner.free.push_back(chunk);
        if (owner.waiting) {
            lock.unlock();
            owner.freed.notify_one();
            lock.lock();
        }
        if (error != 0)
            return error;
        // Each block needs a chunk with endsBlock set, even if it is empty, or the writer would
        // wait for an index that never comes. If chunk 1 ends block 0, the order is (0,0), (0,1),
        // (1,0).
        if (endsBlock) {
            ++block;
            index = 0;
        } else {
            ++index;
        }
    }
    return 0;
}

void OrderedChunks::stop() {
    {
        // Setting the flag under the mutex keeps a thread that has just tested it from going to
        // sleep and missing the notification.
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wantedQueued.notify_all();
    for (std::size_t owner = 0; owner < m_ownerCount; ++owner)
        m_owners[owner].freed.notify_all();
}

// Block and index are ignored, so chunks must be handed over in file order.
BatchChunk& DirectChunkWriter::handOver(BatchChunk& chunk) {
    if (const int error = m_file.write({chunk.data.get(), chunk.used}))
        throw Error(IoErrorText(error, m_path));
    chunk.used = 0;
    return chunk;
}

} // namespace zembrot
