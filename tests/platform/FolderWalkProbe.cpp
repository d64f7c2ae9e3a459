// SPDX-License-Identifier: MIT
// Walks a folder and writes what it found to standard output, every field
// ended by a NUL byte: the error, the count of unreadable folders, the first
// of them and its error, then each name. The walk tests run it as another
// user (root reads every folder) or with few file descriptors allowed.
//   folder_walk_probe [--open-files N] FOLDER [PATTERN]
#include "core/NamePattern.h"
#include "platform/FolderWalk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

void Field(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\0', stdout);
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--open-files") == 0) {
        const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
        const rlimit files{limit, limit};
        if (setrlimit(RLIMIT_NOFILE, &files) != 0) {
            std::perror("setrlimit");
            return 2;
        }
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--open-files N] FOLDER [PATTERN]\n", argv[0]);
        return 2;
    }
    const zembrot::NamePattern pattern(argc > first + 1 ? argv[first + 1] : "");
    const zembrot::FolderWalk walk = zembrot::FilesBelowFolder(argv[first], pattern);
    Field(std::to_string(walk.error));
    Field(std::to_string(walk.unreadableFolders));
    Field(walk.firstUnreadable);
    Field(std::to_string(walk.firstUnreadableError));
    for (std::size_t i = 0; i < walk.names.size(); ++i)
        Field(std::string(walk.names.view()[i]));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
