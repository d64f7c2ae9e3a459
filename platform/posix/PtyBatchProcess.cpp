// SPDX-License-Identifier: MIT
#include "platform/BatchProcess.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/posix/BatchLocation.h"
#include "platform/posix/OpenFilePosition.h"
#include "platform/posix/SessionLeader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zembrot {

namespace {

using Clock = SessionLeader::Clock;

// What one poll reads at most, so that a batch printing without pause does
// not hold up the window's other events; the rest comes with the next poll.
constexpr std::size_t kReadPerPoll = std::size_t{1} << 20;
// What the end of a run reads at most of what is still in the terminal: a
// command left running may print without end.
constexpr std::size_t kReadAtEnd = std::size_t{4} << 20;
constexpr std::size_t kMaxWaitingKeys = std::size_t{64} << 10;

// The program's environment for the batch, with TERM=dumb: the terminal
// understands no control sequences, so that commands do not send any.
class BatchEnvironment final {
public:
    BatchEnvironment() {
        constexpr std::string_view kTerm = "TERM=";
        for (char** entry = environ; entry && *entry; ++entry) {
            if (!std::string_view(*entry).starts_with(kTerm))
                m_pointers.push_back(*entry);
        }
        m_pointers.push_back(m_term.data());
        m_pointers.push_back(nullptr);
    }
    BatchEnvironment(const BatchEnvironment&) = delete;
    BatchEnvironment& operator=(const BatchEnvironment&) = delete;

