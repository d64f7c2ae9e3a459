#include "engine/WriteTurns.h"

#include <chrono>

namespace zembrot {

namespace {

// A turn mostly comes within microseconds: so long, a waiting thread keeps
// its CPU rather than sleeping and being woken.
constexpr auto kSpin = std::chrono::microseconds(20);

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
        while (flag.load(std::memory_order_acquire) == 0)
            flag.wait(0, std::memory_order_acquire);
    }
    return !stopped();
}

void WriteTurns::pass(std::size_t block) {
    m_mayWrite[block + 1].store(1, std::memory_order_release);
    m_mayWrite[block + 1].notify_one();
}

void WriteTurns::stop() {
    m_stopped.store(true, std::memory_order_release);
    for (std::size_t block = 0; block <= m_blocks; ++block) {
        m_mayWrite[block].store(1, std::memory_order_release);
        m_mayWrite[block].notify_all();
    }
}

} // namespace zembrot
