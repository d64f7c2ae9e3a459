// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the reading of a --names-from list, block by block
// on several threads, as a run reads it: the first bytes choose the separator,
// the size of the blocks (small, so that a short list has many) and the
// threads; the rest is the list, in a file or through a pipe. The names must
// be those of a plain split, in order, made absolute, whatever the ranges they
// are read in; a NUL inside a line must be refused.
#include "core/Error.h"
#include "core/NameList.h"
#include "engine/NamesListed.h"
#include "fuzz/FuzzCheck.h"
#include "platform/FileContents.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using zembrot::fuzz::Check;

// The names as they stand in the list, in order.
std::vector<std::string_view> PlainSplit(std::string_view list, char separator) {
    std::vector<std::string_view> names;
    std::size_t from = 0;
    while (from < list.size()) {
        const std::size_t end = std::min(list.find(separator, from), list.size());
        if (end > from)
            names.push_back(list.substr(from, end - from));
        from = end + 1;
    }
    return names;
}

// The list's bytes behind a descriptor: a file in memory, or a pipe.
int ListDescriptor(std::string_view list, bool pipe) {
    int fds[2] = {-1, -1};
    if (pipe) {
        Check(::pipe(fds) == 0, "a pipe");
    } else {
        fds[0] = ::memfd_create("list", MFD_CLOEXEC);
        fds[1] = ::dup(fds[0]);
    }
    Check(::write(fds[1], list.data(), list.size()) == static_cast<ssize_t>(list.size()),
          "the list written");
    ::close(fds[1]);
    if (!pipe)
        ::lseek(fds[0], 0, SEEK_SET);
    return fds[0];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 32768) // a pipe holds no more without a reader
        return 0;
    const char separator = (data[0] & 1) ? '\0' : '\n';
    const bool pipe = (data[0] & 2) != 0;
    const std::string folder = (data[0] & 4) ? "" : "/current";
    const std::size_t blockBytes = 1 + data[1] % 64;
    const std::size_t threads = 1 + data[2] % 4;
    const std::string_view list(reinterpret_cast<const char*>(data) + 3, size - 3);

    const int fd = ListDescriptor(list, pipe);
    zembrot::FileContents contents;
    Check(contents.open(fd) == 0, "the list opens");
    ::close(fd);
    zembrot::NamesListed listed(contents, "list", separator, folder, blockBytes);

    std::vector<std::string> expected;
    bool relative = false;
    for (const std::string_view name : PlainSplit(list, separator)) {
        relative |= name.front() != '/';
        expected.push_back(zembrot::AbsoluteName(name, folder));
    }
    const bool nul = separator == '\n' && list.find('\0') != std::string_view::npos;
    std::size_t count = 0;
    try {
        count = listed.count(threads);
    } catch (const zembrot::Error&) {
        Check(nul || (relative && folder.empty()), "refused only what cannot be run");
        return 0;
    }
    Check(!nul && !(relative && folder.empty()), "what cannot be run is refused");
    Check(count == expected.size(), "as many names");

    const std::unique_ptr<zembrot::NameReader> reader = listed.reader();
    std::size_t step = 3;
    for (std::size_t first = 0; first < count; first += step) {
        step = 1 + (first * 7 + size) % 5;
        const std::size_t n = std::min(step, count - first);
        const std::span<const std::string_view> names = reader->names(first, n);
        Check(names.size() == n, "each range whole");
        for (std::size_t i = 0; i < n; ++i)
            Check(names[i] == expected[first + i], "the same names in the same order");
    }
    const std::vector<std::string> firsts = listed.first(8);
    for (std::size_t i = 0; i < firsts.size(); ++i)
        Check(firsts[i] == expected[i], "the first names");
    Check(firsts.size() == std::min<std::size_t>(8, count), "as many first names");
    return 0;
}
