/*
 * Gathers file names as views into memory the object owns: the lists it has read, and blocks that
 * hold copies. A single name is copied, while a list is split where it lies and just its relative
 * names are copied. Both ways of adding append lists and blocks without moving earlier ones, so
 * the views already handed out stay good.
 */
#include "app/FileNames.h"

#include "core/NameSplit.h"
#include "core/PathStyle.h"
#include "platform/FileContents.h"
#include "platform/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The pieces of a relative name made absolute: the folder, a "/" when the
// folder has none at its end, and the name without its leading "./".
struct AbsoluteParts {
    std::string_view folder;
    std::string_view slash;
    std::string_view name;
    std::size_t size() const { return folder.size() + slash.size() + name.size(); }
};

AbsoluteParts Parts(std::string_view name, std::string_view currentFolder) {
    // Asking for more than two characters keeps a name from being stripped to nothing: "././a"
    // becomes "a", but "./" alone stays.
    while (name.size() > 2 && name.substr(0, 2) == "./")
        name.remove_prefix(2);
    const bool slash = currentFolder.empty() || currentFolder.back() != '/';
    return {currentFolder, slash ? "/" : "", name};
}

} // namespace

FileNames::FileNames() = default;
FileNames::~FileNames() = default;
// A move passes on the pointers while the characters stay where they are, so the moved views still
// fit.
FileNames::FileNames(FileNames&&) noexcept = default;
FileNames& FileNames::operator=(FileNames&&) noexcept = default;

std::string AbsoluteName(std::string_view name, std::string_view currentFolder) {
    if (zembrot::IsAbsolute(name))
        return std::string(name);
    const AbsoluteParts parts = Parts(name, currentFolder);
    std::string absolute;
    absolute.reserve(parts.size());
    absolute.append(parts.folder).append(parts.slash).append(parts.name);
    return absolute;
}

char* FileNames::allocate(std::size_t size) {
    // m_blockUsed never passes m_blockSize, so the subtraction cannot wrap. What is left of the
    // old block stays unused: with 76 bytes left, a name of 100 opens a new block. A name longer
    // than kBlockSize gets a block of exactly its size.
    if (size > m_blockSize - m_blockUsed) {
        m_blockSize = std::max(size, kBlockSize);
        m_blockUsed = 0;
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
    }
    char* room = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += size;
    return room;
}

zembrot::NameView FileNames::copy(std::string_view name, std::string_view currentFolder) {
    const AbsoluteParts parts =
        zembrot::IsAbsolute(name) ? AbsoluteParts{{}, {}, name} : Parts(name, currentFolder);
    char* const copy = allocate(parts.size());
    char* at = copy;
    for (const std::string_view piece : {parts.folder, parts.slash, parts.name})
        at = std::copy(piece.begin(), piece.end(), at);
    return {copy, parts.size()};
}

void FileNames::add(std::string_view name, std::string_view currentFolder) {
    m_names.push_back(copy(name, currentFolder));
}

int FileNames::addList(const std::string& path, char separator, std::string_view currentFolder) {
    zembrot::FileDescriptor opened;
    int fd = STDIN_FILENO;
    if (path != "-") {
        opened = zembrot::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!opened.valid())
            return errno;
        fd = opened.get();
    }
    // On the heap, so that handing the pointer to m_lists leaves the object, and the views into
    // it, in place.
    auto read = std::make_unique<zembrot::FileContents>();
    if (const int error = read->read(fd); error != 0)
        return error;
    const std::string_view list = read->bytes();
    m_lists.push_back(std::move(read));

    // The names are kept where the split left them; only relative ones are
    // copied, and empty ones dropped.
    zembrot::NameViews names = zembrot::SplitNames(list, separator);
    std::size_t kept = 0;
    for (const zembrot::NameView name : names) {
        if (name.empty())
            continue;
        if (!zembrot::IsAbsolute(name) && currentFolder.empty())
            return kNoCurrentFolder;
        // Written back into the same vector: kept never runs ahead of the name being read, so
        // "/a", "", "/b" leaves "/a", "/b" and kept at 2.
        names[kept++] = zembrot::IsAbsolute(name) ? name : copy(name, currentFolder);
    }
    names.resize(kept);
    // The first list's views are taken over whole, without a second array.
    if (m_names.empty())
        m_names = std::move(names);
    else
        m_names.insert(m_names.end(), names.begin(), names.end());
    return 0;
}

std::vector<std::string> FileNames::strings() const {
    return std::vector<std::string>(m_names.begin(), m_names.end());
}
