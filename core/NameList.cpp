// SPDX-License-Identifier: MIT
#include "core/NameList.h"

#include "core/Ascii.h"
#include "core/PathStyle.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zembrot {

namespace {

// A name made absolute, in pieces: the folder, a separator when the folder has
// none at its end, and the name without its leading "./" (".\" on Windows).
// An absolute name is its own last piece.
struct AbsoluteParts {
    std::string_view folder;
    std::string_view slash;
    std::string_view name;
    std::size_t size() const { return folder.size() + slash.size() + name.size(); }
};

constexpr char kPosixSeparator = '/';
constexpr char kDosSeparator = '\\';

bool HasDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':';
}

bool SameDrive(std::string_view a, std::string_view b) {
    return HasDrive(a) && HasDrive(b) && AsciiLower(a[0]) == AsciiLower(b[0]);
}

AbsoluteParts PartsOf(std::string_view name, std::string_view currentFolder, PathStyle style) {
    if (IsAbsolute(name, style))
        return {{}, {}, name};
    const bool dos = style == PathStyle::Dos;
    const std::string_view separator(dos ? &kDosSeparator : &kPosixSeparator, 1);
    // DOS names may lack only part of a full path: "\x" its drive, "C:x" the
    // current folder of its drive (taken as its root when that is another
    // drive than the current folder's).
    if (dos && !name.empty() && IsFolderSeparator(name[0], style))
        return {currentFolder.substr(0, HasDrive(currentFolder) ? 2 : 0), {}, name};
    if (dos && HasDrive(name)) {
        if (!SameDrive(name, currentFolder))
            return {name.substr(0, 2), separator, name.substr(2)};
        name.remove_prefix(2);
    }
    while (name.size() > 2 && name[0] == '.' && IsFolderSeparator(name[1], style))
        name.remove_prefix(2);
    const bool slash = currentFolder.empty() || !IsFolderSeparator(currentFolder.back(), style);
    return {currentFolder, slash ? separator : std::string_view(), name};
}

} // namespace

std::string AbsoluteName(std::string_view name, std::string_view currentFolder, PathStyle style) {
    const AbsoluteParts parts = PartsOf(name, currentFolder, style);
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
    const AbsoluteParts parts = PartsOf(name, currentFolder, kNativePathStyle);
    m_bytes.append(parts.folder).append(parts.slash).append(parts.name);
    m_ends.push_back(m_bytes.size());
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

void NameList::truncate(std::size_t count) {
    if (count >= size())
        return;
    m_bytes.resize(count == 0 ? 0 : m_ends[count - 1]);
    m_ends.resize(count);
}

NameList NameList::takeRows(std::span<const std::size_t> rows) {
    NameList taken;
    if (rows.empty())
        return taken;
    std::size_t takenBytes = 0;
    for (const std::size_t row : rows)
        takenBytes += (*this)[row].size();
    taken.reserve(takenBytes, rows.size());
    // The kept names move down over the taken ones, in place: no second copy
    // of a long list. Each name's end is read before its slot can be written.
    std::size_t next = 0; // the next row to take
    std::size_t begin = 0;
    std::size_t keptBytes = 0;
    std::size_t keptNames = 0;
    for (std::size_t i = 0; i < size(); ++i) {
        const std::size_t end = m_ends[i];
        const std::string_view name(m_bytes.data() + begin, end - begin);
        begin = end;
        if (next < rows.size() && rows[next] == i) {
            taken.push_back(name);
            ++next;
            continue;
        }
        std::memmove(m_bytes.data() + keptBytes, name.data(), name.size());
        keptBytes += name.size();
        m_ends[keptNames++] = keptBytes;
    }
    m_bytes.resize(keptBytes);
    m_ends.resize(keptNames);
    return taken;
}

void NameList::putBackRows(std::span<const std::size_t> rows, NameList&& names) {
    NameList merged;
    merged.reserve(bytes() + names.bytes(), size() + names.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The kept names that stood before this one.
        while (merged.size() < rows[i] && kept < size())
            merged.push_back((*this)[kept++]);
        merged.push_back(names[i]);
    }
    while (kept < size())
        merged.push_back((*this)[kept++]);
    *this = std::move(merged);
    names.clear();
}

void NameList::clear() {
    std::string().swap(m_bytes);
    std::vector<std::size_t>().swap(m_ends);
}

NameList Gathered(NameListView names, std::span<const std::size_t> rows) {
    std::size_t total = 0;
    for (std::size_t row : rows)
        total += names[row].size();
    NameList gathered;
    gathered.reserve(total, rows.size());
    for (std::size_t row : rows)
        gathered.push_back(names[row]);
    return gathered;
}

} // namespace zembrot
