// The run's expansion from the command line, for comparing with other tools:
//   zembrot_expand NAMES SCRIPT OUT   writes the batch for the names (one a line)
//   zembrot_expand --names N          prints N generated names
#include "bench/Names.h"
#include "core/Error.h"
#include "core/NameSplit.h"
#include "engine/BatchWriter.h"
#include "platform/FileContents.h"
#include "platform/FileIo.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--names") {
        const std::size_t count = std::strtoull(argv[2], nullptr, 10);
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            out += zembrot::bench::RealisticName(i);
            out += '\n';
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc != 4) {
        std::cerr << "usage: zembrot_expand NAMES SCRIPT OUT | zembrot_expand --names N\n";
        return 2;
    }

    std::string script;
    if (zembrot::ReadRegularFile(argv[2], script, std::numeric_limits<std::size_t>::max()) != 0) {
        std::cerr << "zembrot_expand: cannot read " << argv[2] << '\n';
        return 1;
    }
    // The names as the windowless run holds them: a regular file is mapped.
    zembrot::FileContents names;
    if (names.readFile(argv[1]) != 0) {
        std::cerr << "zembrot_expand: cannot read " << argv[1] << '\n';
        return 1;
    }
    const zembrot::NameViews lines = zembrot::SplitNames(names.bytes(), '\n');
    try {
        zembrot::WriteBatchFile(
            argv[3], script, lines.size(),
            [&lines](std::size_t i) { return std::string_view(lines[i]); },
            zembrot::PathStyle::Posix);
    } catch (const zembrot::Error& error) {
        std::cerr << "zembrot_expand: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
