// SPDX-License-Identifier: MIT
#pragma once

#include "engine/BatchWriter.h"
#include "engine/FileBlocks.h"
#include "engine/NamesInMemory.h"
#include "engine/TerminalText.h"
#include "platform/BatchJobs.h"
#include "platform/BatchProcess.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestBytes.h"

#include <QByteArrayList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

// Runs of the batch driven as the window drives them: a wait on their
// descriptor that a timer cuts short, then a poll. No fixed sleeps: every
// wait is for the thing itself, with a deadline.

namespace batchruns {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Waits until fd is readable, for at most the timer's period.
inline void WaitOn(int fd, std::chrono::milliseconds timer = 50ms) {
    pollfd watched{fd, POLLIN, 0};
    ::poll(&watched, fd >= 0 ? 1 : 0, static_cast<int>(timer.count()));
}

// Steps the run until done() holds, the run is over or the deadline passes;
// returns done().
template <class Run, class Done>
bool StepUntil(Run& run, Done done, std::chrono::milliseconds deadline) {
    const Clock::time_point giveUp = Clock::now() + deadline;
    while (!done()) {
        if (run.over() || Clock::now() > giveUp)
            return done();
        run.step();
    }
    return true;
}

// A batch under its terminal, with what a view of it shows.
class WatchedBatch final {
public:
    explicit WatchedBatch(std::unique_ptr<zembrot::BatchProcess> process)
        : m_process(std::move(process)) {}

    zembrot::BatchProcess& process() { return *m_process; }
    const std::optional<zembrot::BatchEnd>& end() const { return m_end; }
    const zembrot::TerminalText& text() const { return m_text; }

    void step() {
        WaitOn(m_watching ? m_process->outputFd() : -1);
        const zembrot::BatchActivity activity = m_process->poll();
        m_text.feed(activity.output);
        m_watching = !activity.terminalClosed;
        if (activity.end)
            m_end = activity.end;
    }

    bool over() const { return m_end.has_value(); }
    // Steps until done() holds, the run is over or the deadline passes; returns done().
    template <class Done> bool until(Done done, std::chrono::milliseconds deadline = 10s) {
        return StepUntil(*this, done, deadline);
    }
    bool untilEnd(std::chrono::milliseconds deadline = 10s) {
        return until([this] { return m_end.has_value(); }, deadline);
    }

    // The ended lines, and the line being written as the last one when it is not empty.
    QByteArrayList lines() const {
        QByteArrayList lines;
        for (std::uint64_t line = m_text.droppedLines(); line < m_text.endedLines(); ++line)
            lines << Bytes(m_text.line(line));
        if (!m_text.currentLine().empty())
            lines << Bytes(m_text.currentLine());
        return lines;
    }
    bool shows(const QByteArray& line) const { return lines().contains(line); }

private:
    std::unique_ptr<zembrot::BatchProcess> m_process;
    zembrot::TerminalText m_text;
    std::optional<zembrot::BatchEnd> m_end;
    bool m_watching = true;
};

// A run of jobs with every job's result as it came.
class WatchedJobs final {
public:
    explicit WatchedJobs(std::unique_ptr<zembrot::BatchJobs> jobs)
        : m_jobs(std::move(jobs)) {}

    zembrot::BatchJobs& jobs() { return *m_jobs; }
    const std::vector<zembrot::JobResult>& results() const { return m_results; }
    const zembrot::JobCounts& counts() const { return m_counts; }
    bool finished() const { return m_finished; }
    std::size_t mostRunning() const { return m_mostRunning; }

    void step() {
        WaitOn(m_jobs->eventFd());
        zembrot::JobsActivity activity = m_jobs->poll();
        for (zembrot::JobResult& result : activity.ended)
            m_results.push_back(std::move(result));
        m_counts = activity.counts;
        m_mostRunning = std::max(m_mostRunning, m_counts.running);
        m_finished = activity.finished;
    }

    bool over() const { return m_finished; }
    template <class Done> bool until(Done done, std::chrono::milliseconds deadline = 10s) {
        return StepUntil(*this, done, deadline);
    }
    bool untilFinished(std::chrono::milliseconds deadline = 10s) {
        return until([this] { return m_finished; }, deadline);
    }

    const zembrot::JobResult* resultOf(std::size_t file) const {
        for (const zembrot::JobResult& result : m_results) {
            if (result.file == file)
                return &result;
        }
        return nullptr;
    }

private:
    std::unique_ptr<zembrot::BatchJobs> m_jobs;
    std::vector<zembrot::JobResult> m_results;
    zembrot::JobCounts m_counts;
    std::size_t m_mostRunning = 0;
    bool m_finished = false;
};

// A batch written by the writer for the names, and where each file's block ends.
struct WrittenBatch {
    std::string path;
    std::vector<std::uint64_t> ends;
};

inline WrittenBatch WriteBatch(const std::string& path, const std::string& script,
                               const std::vector<std::string>& names) {
    const zembrot::NamesInMemory source(names);
    zembrot::WriteBatchFile(path, script, names.size(), source, zembrot::PathStyle::Posix);
    const zembrot::ScriptTemplate compiled(script, zembrot::PathStyle::Posix);
    return {path, zembrot::FileBlockEnds(compiled, names.size(), source)};
}

inline QString StatusOf(const zembrot::ProcessStatus& status) {
    return QString::fromStdString(zembrot::StatusText(status));
}

} // namespace batchruns
