// SPDX-License-Identifier: MIT
// Runs a command and says how much memory it held at most (its peak resident
// set, VmHWM): "peak_kB N" on standard error; the exit status is the
// command's.
//   zembrot_peak COMMAND [ARGUMENT...]
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: zembrot_peak COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::perror("zembrot_peak");
        return 127;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) {
        std::perror("zembrot_peak");
        return 127;
    }
    std::fprintf(stderr, "peak_kB %ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
