// SPDX-License-Identifier: MIT
// The run's expansion from the command line, for comparing with other tools:
//   zembrot_expand [--raw-names] NAMES SCRIPT OUT
//                                     writes the batch for the names (one a line),
//                                     each escaped for its place unless raw
//   zembrot_expand --names N          prints N generated names
//   zembrot_expand --dollar-names N   prints N generated names that all hold "$"
// The names are read as the program without a window reads a list: a block
// at a time, where the file lies.
#include "bench/Names.h"
#include "core/Error.h"
#include "engine/BatchWriter.h"
#include "engine/NamesListed.h"
#include "platform/FileContents.h"
#include "platform/FileIo.h"
#include "platform/Parallel.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 3 &&
        (std::string_view(argv[1]) == "--names" || std::string_view(argv[1]) == "--dollar-names")) {
        const bool dollars = std::string_view(argv[1]) == "--dollar-names";
        const std::size_t count = std::strtoull(argv[2], nullptr, 10);
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            out += zembrot::bench::RealisticName(i, dollars);
            out += '\n';
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const bool raw = argc == 5 && std::string_view(argv[1]) == "--raw-names";
    if (raw) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::cerr << "usage: zembrot_expand [--raw-names] NAMES SCRIPT OUT"
                     " | zembrot_expand --names N | zembrot_expand --dollar-names N\n";
        return 2;
    }

    std::string script;
    if (zembrot::ReadRegularFile(argv[2], script, std::numeric_limits<std::size_t>::max()) != 0) {
        std::cerr << "zembrot_expand: cannot read " << argv[2] << '\n';
        return 1;
    }
    zembrot::FileContents list;
    if (list.openFile(argv[1]) != 0) {
        std::cerr << "zembrot_expand: cannot read " << argv[1] << '\n';
        return 1;
    }
    try {
        zembrot::NamesListed names(list, argv[1], '\n', "/");
        const std::size_t count = names.count(zembrot::WorkerThreads());
        zembrot::WriteBatchFile(argv[3], script, count, names, zembrot::PathStyle::Posix,
                                {!raw, false});
    } catch (const zembrot::Error& error) {
        std::cerr << "zembrot_expand: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
