#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace zembrot {

// The order in which the threads of a run write their blocks: block k's
// thread writes once block k - 1's has passed the turn on. A thread writes its
// own bytes while they are still in its cache, and no thread only writes.
class WriteTurns final {
public:
    explicit WriteTurns(std::size_t blocks);
    WriteTurns(const WriteTurns&) = delete;
    WriteTurns& operator=(const WriteTurns&) = delete;

    // Waits until block may write, or the run has stopped; false then.
    bool waitFor(std::size_t block);
    // Block has written all it has: the next may.
    void pass(std::size_t block);
    // Ends the run: every wait returns false, now and later.
    void stop();
    bool stopped() const { return m_stopped.load(std::memory_order_acquire); }

private:
    std::size_t m_blocks;
    // One flag per block, so that passing the turn wakes only the thread
    // waiting for it.
    std::unique_ptr<std::atomic<unsigned char>[]> m_mayWrite;
    std::atomic<bool> m_stopped{false};
};

} // namespace zembrot
