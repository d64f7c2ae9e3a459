// SPDX-License-Identifier: MIT
// A replacement that is killed half way: replaces the file at PATH, and once
// its first bytes are written says "writing" on standard output, then
// "alive" for each line it reads, until it is killed.
//   zembrot_replacement_child PATH unnamed|named [ignore-hangup]
// "named" takes the way of a file system without unnamed files. With
// "ignore-hangup" the program starts as nohup starts it, SIGHUP ignored.
#include "platform/FileReplacement.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    // As a program started from a shell has them, whatever the test runner set.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    if (argc > 3 && std::string_view(argv[3]) == "ignore-hangup")
        std::signal(SIGHUP, SIG_IGN);
    zembrot::FileReplacement::Options options;
    if (std::string_view(argv[2]) == "named")
        options.calls.openUnnamed = [](int, unsigned) { return -EOPNOTSUPP; };
    zembrot::FileReplacement file;
    if (file.open(argv[1], options) != 0 || file.write("the first new bytes\n") != 0)
        return 1;
    std::puts("writing");
    std::fflush(stdout);
    for (char line[64]; std::fgets(line, sizeof line, stdin);) {
        std::puts("alive");
        std::fflush(stdout);
    }
    return 3;
}
