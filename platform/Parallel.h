// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace zembrot {

// The CPUs this process may run on (its affinity, which taskset and cgroups
// set), at least 1.
std::size_t UsableCpus();

// How many threads share `units` of work when each should have at least
// `perThread` of them: at least one, and at most one per usable CPU and 8
// (more would only contend for the memory bus).
std::size_t WorkerThreads(std::size_t units = std::numeric_limits<std::size_t>::max(),
                          std::size_t perThread = 1);

// A thread that runs one task, joined when this goes. It starts on another
// CPU than the one it was started from, where the process may use another,
// and may then move anywhere: a new thread otherwise starts beside its maker,
// and two threads that hand each other work often stay there, one waiting
// for the other. The task must not throw.
class WorkerThread final {
public:
    explicit WorkerThread(std::function<void()> task);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

private:
    struct Started;
    Started* m_started;
};

// Runs work(part) for every part from 0 to parts - 1: part 0 on this thread,
// each other on a thread of its own. Returns when all have ended, and then
// rethrows the first part's exception, if one threw: none is lost on a thread.
template <class Work> void InParallel(std::size_t parts, const Work& work) {
    std::vector<std::exception_ptr> failures(parts);
    const auto guarded = [&work, &failures](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        std::vector<std::unique_ptr<WorkerThread>> threads;
        threads.reserve(parts > 0 ? parts - 1 : 0);
        for (std::size_t part = 1; part < parts; ++part)
            threads.push_back(std::make_unique<WorkerThread>([&guarded, part] { guarded(part); }));
        if (parts > 0)
            guarded(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace zembrot
