// SPDX-License-Identifier: MIT
#include "platform/posix/SessionLeader.h"

#include "platform/BatchProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace zembrot {

namespace {

// Starts a process in a session of its own through posix_spawn, then watches, signals and reaps
// it. The caller fills a SpawnActions, and start() pairs it with the signal and session settings
// of SpawnAttributes. From then on m_pid carries the state: positive means unreaped, and without
// that signals and waits are skipped. The usual order is start(), hasEnded() until it is true,
// then reap(), with stop() and killWhenDue() in between when the group must end early.
constexpr int kLowDescriptors = 10;

// A wait status as the process's end.
ProcessStatus StatusOf(int waitStatus) {
    if (WIFSIGNALED(waitStatus))
        return {ProcessStatus::Kind::Killed, WTERMSIG(waitStatus)};
    return {ProcessStatus::Kind::Exited, WEXITSTATUS(waitStatus)};
}

class SpawnAttributes final {
public:
    SpawnAttributes() {
        m_error = ::posix_spawnattr_init(&m_attributes);
        if (m_error != 0)
            return;
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        // The program's own handlers and blocked signals are none of the batch's.
        m_error = ::posix_spawnattr_setsigdefault(&m_attributes, &all);
        if (m_error == 0)
            m_error = ::posix_spawnattr_setsigmask(&m_attributes, &none);
        // The two signal sets above take effect only with their flags. SETSID makes the child's
        // pid its group number too, which signalGroup() relies on.
        if (m_error == 0)
            m_error = ::posix_spawnattr_setflags(
                &m_attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    int error() const { return m_error; }
    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
    int m_error = 0;
};

} // namespace

SpawnActions::SpawnActions() {
    m_error = ::posix_spawn_file_actions_init(&m_actions);
}

SpawnActions::~SpawnActions() {
    ::posix_spawn_file_actions_destroy(&m_actions);
}

SpawnActions& SpawnActions::open(int fd, const char* path, int flags) {
    if (m_error == 0)
        m_error = ::posix_spawn_file_actions_addopen(&m_actions, fd, path, flags, 0);
    return *this;
}

SpawnActions& SpawnActions::dup2(int fd, int as) {
    if (m_error == 0)
        m_error = ::posix_spawn_file_actions_adddup2(&m_actions, fd, as);
    return *this;
}

SpawnActions& SpawnActions::changeFolder(int folderFd) {
    if (m_error == 0)
        m_error = ::posix_spawn_file_actions_addfchdir_np(&m_actions, folderFd);
    return *this;
}

SessionLeader::~SessionLeader() {
    if (!alive())
        return;
    // Its number still names its group while it is unreaped.
    signalGroup(SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

SessionLeader::SessionLeader(SessionLeader&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_ended(other.m_ended)
    , m_killAt(other.m_killAt) {}

SessionLeader& SessionLeader::operator=(SessionLeader&& other) noexcept {
    if (this != &other) {
        // Takes over the process held so far; leaving this block destroys it, which kills that
        // group and reaps its leader.
        SessionLeader old(std::move(*this));
        m_pid = std::exchange(other.m_pid, -1);
        m_ended = other.m_ended;
        m_killAt = other.m_killAt;
    }
    return *this;
}

int SessionLeader::start(const SpawnActions& actions, const char* const* argv,
                         const char* const* envp) {
    if (actions.error() != 0)
        return actions.error();
    const SpawnAttributes attributes;
    if (attributes.error() != 0)
        return attributes.error();
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], actions.get(), attributes.get(),
                                    const_cast<char* const*>(argv), const_cast<char* const*>(envp));
    if (error != 0)
        return error;
    // Set only on success, so a failed start leaves the object as it was.
    m_pid = pid;
    m_ended = false;
    m_killAt.reset();
    return 0;
}

bool SessionLeader::hasEnded() {
    if (!alive() || m_ended)
        return true;
    // Zeroed because WNOHANG returns 0 for a leader still running: si_pid then stays 0 and differs
    // from m_pid.
    siginfo_t info{};
    int result;
    while ((result = ::waitid(P_PID, static_cast<id_t>(m_pid), &info,
                              WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    // ECHILD: someone else waited for it; it has ended all the same.
    m_ended = result < 0 || info.si_pid == m_pid;
    return m_ended;
}

void SessionLeader::signalGroup(int signal) const {
    // Without this check an m_pid of -1 would turn into kill(1, signal), aimed at process 1.
    if (alive())
        ::kill(-m_pid, signal);
}

void SessionLeader::stop(Clock::time_point now) {
    if (!alive() || stopAsked())
        return;
    // Also marks the stop as asked, so a later call cannot push the deadline back.
    m_killAt = now + kStopGrace;
    signalGroup(SIGTERM);
    signalGroup(SIGCONT);
}

bool SessionLeader::killWhenDue(Clock::time_point now) {
    if (!m_killAt || now < *m_killAt)
        return false;
    signalGroup(SIGKILL);
    return true;
}

ProcessStatus SessionLeader::reap(bool killRest) {
    if (!alive())
        return {};
    // Must come before waitpid, which frees the number.
    if (killRest)
        signalGroup(SIGKILL);
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Cleared even when waitpid failed, so the destructor neither signals nor waits again.
    // m_killAt stays, so stopAsked() keeps its answer until the next start().
    m_pid = -1;
    if (waited < 0)
        return {ProcessStatus::Kind::Unknown, 0};
    return StatusOf(status);
}

int AboveLowDescriptors(int fd) {
    // A failed open's -1 passes straight through. With the limit of 10, 12 is kept, while 4
    // becomes the lowest free number from 10 up.
    if (fd < 0 || fd >= kLowDescriptors)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kLowDescriptors);
    ::close(fd);
    return moved;
}

} // namespace zembrot
