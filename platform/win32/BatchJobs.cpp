// SPDX-License-Identifier: MIT
#include "platform/BatchJobs.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/JobsLedger.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Interpreter.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Utf16.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zembrot {

namespace {

using Clock = std::chrono::steady_clock;
using win32::DescriptorOf;
using win32::HandleOf;

// How long one poll may go on while jobs keep ending, so that a run of many
// short jobs does not hold up the window's other events.
constexpr std::chrono::milliseconds kPollBudget{5};
constexpr std::size_t kReadPerJob = std::size_t{256} << 10;

// A handle owned here, closed on every way out.
class Owned final {
public:
    Owned() = default;
    explicit Owned(HANDLE handle)
        : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != nullptr; }
    void reset() {
        if (m_handle)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

// A running job: cmd.exe reading the block from a file of its own, in a job
// object that holds every process it starts, so that Stop ends them all.
struct Job {
    std::size_t file = 0;
    Owned group;   // the job object
    Owned process; // cmd.exe
    Owned output;  // the read end of its pipe
    std::wstring blockFile;
    bool outputClosed = false;
    bool stopAsked = false;
    std::string kept;
    std::uint64_t dropped = 0;
    Clock::time_point start;

    ~Job() {
        // Closing the job object ends whatever of it is left.
        group.reset();
        process.reset();
        if (!blockFile.empty())
            DeleteFileW(blockFile.c_str());
    }
};

// A file of its own in the temporary folder, holding the block: cmd.exe reads
// a batch only from a file, by its name.
int WriteBlockFile(HANDLE batch, std::uint64_t begin, std::uint64_t end, std::wstring& name) {
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length > folder.size())
        return win32::LastError();
    folder.resize(length);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + L"zembrot-job-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(++counter) + L".bat";
        const FileDescriptor block(
            DescriptorOf(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY, nullptr)));
        if (!block.valid()) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            name.clear();
            return win32::LastError();
        }
        char buffer[65536];
        for (std::uint64_t at = begin; at < end;) {
            const auto want = static_cast<DWORD>(std::min<std::uint64_t>(sizeof buffer, end - at));
            OVERLAPPED where{};
            where.Offset = static_cast<DWORD>(at);
            where.OffsetHigh = static_cast<DWORD>(at >> 32);
            DWORD got = 0;
            if (!ReadFile(batch, buffer, want, &got, &where))
                return win32::LastError();
            if (got == 0)
                return ERROR_HANDLE_EOF; // the batch file shrank under the run
            if (const int error = WriteAll(block.get(), {buffer, got}))
                return error;
            at += got;
        }
        return 0;
    }
    name.clear();
    return ERROR_FILE_EXISTS;
}

class Win32BatchJobs final : public BatchJobs {
public:
    Win32BatchJobs(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
                   const BatchJobsOptions& options);
    ~Win32BatchJobs() override = default;
    Win32BatchJobs(const Win32BatchJobs&) = delete;
    Win32BatchJobs& operator=(const Win32BatchJobs&) = delete;

    // Windows' pipes give no descriptor to wait on: the timer drives the run.
    int eventFd() const override { return -1; }
    JobsActivity poll() override;
    void stop() override;
    bool stopped() const override { return m_ledger.stopping(); }
    JobCounts counts() const override { return m_ledger.counts(m_running.size()); }
    std::chrono::nanoseconds elapsed() const override { return m_ledger.elapsed(); }

private:
    int startNext();
    void startMore();
    void readOutput(Job& job, std::size_t limit) const;
    bool endIfDone(Job& job);

    Owned m_batch;
    std::wstring m_folder;
    std::wstring m_interpreter;
    JobsLedger m_ledger;
    BatchJobsOptions m_options;
    std::vector<std::unique_ptr<Job>> m_running;
};

