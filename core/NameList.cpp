#include "core/NameList.h"

#include "core/PathStyle.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zembrot {

namespace {

// A name made absolute, in pieces: the folder, a "/" when the folder has none
// at its end, and the name without its leading "./". An absolute name is its
// own last piece.
struct AbsoluteParts {
    std::string_view folder;
    std::string_view slash;
    std::string_view name;
    std::size_t size() const { return folder.size() + slash.size() + name.size(); }
};

AbsoluteParts PartsOf(std::string_view name, std::string_view currentFolder) {
    if (IsAbsolute(name))
        return {{}, {}, name};
    while (name.size() > 2 && name.substr(0, 2) == "./")
        name.remove_prefix(2);
    const bool slash = currentFolder.empty() || currentFolder.back() != '/';
    return {currentFolder, slash ? "/" : "", name};
}

// Calls visit(name) for each name of a list that is not empty.
template <class Visit> void ForEachListed(std::string_view list, char separator, Visit&& visit) {
    while (!list.empty()) {
        const void* found = std::memchr(list.data(), separator, list.size());
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - list.data())
                  : list.size();
        if (end > 0)
            visit(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
}

} // namespace

std::string AbsoluteName(std::string_view name, std::string_view currentFolder) {
    const AbsoluteParts parts = PartsOf(name, currentFolder);
    std::string absolute;
    absolute.reserve(parts.size());
    absolute.append(parts.folder).append(parts.slash).append(parts.name);
    return absolute;
}

void NameList::reserve(std::size_t bytes, std::size_t names) {
    m_bytes.reserve(m_bytes.size() + bytes);
    m_ends.reserve(m_ends.size() + names);
}

void NameList::push_back(std::string_view name) {
    m_bytes.append(name);
    m_ends.push_back(m_bytes.size());
}

void NameList::pushAbsolute(std::string_view name, std::string_view currentFolder) {
    const AbsoluteParts parts = PartsOf(name, currentFolder);
    m_bytes.append(parts.folder).append(parts.slash).append(parts.name);
    m_ends.push_back(m_bytes.size());
}

bool NameList::appendListed(std::string_view list, char separator, std::string_view currentFolder) {
    // One look to count and check, so that the copy is made in one block of
    // the right size, and nothing is added when a name cannot be placed.
    std::size_t bytes = 0;
    std::size_t names = 0;
    bool placeable = true;
    ForEachListed(list, separator, [&](std::string_view name) {
        placeable = placeable && (IsAbsolute(name) || !currentFolder.empty());
        bytes += PartsOf(name, currentFolder).size();
        ++names;
    });
    if (!placeable)
        return false;
    reserve(bytes, names);
    ForEachListed(list, separator,
                  [&](std::string_view name) { pushAbsolute(name, currentFolder); });
    return true;
}

void NameList::append(NameList&& other) {
    if (empty()) {
        *this = std::move(other);
    } else {
        const std::size_t shift = m_bytes.size();
        m_bytes.append(other.m_bytes);
        m_ends.reserve(m_ends.size() + other.m_ends.size());
        std::transform(other.m_ends.begin(), other.m_ends.end(), std::back_inserter(m_ends),
                       [shift](std::size_t end) { return end + shift; });
    }
    other.clear();
}

void NameList::erase(std::size_t i) {
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    const std::size_t length = m_ends[i] - begin;
    m_bytes.erase(begin, length);
    const auto later = m_ends.erase(m_ends.begin() + static_cast<std::ptrdiff_t>(i));
    std::for_each(later, m_ends.end(), [length](std::size_t& end) { end -= length; });
}

void NameList::clear() {
    std::string().swap(m_bytes);
    std::vector<std::size_t>().swap(m_ends);
}

} // namespace zembrot
