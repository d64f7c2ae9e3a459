// SPDX-License-Identifier: MIT
#include "platform/FolderWalk.h"

#include "core/NamePattern.h"
#include "core/NaturalOrder.h"
#include "platform/Folders.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace zembrot {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Closes a descriptor without touching errno, which the caller still reports.
void CloseKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

// Opens a folder by its absolute path. open() refuses a path of PATH_MAX
// bytes or more, so such a folder is opened one part after another, each
// from the one before, with at most two descriptors open. Returns -1 with
// errno set on a failure.
int OpenFolder(const std::string& path) {
    if (path.size() < PATH_MAX)
        return ::open(path.c_str(), kFolderFlags);
    int fd = ::open("/", kFolderFlags);
    std::size_t from = 0;
    while (fd >= 0 && from < path.size()) {
        const std::size_t end = std::min(path.find('/', from), path.size());
        if (end > from) {
            const std::string part = path.substr(from, end - from);
            const int next = ::openat(fd, part.c_str(), kFolderFlags);
            CloseKeepingErrno(fd);
            fd = next;
        }
        from = end + 1;
    }
    return fd;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// A folder as the file system knows it, whatever the path to it.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};
struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const {
        return std::hash<ino_t>()(id.inode) * 31 + std::hash<dev_t>()(id.device);
    }
};

enum class Kind { Skipped, File, Folder };

// What an entry is, links followed. A link that leads nowhere (its target is
// missing, or is a loop of links) is skipped like any other thing that is no
// file; any other failure is the caller's to count.
Kind EntryKind(DIR* dir, const dirent& entry, int& error) {
    if (entry.d_type == DT_REG)
        return Kind::File;
    if (entry.d_type == DT_DIR)
        return Kind::Folder;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return Kind::Skipped;
    struct stat status {};
    if (::fstatat(::dirfd(dir), entry.d_name, &status, 0) != 0) {
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
            error = errno;
        return Kind::Skipped;
    }
    return S_ISREG(status.st_mode)   ? Kind::File
           : S_ISDIR(status.st_mode) ? Kind::Folder
                                     : Kind::Skipped;
}

// How reading one folder went.
struct FolderRead {
    bool opened = false; // it could be opened (or was walked before)
    int error = 0;       // 0, or the errno of the first failure
};

class Walk final {
public:
    Walk(const NamePattern& pattern, FolderWalk& result)
        : m_pattern(pattern)
        , m_result(result) {}

    // Lists the folder's files into the result and puts its folders before
    // the pending ones, in natural order.
    FolderRead read(const std::string& path);

    bool done() const { return m_pending.empty(); }
    std::string takeNext() {
        std::string next = std::move(m_pending.back());
        m_pending.pop_back();
        return next;
    }

private:
    const NamePattern& m_pattern;
    FolderWalk& m_result;
    std::unordered_set<FolderId, FolderIdHash> m_walked;
    std::vector<std::string> m_pending; // folders still to walk, the next at the back
};

FolderRead Walk::read(const std::string& path) {
    const int fd = OpenFolder(path);
    if (fd < 0)
        return {false, errno};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        CloseKeepingErrno(fd);
        return {false, errno};
    }
    if (!m_walked.insert({status.st_dev, status.st_ino}).second) {
        ::close(fd);
        return {true, 0};
    }
    const Dir dir(::fdopendir(fd));
    if (!dir) {
        CloseKeepingErrno(fd);
        return {false, errno};
    }

    int failure = 0;
    NameList files;
    NameList folders;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0 && failure == 0)
                failure = errno;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name.front() == '.') // ".", ".." and the hidden ones
            continue;
        int error = 0;
        const Kind kind = EntryKind(dir.get(), *entry, error);
        if (error != 0 && failure == 0)
            failure = error;
        if (kind == Kind::File && m_pattern.matches(name))
            files.push_back(name);
        else if (kind == Kind::Folder)
            folders.push_back(name);
    }

    for (const std::size_t row : NaturalOrder(files.view()))
        m_result.names.pushAbsolute(files[row], path);
    const std::string prefix = path == "/" ? path : path + '/';
    const Rows order = NaturalOrder(folders.view());
    for (auto row = order.rbegin(); row != order.rend(); ++row)
        m_pending.push_back(prefix + std::string(folders.view()[*row]));
    return {true, failure};
}

} // namespace

FolderWalk FilesBelowFolder(const std::string& folder, const NamePattern& pattern,
                            std::stop_token stop) {
    FolderWalk result;
    std::string top = folder;
    if (top.empty() || top.front() != '/') {
        const std::optional<std::string> current = CurrentFolder();
        if (!current) {
            result.error = errno != 0 ? errno : ENOENT;
            return result;
        }
        top = top.empty() ? *current : *current + '/' + top;
    }
    while (top.size() > 1 && top.back() == '/')
        top.pop_back();

    Walk walk(pattern, result);
    const FolderRead first = walk.read(top);
    if (!first.opened) {
        result.error = first.error;
        return result;
    }
    const auto unreadable = [&result](const std::string& path, int error) {
        if (result.unreadableFolders++ == 0) {
            result.firstUnreadable = path;
            result.firstUnreadableError = error;
        }
    };
    if (first.error != 0)
        unreadable(top, first.error);
    while (!walk.done()) {
        if (stop.stop_requested()) {
            result.stopped = true;
            break;
        }
        const std::string path = walk.takeNext();
        if (const FolderRead read = walk.read(path); read.error != 0)
            unreadable(path, read.error);
    }
    return result;
}

} // namespace zembrot