Win32BatchJobs::Win32BatchJobs(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
                               const BatchJobsOptions& options)
    : m_ledger(std::move(blockEnds))
    , m_options(options) {
    const Error failure(UnableToRunText(batchFile));
    std::wstring path;
    if (win32::FileCallPath(batchFile, path) != 0)
        throw failure;
    m_batch = Owned(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!m_batch.valid() || GetFileType(m_batch.get()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(m_batch.get(), &size) ||
        !m_ledger.fits(static_cast<std::uint64_t>(size.QuadPart)))
        throw failure;
    const std::wstring full = win32::FullPath(*win32::Widen(batchFile));
    const std::size_t slash = full.find_last_of(L'\\');
    m_folder = full.substr(0, slash == 2 ? 3 : slash);
    // The options' default names POSIX's shell; here it stands for the
    // system's cmd.exe, and any other for itself.
    m_interpreter = win32::SystemInterpreter();
    if (m_options.interpreter != BatchJobsOptions{}.interpreter && !m_options.interpreter.empty())
        m_interpreter = win32::Widen(m_options.interpreter).value_or(std::wstring());
    if (m_interpreter.empty())
        throw failure;
    m_options.parallel = std::max<std::size_t>(m_options.parallel, 1);
    m_ledger.start();
    // A shell that cannot be started at all is the run's failure, not the first file's.
    if (m_ledger.files() > 0 && startNext() != 0)
        throw failure;
    startMore();
}

int Win32BatchJobs::startNext() {
    const std::size_t file = m_ledger.takeNext();
    auto job = std::make_unique<Job>();
    job->file = file;
    int error = WriteBlockFile(m_batch.get(), m_ledger.blockBegin(file), m_ledger.blockEnd(file),
                               job->blockFile);

    // Only the job's own ends of its pipe and of NUL are inherited: they are
    // made inheritable here and closed here once it has them.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    Owned input;
    Owned writer;
    if (error == 0 && !CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        error = win32::LastError();
    if (error == 0) {
        job->output = Owned(readEnd);
        writer = Owned(writeEnd);
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        input = Owned(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr));
        job->group = Owned(CreateJobObjectW(nullptr, nullptr));
        if (!input.valid() || !job->group.valid())
            error = win32::LastError();
    }
    if (error == 0) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job->group.get(), JobObjectExtendedLimitInformation, &limits,
                                sizeof limits);
        std::wstring commandLine = win32::BatchCommandLine(m_interpreter, job->blockFile);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.get();
        startup.hStdOutput = writer.get();
        startup.hStdError = writer.get();
        PROCESS_INFORMATION process{};
        // A console of its own without a window: Ctrl+C in the program's
        // console does not reach the jobs, which the program stops itself.
        job->start = Clock::now();
        if (!CreateProcessW(m_interpreter.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr,
                            m_folder.c_str(), &startup, &process)) {
            error = win32::LastError();
        } else {
            job->process = Owned(process.hProcess);
            AssignProcessToJobObject(job->group.get(), process.hProcess);
            ResumeThread(process.hThread);
            CloseHandle(process.hThread);
        }
    }
    if (error != 0) {
        JobResult result;
        result.file = file;
        result.status = {ProcessStatus::Kind::NotStarted, error};
        m_ledger.ended(std::move(result));
        return error;
    }
    m_running.push_back(std::move(job));
    return 0;
}

void Win32BatchJobs::startMore() {
    while (m_ledger.mayStart(m_running.size(), m_options.parallel))
        startNext();
}

void Win32BatchJobs::readOutput(Job& job, std::size_t limit) const {
    char buffer[65536];
    while (limit > 0 && !job.outputClosed) {
        // Only what is there is read: a read of an empty pipe would wait.
        DWORD available = 0;
        if (!PeekNamedPipe(job.output.get(), nullptr, 0, nullptr, &available, nullptr)) {
            job.outputClosed = true; // no process can write to it any more
            job.output.reset();
            return;
        }
        if (available == 0)
            return;
        DWORD got = 0;
        const auto want =
            static_cast<DWORD>(std::min({sizeof buffer, limit, std::size_t{available}}));
        if (!ReadFile(job.output.get(), buffer, want, &got, nullptr) || got == 0) {
            job.outputClosed = true;
            job.output.reset();
            return;
        }
        limit -= got;
        job.kept.append(buffer, got);
        KeepLastOutput(job.kept, job.dropped, m_options.maxOutput, m_options.maxOutput);
    }
}

bool Win32BatchJobs::endIfDone(Job& job) {
    if (WaitForSingleObject(job.process.get(), 0) != WAIT_OBJECT_0)
        return false;
    DWORD exitCode = 0;
    GetExitCodeProcess(job.process.get(), &exitCode);
    JobResult result;
    result.file = job.file;
    result.status = job.stopAsked
                        ? ProcessStatus{ProcessStatus::Kind::Killed, 0}
                        : ProcessStatus{ProcessStatus::Kind::Exited, static_cast<int>(exitCode)};
    // What the job wrote before it ended; a command it left running that
    // still holds the pipe ends with it, as the job object closes.
    readOutput(job, kReadPerJob);
    KeepLastOutput(job.kept, job.dropped, m_options.maxOutput, 0);
    result.output = std::move(job.kept);
    result.droppedOutput = job.dropped;
    result.elapsed = Clock::now() - job.start;
    m_ledger.ended(std::move(result));
    return true;
}

JobsActivity Win32BatchJobs::poll() {
    const Clock::time_point begin = Clock::now();
    for (;;) {
        const std::size_t endedBefore = m_ledger.endedSinceLastPoll();
        std::erase_if(m_running, [&](const std::unique_ptr<Job>& job) {
            readOutput(*job, kReadPerJob);
            return endIfDone(*job);
        });
        startMore();
        if (m_ledger.endedSinceLastPoll() == endedBefore || Clock::now() - begin >= kPollBudget)
            break;
    }
    return m_ledger.activity(m_running.size());
}

// Windows has no SIGTERM for a batch: its whole job object is ended at once.
void Win32BatchJobs::stop() {
    if (m_ledger.stopping())
        return;
    m_ledger.stop();
    for (const std::unique_ptr<Job>& job : m_running) {
        job->stopAsked = true;
        TerminateJobObject(job->group.get(), 1);
    }
}

} // namespace

std::unique_ptr<BatchJobs> StartBatchJobs(const std::string& batchFile,
                                          std::vector<std::uint64_t> blockEnds,
                                          const BatchJobsOptions& options) {
    return std::make_unique<Win32BatchJobs>(batchFile, std::move(blockEnds), options);
}

} // namespace zembrot
