// SPDX-License-Identifier: MIT
#include "engine/WriteTurns.h"

#include <chrono>

namespace zembrot {

namespace {

// A turn mostly comes within microseconds: so long, a waiting thread keeps
// its CPU rather than sleeping and being woken.
constexpr auto kSpin = std::chrono::microseconds(20);

// std::atomic's own wait loses wake-ups in the C++ library of mingw-w64,
// which has no futex beneath it: there a thread sleeps on the condition
// variable of its block's slot instead.
#if defined(_WIN32)
constexpr bool kAtomicWaitWakes = false;
#else
constexpr bool kAtomicWaitWakes = true;
#endif

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

WriteTurns::WriteTurns(std::size_t blocks)
    : m_blocks(blocks)
    , m_mayWrite(std::make_unique<std::atomic<unsigned char>[]>(blocks + 1)) {
    if (blocks > 0)
        m_mayWrite[0].store(1, std::memory_order_relaxed);
}

bool WriteTurns::waitFor(std::size_t block) {
    std::atomic<unsigned char>& flag = m_mayWrite[block];
    if (flag.load(std::memory_order_acquire) == 0) {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (unsigned round = 1; flag.load(std::memory_order_acquire) == 0; ++round) {
            Pause();
            if (round % 64 == 0 && std::chrono::steady_clock::now() > until)
                break;
        }
        if constexpr (kAtomicWaitWakes) {
            while (flag.load(std::memory_order_acquire) == 0)
                flag.wait(0, std::memory_order_acquire);
        } else {
            std::unique_lock lock(m_lock);
            m_passed[block % m_passed.size()].wait(
                lock, [&flag] { return flag.load(std::memory_order_acquire) != 0; });
        }
    }
    return !stopped();
}

void WriteTurns::pass(std::size_t block) {
    std::atomic<unsigned char>& next = m_mayWrite[block + 1];
    if constexpr (kAtomicWaitWakes) {
        next.store(1, std::memory_order_release);
        next.notify_one();
    } else {
        {
            const std::lock_guard lock(m_lock);
            next.store(1, std::memory_order_release);
        }
        m_passed[(block + 1) % m_passed.size()].notify_all();
    }
}

void WriteTurns::stop() {
    if constexpr (kAtomicWaitWakes) {
        m_stopped.store(true, std::memory_order_release);
        for (std::size_t block = 0; block <= m_blocks; ++block) {
            m_mayWrite[block].store(1, std::memory_order_release);
            m_mayWrite[block].notify_all();
        }
        return;
    }
    {
        const std::lock_guard lock(m_lock);
        m_stopped.store(true, std::memory_order_release);
        for (std::size_t block = 0; block <= m_blocks; ++block)
            m_mayWrite[block].store(1, std::memory_order_release);
    }
    for (std::condition_variable& passed : m_passed)
        passed.notify_all();
}

} // namespace zembrot
