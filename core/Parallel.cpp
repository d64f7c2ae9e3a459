/*
 * Turns an amount of work into a thread count.
 */
#include "core/Parallel.h"

#include <algorithm>

namespace zembrot {

namespace {
constexpr std::size_t kMaxThreads = 8;
}

std::size_t WorkerThreads(std::size_t units, std::size_t perThread) {
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
    const std::size_t cores =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    return std::clamp<std::size_t>(units / std::max<std::size_t>(perThread, 1), 1, cores);
}

} // namespace zembrot
