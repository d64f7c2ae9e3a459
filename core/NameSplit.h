#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrot {

// A name's place in its list. Unlike std::string_view it is trivial, so a
// vector of a million of them is made without writing them first: the
// threads that find the names are the first to touch that memory, and its
// page faults are shared among them instead of costing one thread 10 ms.
struct NameView {
    const char* data;
    std::size_t size;

    operator std::string_view() const { return {data, size}; }
    bool empty() const { return size == 0; }
};

// std::allocator that leaves an element made without arguments unwritten.
template <class T> struct UnwrittenAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnwrittenAllocator<U>; };
    UnwrittenAllocator() = default;
    template <class U> UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}

    template <class U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using NameViews = std::vector<NameView, UnwrittenAllocator<NameView>>;

// The pieces of a list of names, each ended by separator ("\n", or "\0" as
// find -print0 writes them); the last needs none. Empty pieces are kept:
// what an empty line means is the caller's. A long list is searched by
// several threads at once, each in its own part: on one thread, finding a
// million line ends takes about as long as a run takes to expand the names.
NameViews SplitNames(std::string_view list, char separator);

} // namespace zembrot
