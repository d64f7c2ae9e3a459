// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

// What one thread of a run reads names through. It keeps its own buffers, so
// that threads read at once.
class NameReader {
public:
    virtual ~NameReader() = default;
    // Names first .. first + count - 1, in order, each absolute; valid until
    // the next call. Throws Error when they cannot be read, or are no longer
    // the names counted (the list changed meanwhile).
    virtual std::span<const std::string_view> names(std::size_t first, std::size_t count) = 0;
};

// The names a run writes the batch for. The threads of a run read them a
// range at a time, each through a reader of its own, so that no index of the
// whole list is ever needed.
class NameSource {
public:
    virtual ~NameSource() = default;
    // The first look, before the run: counts the names on up to `threads`
    // threads. Throws Error when a name cannot be run (a NUL byte in it; a
    // relative name and no current folder to put it in).
    virtual std::size_t count(std::size_t threads) = 0;
    // The first names, at most count of them, to judge the run's blocks by.
    virtual std::vector<std::string> first(std::size_t count) const = 0;
    // After count().
    virtual std::unique_ptr<NameReader> reader() const = 0;
};

} // namespace zembrot
