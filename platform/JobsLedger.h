// SPDX-License-Identifier: MIT
#pragma once

#include "platform/BatchJobs.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zembrot {

// Keeps the last maxOutput bytes of a job's output once it holds more than
// maxOutput + slack, counting the bytes it drops: cut only now and then, a
// job printing without end costs no more than one that does not.
inline void KeepLastOutput(std::string& kept, std::uint64_t& dropped, std::size_t maxOutput,
                           std::size_t slack) {
    if (kept.size() <= maxOutput + slack)
        return;
    const std::size_t cut = kept.size() - maxOutput;
    kept.erase(0, cut);
    dropped += cut;
}

// What a run of jobs keeps alike on every system, for the system's own run
// (platform/posix, platform/win32), which starts and watches the jobs: where
// each file's block lies, which file's job starts next, the jobs that ended
// since the last poll, the counts and the run's time.
class JobsLedger final {
public:
    using Clock = std::chrono::steady_clock;

    explicit JobsLedger(std::vector<std::uint64_t> blockEnds)
        : m_ends(std::move(blockEnds)) {}

    // Whether the blocks end where the batch file does, in order: in a batch
    // written anew since, they would cut other lines.
    bool fits(std::uint64_t fileSize) const {
        return std::is_sorted(m_ends.begin(), m_ends.end()) &&
               (m_ends.empty() ? fileSize == 0 : m_ends.back() == fileSize);
    }
    void start() { m_start = Clock::now(); }
    std::size_t files() const { return m_ends.size(); }

    // Whether another job may start with `running` of them running now.
    bool mayStart(std::size_t running, std::size_t parallel) const {
        return !m_stopping && running < parallel && m_next < m_ends.size();
    }
    // The file whose job starts now, and where its block lies.
    std::size_t takeNext() { return m_next++; }
    std::uint64_t blockBegin(std::size_t file) const { return file == 0 ? 0 : m_ends[file - 1]; }
    std::uint64_t blockEnd(std::size_t file) const { return m_ends[file]; }

    void stop() { m_stopping = true; }
    bool stopping() const { return m_stopping; }

    void ended(JobResult result) {
        if (result.status.succeeded())
            ++m_succeeded;
        else
            ++m_failed;
        m_ended.push_back(std::move(result));
    }
    std::size_t endedSinceLastPoll() const { return m_ended.size(); }

    JobCounts counts(std::size_t running) const {
        JobCounts counts;
        counts.total = m_ends.size();
        counts.succeeded = m_succeeded;
        counts.failed = m_failed;
        counts.running = running;
        counts.waiting = m_ends.size() - m_next;
        return counts;
    }
    // What a poll hands on: the jobs ended since the last one, and the counts.
    JobsActivity activity(std::size_t running) {
        const bool finished = running == 0 && (m_stopping || m_next == m_ends.size());
        if (finished && !m_finishedAt)
            m_finishedAt = Clock::now();
        JobsActivity activity;
        activity.ended = std::exchange(m_ended, {});
        activity.counts = counts(running);
        activity.finished = finished;
        return activity;
    }
    std::chrono::nanoseconds elapsed() const {
        return (m_finishedAt ? *m_finishedAt : Clock::now()) - m_start;
    }

private:
    std::vector<std::uint64_t> m_ends;
    std::vector<JobResult> m_ended; // since the last poll
    std::size_t m_next = 0;
    std::size_t m_succeeded = 0;
    std::size_t m_failed = 0;
    bool m_stopping = false;
    Clock::time_point m_start = Clock::now();
    std::optional<Clock::time_point> m_finishedAt;
};

} // namespace zembrot
