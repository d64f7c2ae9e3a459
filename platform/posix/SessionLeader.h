// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ProcessStatus.h"

#include <chrono>
#include <optional>
#include <spawn.h>
#include <sys/types.h>

namespace zembrot {

// What a new process is given before it runs: its descriptors and its folder.
class SpawnActions final {
public:
    SpawnActions();
    ~SpawnActions();
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // Each returns *this; the first failure is kept for error().
    SpawnActions& open(int fd, const char* path, int flags);
    SpawnActions& dup2(int fd, int as);
    SpawnActions& changeFolder(int folderFd);

    int error() const { return m_error; }
    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    int m_error = 0;
};

// A process that leads a session and process group of its own, with every
// signal at its default and none blocked. It is started with posix_spawn, so
// that nothing but the C library runs between fork and exec in a program
// with threads, and a failed exec is reported here.
//
// Its end is seen without reaping it (waitid with WNOWAIT): until reap(), its
// number cannot be given to another process, so a signal to its group never
// reaches a stranger, also once the leader itself has ended.
class SessionLeader final {
public:
    using Clock = std::chrono::steady_clock;

    SessionLeader() = default;
    // A leader not yet reaped: its group is killed, and it is reaped.
    ~SessionLeader();
    SessionLeader(SessionLeader&& other) noexcept;
    SessionLeader& operator=(SessionLeader&& other) noexcept;
    SessionLeader(const SessionLeader&) = delete;
    SessionLeader& operator=(const SessionLeader&) = delete;

    // Starts argv[0] (a full path). Returns 0 or the errno of the failure.
    int start(const SpawnActions& actions, const char* const* argv, const char* const* envp);

    pid_t pid() const { return m_pid; }
    // Started and not yet reaped.
    bool alive() const { return m_pid > 0; }
    // Whether the leader has ended; it stays unreaped.
    bool hasEnded();

    // Asks the whole group to end: SIGTERM, and SIGCONT for a group that was
    // stopped; SIGKILL follows kStopGrace later. Only the first call counts.
    void stop(Clock::time_point now);
    bool stopAsked() const { return m_killAt.has_value(); }
    // Once Stop's grace is over, kills what is left of the group; returns
    // whether it is over.
    bool killWhenDue(Clock::time_point now);

    // Reaps the leader once hasEnded() said so. With killRest, what is left of its group (a
    // command it left running) is killed first.
    ProcessStatus reap(bool killRest);

private:
    void signalGroup(int signal) const;

    pid_t m_pid = -1;
    bool m_ended = false;
    std::optional<Clock::time_point> m_killAt;
};

// The descriptor moved to a number above the standard ones and the first few
// after them, so that moving descriptors onto 0 … 3 in a new process never
// overwrites another that is still to be moved. Close-on-exec. Returns the
// new descriptor (the old one is closed) or -1.
int AboveLowDescriptors(int fd);

} // namespace zembrot
