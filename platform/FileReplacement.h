#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <string_view>

namespace zembrot {

// A file's new contents on their way in: they go into a new file beside it,
// which commit() renames over the old one. A failure leaves the old file
// whole, and a program that still has the old file open (a batch still
// running) keeps reading its own bytes. A symbolic link is followed and its
// target replaced; an existing file keeps its permission bits, and one that is
// not writable is refused. When the folder refuses a new file but the file
// itself is writable, it is written in place. Folders and other special files
// are refused without waiting on them (a pipe would block an open() for good).
class FileReplacement final {
public:
    struct Options {
        unsigned newFileMode = 0666; // less the umask, for a file that did not exist
        bool syncToDisk = true;      // flush the new file and its folder to disk
        bool deviceInPlace = false;  // a character device (/dev/null) is written as it is
    };

    FileReplacement() = default;
    // Abandons a replacement that was not committed: the new file is removed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Opens the new contents of the file at path. Returns 0 or the errno of the
    // failure: EISDIR for a folder, EACCES for another special file.
    int open(const std::string& path, const Options& options);
    // Where the new contents are written.
    int fd() const { return m_file.get(); }
    // Puts the new contents in place. Returns 0 or the errno of the failure,
    // after which the old file is as it was (unless it was written in place).
    int commit();

private:
    int openInPlace(const std::string& target, bool truncate);
    void abandon();

    FileDescriptor m_file;
    std::string m_target;
    std::string m_temporary; // empty when the file is written in place
    bool m_syncToDisk = true;
};

// Replaces the file's contents as a FileReplacement does, flushed to disk
// before the rename. Returns 0 or the errno of the failure; no temporary file
// is left behind.
int ReplaceFileBytes(const std::string& path, std::string_view bytes);

} // namespace zembrot
