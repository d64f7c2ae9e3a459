// The run's expansion from the command line, for comparing with other tools:
//   zembrot_expand NAMES SCRIPT OUT   writes the batch for the names (one a line)
//   zembrot_expand --names N          prints N generated names
#include "bench/Names.h"
#include "core/Error.h"
#include "core/NameSplit.h"
#include "engine/BatchWriter.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file mapped into memory, as the window holds its names: in one block.
class MappedFile final {
public:
    explicit MappedFile(const char* path) {
        const zembrot::FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
        struct stat info {};
        if (!file.valid() || ::fstat(file.get(), &info) != 0)
            return;
        m_size = static_cast<std::size_t>(info.st_size);
        if (m_size == 0) {
            m_valid = true;
            return;
        }
        void* const data =
            ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.get(), 0);
        if (data == MAP_FAILED)
            return;
        m_data = static_cast<const char*>(data);
        m_valid = true;
    }
    ~MappedFile() {
        if (m_data)
            ::munmap(const_cast<char*>(m_data), m_size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool valid() const { return m_valid; }
    std::string_view bytes() const { return {m_data, m_size}; }

private:
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_valid = false;
};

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
    if (zembrot::ReadRegularFile(argv[2], script, std::numeric_limits<std::size_t>::max()) != 0) {
        std::cerr << "zembrot_expand: cannot read " << argv[2] << '\n';
        return 1;
    }
    const MappedFile names(argv[1]);
    if (!names.valid()) {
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
