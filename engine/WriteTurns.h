// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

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
    // One flag per block, which its thread spins on for a moment before it
    // sleeps on it, so that passing the turn wakes only the thread waiting
    // for it. Where std::atomic's wait loses wake-ups (mingw-w64), the thread
    // sleeps on the condition of its block's slot instead: the blocks being
    // waited for at once are consecutive and fewer than the slots.
    std::unique_ptr<std::atomic<unsigned char>[]> m_mayWrite;
    std::atomic<bool> m_stopped{false};
    std::mutex m_lock;
    std::array<std::condition_variable, 16> m_passed;
};

} // namespace zembrot
