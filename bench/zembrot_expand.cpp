// The run's expansion from the command line, for comparing with other tools:
//   zembrot_expand NAMES SCRIPT OUT   writes the batch for the names (one a line)
//   zembrot_expand --names N          prints N generated names
#include "bench/Names.h"
#include "engine/BatchWriter.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The lines of a text, found by several threads at once, each in its own part
// of the text: on one thread, finding a million line ends would take longer
// than the run takes to expand the names.
class Lines final {
public:
    explicit Lines(std::string_view text)
        : m_text(text) {
        const std::size_t parts = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<std::size_t> bounds{0};
        for (std::size_t part = 1; part < parts; ++part)
            bounds.push_back(std::max(bounds.back(), text.size() / parts * part));
        bounds.push_back(text.size());
        // Each part counts its line ends, then notes where its lines start.
        std::vector<std::size_t> firsts(parts + 1, 0);
        Parallel(parts, [&](std::size_t part) {
            firsts[part + 1] = static_cast<std::size_t>(
                std::count(text.begin() + static_cast<std::ptrdiff_t>(bounds[part]),
                           text.begin() + static_cast<std::ptrdiff_t>(bounds[part + 1]), '\n'));
        });
        for (std::size_t part = 0; part < parts; ++part)
            firsts[part + 1] += firsts[part];
        m_count = firsts[parts] + (!text.empty() && text.back() != '\n');
        m_starts = std::make_unique_for_overwrite<std::size_t[]>(m_count + 1);
        m_starts[0] = 0;
        Parallel(parts, [&](std::size_t part) {
            std::size_t line = firsts[part];
            for (std::size_t at = bounds[part]; at < bounds[part + 1]; ++at) {
                const void* end = std::memchr(text.data() + at, '\n', bounds[part + 1] - at);
                if (!end)
                    break;
                at = static_cast<std::size_t>(static_cast<const char*>(end) - text.data());
                m_starts[++line] = at + 1;
            }
        });
        // A last line without its LF ends where the text does.
        m_starts[m_count] = text.size() + (!text.empty() && text.back() != '\n');
    }

    std::size_t size() const { return m_count; }
    std::string_view operator[](std::size_t i) const {
        return m_text.substr(m_starts[i], m_starts[i + 1] - m_starts[i] - 1);
    }

private:
    template <class Work> static void Parallel(std::size_t parts, const Work& work) {
        std::vector<std::jthread> threads;
        for (std::size_t part = 0; part < parts; ++part)
            threads.emplace_back([&work, part] { work(part); });
    }

    std::string_view m_text;
    std::size_t m_count = 0;
    std::unique_ptr<std::size_t[]> m_starts;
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
    const Lines lines(names.bytes());
    try {
        zembrot::WriteBatchFile(
            argv[3], script, lines.size(), [&lines](std::size_t i) { return lines[i]; },
            zembrot::PathStyle::Posix);
    } catch (const zembrot::Error& error) {
        std::cerr << "zembrot_expand: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
