// The run's expansion from the command line, for comparing with other tools:
//   zembrot_expand NAMES SCRIPT OUT   writes the batch for the names (one a line)
//   zembrot_expand --names N          prints N generated names
#include "bench/Names.h"
#include "engine/BatchWriter.h"
#include "platform/Error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One read into a buffer of the file's size: growing a string by doubling
// would cost more than the expansion itself.
bool ReadWhole(const char* path, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    return true;
}

} // namespace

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
    if (!ReadWhole(argv[2], script)) {
        std::cerr << "zembrot_expand: cannot read " << argv[2] << '\n';
        return 1;
    }
    const int names = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (names < 0) {
        std::cerr << "zembrot_expand: cannot read " << argv[1] << '\n';
        return 1;
    }
    // The names stream through a small buffer, one a line.
    try {
        zembrot::BatchFileWriter writer(argv[3], script, zembrot::PathStyle::Posix);
        std::vector<char> chunk(std::size_t{1} << 20);
        std::size_t kept = 0;
        for (;;) {
            const ssize_t got = ::read(names, chunk.data() + kept, chunk.size() - kept);
            if (got < 0) {
                std::cerr << "zembrot_expand: cannot read " << argv[1] << '\n';
                return 1;
            }
            const std::size_t size = kept + static_cast<std::size_t>(got);
            std::size_t from = 0;
            for (;;) {
                const void* end = std::memchr(chunk.data() + from, '\n', size - from);
                if (!end)
                    break;
                const std::size_t at =
                    static_cast<std::size_t>(static_cast<const char*>(end) - chunk.data());
                writer.add(std::string_view(chunk.data() + from, at - from));
                from = at + 1;
            }
            if (got == 0) {
                if (from < size)
                    writer.add(std::string_view(chunk.data() + from, size - from));
                break;
            }
            kept = size - from;
            std::memmove(chunk.data(), chunk.data() + from, kept);
            if (kept == chunk.size())
                chunk.resize(chunk.size() * 2); // a name longer than the buffer
        }
        writer.close();
    } catch (const zembrot::Error& error) {
        std::cerr << "zembrot_expand: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
