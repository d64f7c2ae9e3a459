// SPDX-License-Identifier: MIT
#include "platform/BatchJobs.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "platform/BatchProcess.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/JobsLedger.h"
#include "platform/posix/BatchLocation.h"
#include "platform/posix/SessionLeader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace zembrot {

namespace {

using Clock = SessionLeader::Clock;

// The number the block's unnamed file has in its shell: /dev/fd/3.
constexpr int kBlockFd = 3;
constexpr const char* kBlockName = "/dev/fd/3";
// How long one poll may go on while jobs keep ending, so that a run of many
// short jobs does not hold up the window's other events.
constexpr std::chrono::milliseconds kPollBudget{5};
constexpr std::size_t kReadPerJob = std::size_t{256} << 10;

// A running job and what it has written so far.
struct Job {
    std::size_t file = 0;
    SessionLeader shell;
    FileDescriptor output; // the read end of its pipe
    FileDescriptor exited; // readable once it has ended (a pidfd), when there is one
    bool outputClosed = false;
    std::string kept;
    std::uint64_t dropped = 0;
    Clock::time_point start;
    std::optional<Clock::time_point> endSeen;
};

// A new unnamed file holding bytes [begin, end) of the batch, sealed, to be
// read from its start; invalid, with errno set, on a failure.
FileDescriptor BlockFile(int batch, std::uint64_t begin, std::uint64_t end) {
    FileDescriptor block(
        AboveLowDescriptors(::memfd_create("zembrot-block", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (!block.valid())
        return block;
    char buffer[65536];
    for (std::uint64_t at = begin; at < end;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, end - at));
        const ssize_t got = ::pread(batch, buffer, want, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        int error = got < 0 ? errno : 0;
        if (got == 0)
            error = EIO; // the batch file shrank under the run
        if (error == 0)
            error = WriteAll(block.get(), {buffer, static_cast<std::size_t>(got)});
        if (error != 0) {
            errno = error;
            return FileDescriptor();
        }
        at += static_cast<std::uint64_t>(got);
    }
    // Where /dev/fd/N is the descriptor itself rather than the file opened anew.
    if (::lseek(block.get(), 0, SEEK_SET) != 0)
        return FileDescriptor();
    // The job runs exactly these bytes.
    ::fcntl(block.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return block;
}

class PosixBatchJobs final : public BatchJobs {
public:
    PosixBatchJobs(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
                   const BatchJobsOptions& options);
    ~PosixBatchJobs() override = default;
    PosixBatchJobs(const PosixBatchJobs&) = delete;
    PosixBatchJobs& operator=(const PosixBatchJobs&) = delete;

    int eventFd() const override { return m_events.get(); }
    JobsActivity poll() override;
    void stop() override;
    bool stopped() const override { return m_ledger.stopping(); }
    JobCounts counts() const override { return m_ledger.counts(m_running.size()); }
    std::chrono::nanoseconds elapsed() const override { return m_ledger.elapsed(); }

private:
    // Starts the job of the next file. Returns 0, or the errno of a failed
    // start (the job then counts as failed, and has ended).
    int startNext();
    // Starts jobs until `parallel` run.
    void startMore();
    void watch(int fd);
    void readOutput(Job& job, std::size_t limit) const;
    // Ends the job when its shell has ended; returns whether it did.
    bool endIfDone(Job& job, Clock::time_point now);

    BatchLocation m_batch;
    JobsLedger m_ledger;
    BatchJobsOptions m_options;
    FileDescriptor m_null;
    FileDescriptor m_events;
    std::vector<std::unique_ptr<Job>> m_running;
};

PosixBatchJobs::PosixBatchJobs(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
                               const BatchJobsOptions& options)
    : m_batch(LocateBatch(batchFile))
    , m_ledger(std::move(blockEnds))
    , m_options(options) {
    const Error failure(UnableToRunText(batchFile));
    if (!S_ISREG(m_batch.info.st_mode) ||
        !m_ledger.fits(static_cast<std::uint64_t>(m_batch.info.st_size)))
        throw failure;
    m_options.parallel = std::max<std::size_t>(m_options.parallel, 1);
    m_null = FileDescriptor(AboveLowDescriptors(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
    m_events = FileDescriptor(::epoll_create1(EPOLL_CLOEXEC));
    if (!m_null.valid() || !m_events.valid())
        throw failure;
    m_ledger.start();
    // A shell that cannot be started at all is the run's failure, not the first file's.
    if (m_ledger.files() > 0 && startNext() != 0)
        throw failure;
    startMore();
}

void PosixBatchJobs::watch(int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    // Only that something happened counts: poll() looks at every job.
    ::epoll_ctl(m_events.get(), EPOLL_CTL_ADD, fd, &event);
}

int PosixBatchJobs::startNext() {
    const std::size_t file = m_ledger.takeNext();
    auto job = std::make_unique<Job>();
    job->file = file;
    int error = 0;
    const FileDescriptor block(
        BlockFile(m_batch.file.get(), m_ledger.blockBegin(file), m_ledger.blockEnd(file)));
    int pipeFds[2];
    if (!block.valid() || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = errno;
    } else {
        job->output = FileDescriptor(AboveLowDescriptors(pipeFds[0]));
        const FileDescriptor input(AboveLowDescriptors(pipeFds[1]));
        if (!job->output.valid() || !input.valid() ||
            ::fcntl(job->output.get(), F_SETFL, O_NONBLOCK) != 0) {
            error = errno;
        } else {
            SpawnActions actions;
            actions.changeFolder(m_batch.folder.get())
                .dup2(m_null.get(), STDIN_FILENO)
                .dup2(input.get(), STDOUT_FILENO)
                .dup2(input.get(), STDERR_FILENO)
                .dup2(block.get(), kBlockFd);
            const char* const argv[] = {m_options.interpreter.c_str(), kBlockName, nullptr};
            job->start = Clock::now();
            error = job->shell.start(actions, argv, environ);
        }
    }
    if (error != 0) {
        JobResult result;
        result.file = file;
        result.status = {ProcessStatus::Kind::NotStarted, error};
        m_ledger.ended(std::move(result));
        return error;
    }
    // Without pidfds (before Linux 5.3) the end of the job's output, or the
    // timer, tells that it ended.
    // (glibc 2.36 declares pidfd_open() without C linkage: the call is made directly.)
    job->exited = FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, job->shell.pid(), 0)));
    watch(job->output.get());
    if (job->exited.valid())
        watch(job->exited.get());
    m_running.push_back(std::move(job));
    return 0;
}

void PosixBatchJobs::startMore() {
    while (m_ledger.mayStart(m_running.size(), m_options.parallel))
        startNext();
}

void PosixBatchJobs::readOutput(Job& job, std::size_t limit) const {
    char buffer[65536];
    while (limit > 0 && !job.outputClosed) {
        const ssize_t got = ::read(job.output.get(), buffer, std::min(sizeof buffer, limit));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0) {
            // No process can write to it any more; closed, it wakes no poll.
            job.outputClosed = true;
            job.output.close();
            return;
        }
        limit -= static_cast<std::size_t>(got);
        job.kept.append(buffer, static_cast<std::size_t>(got));
        KeepLastOutput(job.kept, job.dropped, m_options.maxOutput, m_options.maxOutput);
    }
}

bool PosixBatchJobs::endIfDone(Job& job, Clock::time_point now) {
    if (!job.shell.hasEnded()) {
        job.shell.killWhenDue(now);
        return false;
    }
    if (!job.endSeen) {
        job.endSeen = now;
        job.exited.close(); // it would wake every poll from now on
    }
    // As for the whole batch: after Stop, what the job left running gets
    // Stop's grace too; otherwise the job ends with its shell.
    const bool stopping = job.shell.stopAsked();
    if (stopping && !job.outputClosed && !job.shell.killWhenDue(now))
        return false;
    JobResult result;
    result.file = job.file;
    result.status = job.shell.reap(stopping);
    readOutput(job, kReadPerJob);
    KeepLastOutput(job.kept, job.dropped, m_options.maxOutput, 0);
    result.output = std::move(job.kept);
    result.droppedOutput = job.dropped;
    result.elapsed = *job.endSeen - job.start;
    m_ledger.ended(std::move(result));
    return true;
}

JobsActivity PosixBatchJobs::poll() {
    const Clock::time_point begin = Clock::now();
    for (;;) {
        epoll_event events[64];
        while (::epoll_wait(m_events.get(), events, 64, 0) < 0 && errno == EINTR) {
        }
        const Clock::time_point now = Clock::now();
        const std::size_t endedBefore = m_ledger.endedSinceLastPoll();
        std::erase_if(m_running, [&](const std::unique_ptr<Job>& job) {
            readOutput(*job, kReadPerJob);
            return endIfDone(*job, now);
        });
        startMore();
        if (m_ledger.endedSinceLastPoll() == endedBefore || now - begin >= kPollBudget)
            break;
    }
    return m_ledger.activity(m_running.size());
}

void PosixBatchJobs::stop() {
    if (m_ledger.stopping())
        return;
    m_ledger.stop();
    const Clock::time_point now = Clock::now();
    for (const std::unique_ptr<Job>& job : m_running)
        job->shell.stop(now);
}

} // namespace

std::unique_ptr<BatchJobs> StartBatchJobs(const std::string& batchFile,
                                          std::vector<std::uint64_t> blockEnds,
                                          const BatchJobsOptions& options) {
    return std::make_unique<PosixBatchJobs>(batchFile, std::move(blockEnds), options);
}

} // namespace zembrot
