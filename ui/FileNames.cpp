#include "ui/FileNames.h"

#include "engine/NameSplit.h"
#include "platform/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

bool IsAbsolute(std::string_view name) {
    return !name.empty() && name.front() == '/';
}

// The pieces of a relative name made absolute: the folder, a "/" when the
// folder has none at its end, and the name without its leading "./".
struct AbsoluteParts {
    std::string_view folder;
    std::string_view slash;
    std::string_view name;
    std::size_t size() const { return folder.size() + slash.size() + name.size(); }
};

AbsoluteParts Parts(std::string_view name, std::string_view currentFolder) {
    while (name.size() > 2 && name.substr(0, 2) == "./")
        name.remove_prefix(2);
    const bool slash = currentFolder.empty() || currentFolder.back() != '/';
    return {currentFolder, slash ? "/" : "", name};
}

} // namespace

// A list's bytes as read: a regular file mapped, or anything else (a pipe, a
// terminal) read to its end.
class FileNames::ListBytes final {
public:
    ListBytes() = default;
    ~ListBytes() {
        if (m_mapped)
            ::munmap(m_mapped, m_size);
    }
    ListBytes(const ListBytes&) = delete;
    ListBytes& operator=(const ListBytes&) = delete;

    std::string_view bytes() const {
        return {m_mapped ? static_cast<const char*>(m_mapped) : m_read.get(), m_size};
    }

    // Returns 0 or the errno of the failure.
    int read(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            // Mapped, the list costs no copy and no fresh memory. (A file
            // cut short by another program while it is mapped would end the
            // run with SIGBUS; a list being rewritten meanwhile is no list.)
            const auto size = static_cast<std::size_t>(info.st_size);
            void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                ::madvise(mapped, size, MADV_WILLNEED);
                m_mapped = mapped;
                m_size = size;
                return 0;
            }
        }
        std::size_t room = std::size_t{1} << 16;
        m_read = std::make_unique_for_overwrite<char[]>(room);
        for (;;) {
            if (m_size == room) {
                auto larger = std::make_unique_for_overwrite<char[]>(room * 2);
                std::memcpy(larger.get(), m_read.get(), m_size);
                m_read = std::move(larger);
                room *= 2;
            }
            const ssize_t got = ::read(fd, m_read.get() + m_size, room - m_size);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (got == 0)
                return 0;
            m_size += static_cast<std::size_t>(got);
        }
    }

private:
    void* m_mapped = nullptr;
    std::unique_ptr<char[]> m_read;
    std::size_t m_size = 0;
};

FileNames::FileNames() = default;
FileNames::~FileNames() = default;
FileNames::FileNames(FileNames&&) noexcept = default;
FileNames& FileNames::operator=(FileNames&&) noexcept = default;

std::string AbsoluteName(std::string_view name, std::string_view currentFolder) {
    if (IsAbsolute(name))
        return std::string(name);
    const AbsoluteParts parts = Parts(name, currentFolder);
    std::string absolute;
    absolute.reserve(parts.size());
    absolute.append(parts.folder).append(parts.slash).append(parts.name);
    return absolute;
}

char* FileNames::allocate(std::size_t size) {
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
        IsAbsolute(name) ? AbsoluteParts{{}, {}, name} : Parts(name, currentFolder);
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
    auto read = std::make_unique<ListBytes>();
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
        if (!IsAbsolute(name) && currentFolder.empty())
            return kNoCurrentFolder;
        names[kept++] = IsAbsolute(name) ? name : copy(name, currentFolder);
    }
    names.resize(kept);
    if (m_names.empty())
        m_names = std::move(names);
    else
        m_names.insert(m_names.end(), names.begin(), names.end());
    return 0;
}

std::vector<std::string> FileNames::strings() const {
    return std::vector<std::string>(m_names.begin(), m_names.end());
}
