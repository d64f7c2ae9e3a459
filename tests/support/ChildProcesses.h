// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Cases that need a process of their own: one that gives up root's
// privileges, mounts a file system of its own, or is left to run detached.

// Runs work in a child process; its exit status, or -1 when it did not exit.
inline int InChild(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(work());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The exit status of a child that could not make its case (it is then skipped).
inline constexpr int kCannotMakeTheCase = 77;

inline bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

// In a child: a mount namespace of its own, in which file systems can be
// mounted (as root, or as root of a new user namespace), none of them seen
// outside.
inline bool OwnMountNamespace() {
    const unsigned uid = ::geteuid();
    const unsigned gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Whether every process this one started has ended. A test that makes itself
// the subreaper of its descendants (prctl PR_SET_CHILD_SUBREAPER) gets back the
// batches a launcher detaches, as orphans, and can wait for them: a check made
// afterwards sees all they did.
inline bool DescendantsEnded() {
    for (;;) {
        const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
        if (pid > 0 || (pid < 0 && errno == EINTR))
            continue;
        return pid < 0 && errno == ECHILD;
    }
}
