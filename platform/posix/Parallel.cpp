// SPDX-License-Identifier: MIT
#include "platform/Parallel.h"

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>
#include <utility>

namespace zembrot {

namespace {

// Decides how many threads some work is worth, and runs a task on a thread of its own.
// WorkerThreads limits the count by UsableCpus and kMaxThreads; WorkerThread passes its task in a
// heap-allocated Started, which must outlive the thread and is freed only after the join.
constexpr std::size_t kMaxThreads = 8;

} // namespace

std::size_t UsableCpus() {
#ifdef __linux__
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) == 0)
        return static_cast<std::size_t>(std::max(CPU_COUNT(&usable), 1));
#endif
    // hardware_concurrency() may return 0 when it cannot tell.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

std::size_t WorkerThreads(std::size_t units, std::size_t perThread) {
    const std::size_t cpus = std::min(UsableCpus(), kMaxThreads);
    // With 4 units per thread and 8 CPUs, 3 units give 0, raised to 1; 10 give 2; 100 give 25, cut
    // to 8. A perThread of 0 counts as 1, as dividing by it would be undefined.
    return std::clamp<std::size_t>(units / std::max<std::size_t>(perThread, 1), 1, cpus);
}

struct WorkerThread::Started {
    std::function<void()> task;
    pthread_t thread{};
#ifdef __linux__
    cpu_set_t usable{};
#endif
};

WorkerThread::WorkerThread(std::function<void()> task)
    : m_started(new Started{std::move(task)}) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
#ifdef __linux__
    // Every usable CPU but this thread's own, to start on.
    cpu_set_t elsewhere;
    CPU_ZERO(&m_started->usable);
    const int here = ::sched_getcpu();
    if (::sched_getaffinity(0, sizeof m_started->usable, &m_started->usable) == 0 && here >= 0 &&
        CPU_COUNT(&m_started->usable) > 1) {
        elsewhere = m_started->usable;
        CPU_CLR(static_cast<std::size_t>(here), &elsewhere);
        if (CPU_COUNT(&elsewhere) > 0)
            pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere);
    }
#endif
    const int error = pthread_create(
        &m_started->thread, &attributes,
        [](void* argument) -> void* {
            auto* started = static_cast<Started*>(argument);
#ifdef __linux__
            // Gives back the creator's CPU, which the start attributes left out; an empty set
            // means the affinity could not be read.
            if (CPU_COUNT(&started->usable) > 0)
                ::sched_setaffinity(0, sizeof started->usable, &started->usable);
#endif
            started->task();
            return nullptr;
        },
        m_started);
    pthread_attr_destroy(&attributes);
    // A constructor that throws gets no destructor call, so Started is freed here.
    if (error != 0) {
        delete m_started;
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
}

WorkerThread::~WorkerThread() {
    pthread_join(m_started->thread, nullptr);
    delete m_started;
}

} // namespace zembrot
