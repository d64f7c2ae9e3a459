// SPDX-License-Identifier: MIT
#include "platform/Parallel.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>
#include <utility>

namespace zembrot {

namespace {

constexpr std::size_t kMaxThreads = 8;

} // namespace

std::size_t UsableCpus() {
    // The affinity of the process within its processor group (64 CPUs at most).
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process)));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

std::size_t WorkerThreads(std::size_t units, std::size_t perThread) {
    const std::size_t cpus = std::min(UsableCpus(), kMaxThreads);
    return std::clamp<std::size_t>(units / std::max<std::size_t>(perThread, 1), 1, cpus);
}

// Windows' scheduler spreads new threads over the idle CPUs by itself: the
// thread is an ordinary one.
struct WorkerThread::Started {
    std::thread thread;
};

WorkerThread::WorkerThread(std::function<void()> task)
    : m_started(new Started{std::thread(std::move(task))}) {}

WorkerThread::~WorkerThread() {
    m_started->thread.join();
    delete m_started;
}

} // namespace zembrot