    const char* const* get() const { return m_pointers.data(); }

private:
    std::string m_term = "TERM=dumb";
    std::vector<const char*> m_pointers;
};

// A new pseudo-terminal: its master, and the name of its terminal side.
struct Terminal {
    FileDescriptor master;
    std::string name;
};

// The terminal as the batch gets it: the usual line discipline (lines, echo,
// Ctrl+C), but no flow control, so that Ctrl+S cannot freeze the batch.
// (Ctrl+Z stops nothing: the batch's group has no parent in its session, and
// the system ignores a terminal's stop signals for such a group.)
int SetUpTerminal(int terminal, unsigned short columns, unsigned short rows) {
    termios modes{};
    if (::tcgetattr(terminal, &modes) != 0)
        return errno;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
#ifdef IUTF8
    modes.c_iflag |= IUTF8; // Backspace removes a whole character
#endif
    if (::tcsetattr(terminal, TCSANOW, &modes) != 0)
        return errno;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    return ::ioctl(terminal, TIOCSWINSZ, &size) == 0 ? 0 : errno;
}

Terminal OpenTerminal(const BatchProcessOptions& options, const Error& failure) {
    Terminal terminal;
    terminal.master = FileDescriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!terminal.master.valid() || ::grantpt(terminal.master.get()) != 0 ||
        ::unlockpt(terminal.master.get()) != 0)
        throw failure;
    char name[128];
    if (::ptsname_r(terminal.master.get(), name, sizeof name) != 0)
        throw failure;
    terminal.name = name;
    // Set while it is open here: a terminal keeps its modes while its master is open.
    const FileDescriptor side(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!side.valid() || SetUpTerminal(side.get(), options.columns, options.rows) != 0)
        throw failure;
    const int flags = ::fcntl(terminal.master.get(), F_GETFL);
    if (flags < 0 || ::fcntl(terminal.master.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        throw failure;
    return terminal;
}

class PtyBatchProcess final : public BatchProcess {
public:
    PtyBatchProcess(const std::string& batchFile, const BatchProcessOptions& options);
    ~PtyBatchProcess() override = default;
    PtyBatchProcess(const PtyBatchProcess&) = delete;
    PtyBatchProcess& operator=(const PtyBatchProcess&) = delete;

    int outputFd() const override { return m_end ? -1 : m_master.get(); }
    BatchActivity poll() override;
    void sendKeys(std::string_view keys) override;
    void resize(unsigned short columns, unsigned short rows) override;
    void stop() override;
    std::optional<std::uint64_t> readPosition() override;
    std::chrono::nanoseconds elapsed() const override;

private:
    // Reads up to `limit` bytes into output; notes a terminal no one holds.
    void readOutput(std::string& output, std::size_t limit);
    void sendWaitingKeys();

    FileDescriptor m_master;
    SessionLeader m_shell;
    OpenFilePosition m_position;
    Clock::time_point m_start;
    std::optional<Clock::time_point> m_endSeen; // when the shell was seen to have ended
    std::optional<BatchEnd> m_end;
    std::uint64_t m_furthest = 0;
    std::string m_keys;
    bool m_terminalClosed = false;
};

PtyBatchProcess::PtyBatchProcess(const std::string& batchFile, const BatchProcessOptions& options)
    : m_position(-1, 0, 0) {
    const Error failure(UnableToRunText(batchFile));
    const BatchLocation batch = LocateBatch(batchFile);
    Terminal terminal = OpenTerminal(options, failure);

    // The terminal opened first after the new session begins becomes its
    // controlling terminal: Ctrl+C reaches the batch's commands, and they
    // get SIGHUP when the batch ends, as in a terminal window.
    SpawnActions actions;
    actions.changeFolder(batch.folder.get())
        .open(STDIN_FILENO, terminal.name.c_str(), O_RDWR)
        .dup2(STDIN_FILENO, STDOUT_FILENO)
        .dup2(STDIN_FILENO, STDERR_FILENO);
    const BatchEnvironment environment;
    const char* const argv[] = {options.interpreter.c_str(), batch.nameInFolder.c_str(), nullptr};
    m_start = Clock::now();
    if (m_shell.start(actions, argv, environment.get()) != 0)
        throw failure;
    m_master = std::move(terminal.master);
    m_position = OpenFilePosition(m_shell.pid(), batch.info.st_dev, batch.info.st_ino);
}

void PtyBatchProcess::readOutput(std::string& output, std::size_t limit) {
    char buffer[65536];
    while (limit > 0) {
        const ssize_t got = ::read(m_master.get(), buffer, std::min(sizeof buffer, limit));
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
            limit -= static_cast<std::size_t>(got);
            m_terminalClosed = false;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // EIO: no process has the terminal open; that is the end of output, no error.
        if (got == 0 || errno != EAGAIN)
            m_terminalClosed = true;
        return;
    }
}

void PtyBatchProcess::sendWaitingKeys() {
    while (!m_keys.empty()) {
        const ssize_t sent = ::write(m_master.get(), m_keys.data(), m_keys.size());
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return; // the batch takes no more now; the keys wait
        m_keys.erase(0, static_cast<std::size_t>(sent));
    }
}

BatchActivity PtyBatchProcess::poll() {
    BatchActivity activity;
    if (m_end) {
        activity.terminalClosed = true;
        return activity;
    }
    readOutput(activity.output, kReadPerPoll);
    sendWaitingKeys();
    const Clock::time_point now = Clock::now();
    if (!m_shell.hasEnded()) {
        m_shell.killWhenDue(now);
    } else {
        if (!m_endSeen)
            m_endSeen = now;
        // After Stop, what the shell left of its group gets its grace too: the
        // run ends when none of them holds the terminal, or when it is over.
        const bool stopped = m_shell.stopAsked();
        if (!stopped || m_terminalClosed || m_shell.killWhenDue(now)) {
            BatchEnd end;
            end.status = m_shell.reap(stopped);
            end.stopped = stopped;
            end.elapsed = *m_endSeen - m_start;
            readOutput(activity.output, kReadAtEnd);
            // Closing the master hangs up the terminal, as closing a terminal
            // window does, for whatever the batch left running.
            m_master.close();
            m_keys.clear();
            m_end = end;
            activity.end = end;
        }
    }
    activity.terminalClosed = m_terminalClosed || m_end.has_value();
    return activity;
}

void PtyBatchProcess::sendKeys(std::string_view keys) {
    if (m_end)
        return;
    // A terminal whose batch takes no input keeps only so much of it.
    m_keys.append(keys.substr(0, kMaxWaitingKeys - std::min(kMaxWaitingKeys, m_keys.size())));
    sendWaitingKeys();
}

void PtyBatchProcess::resize(unsigned short columns, unsigned short rows) {
    if (m_end)
        return;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ::ioctl(m_master.get(), TIOCSWINSZ, &size);
}

void PtyBatchProcess::stop() {
    if (!m_end)
        m_shell.stop(Clock::now());
}

std::optional<std::uint64_t> PtyBatchProcess::readPosition() {
    if (m_end || m_shell.hasEnded())
        return std::nullopt;
    const std::optional<std::uint64_t> position = m_position.read();
    if (!position)
        return std::nullopt;
    // A shell that reads ahead and then goes back (bash does) has still read that far.
    m_furthest = std::max(m_furthest, *position);
    return m_furthest;
}

std::chrono::nanoseconds PtyBatchProcess::elapsed() const {
    if (m_end)
        return m_end->elapsed;
    return (m_endSeen ? *m_endSeen : Clock::now()) - m_start;
}

} // namespace

std::unique_ptr<BatchProcess> StartBatchProcess(const std::string& batchFile,
                                                const BatchProcessOptions& options) {
    return std::make_unique<PtyBatchProcess>(batchFile, options);
}

} // namespace zembrot
