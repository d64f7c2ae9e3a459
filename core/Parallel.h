#pragma once

#include <cstddef>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

namespace zembrot {

// How many threads share `units` of work when each should have at least
// `perThread` of them: at least one, and at most the machine's cores and 8
// (more would only contend for the memory bus).
std::size_t WorkerThreads(std::size_t units = std::numeric_limits<std::size_t>::max(),
                          std::size_t perThread = 1);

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
        std::vector<std::jthread> threads;
        threads.reserve(parts > 0 ? parts - 1 : 0);
        for (std::size_t part = 1; part < parts; ++part)
            threads.emplace_back(guarded, part);
        if (parts > 0)
            guarded(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace zembrot
