// SPDX-License-Identifier: MIT
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/RemovedOnSignal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zembrot {

// Reserves blocks for bytes [offset, offset + length) of the file: returns 0 or
// the system's error number (EOPNOTSUPP, on Windows ERROR_NOT_SUPPORTED, where
// the file system cannot). With keepSize the file's size stays as it is, else
// it grows to cover them.
int ReserveBlocks(int fd, std::uint64_t offset, std::uint64_t length, bool keepSize);
// Opens a new file without a name in the open folder: a descriptor, or minus
// the errno of the failure (EOPNOTSUPP, EISDIR or EINVAL where the file system
// has no such files). Windows has none: there a new file is deleted with its
// handle until commit() keeps it, and this gives -ERROR_NOT_SUPPORTED.
int OpenUnnamedFile(int folder, unsigned mode);

// A file's new contents on their way in. As a rule they go into a new file
// beside it that has no name until commit() links it and renames it over the
// old one: a failure, or the program killed at any moment, leaves the old file
// whole and nothing beside it, and a program that still has the old file open
// (a batch still running) keeps reading its own bytes. Where the file system
// has no unnamed files, the new file is a hidden one, removed on every failure
// and on SIGINT, SIGTERM and SIGHUP; one left by SIGKILL is removed by the next
// replacement of the same file once its process has ended.
//
// A symbolic link is followed and its target replaced; an existing file keeps
// its permission bits, and one that is not writable is refused. When the
// folder refuses a new file but the file itself is writable, the file is
// written in place: the caller then reserves the whole new size first, so that
// a full disk is found before a byte changes. Folders and other special files
// are refused without waiting on them (a pipe would block an open() for good).
class FileReplacement final {
public:
    // How the new contents reach the file.
    enum class Way {
        NewFile, // a new file, put in place by commit()
        InPlace, // the file itself: reserve() the new size before writing
        Device,  // a character device or standard output, written as it is
    };

    // The calls a replacement makes that tests replace with failing ones.
    struct Calls {
        WriteFunction write = WriteSome;
        int (*reserve)(int fd, std::uint64_t offset, std::uint64_t length,
                       bool keepSize) = ReserveBlocks;
        int (*openUnnamed)(int folder, unsigned mode) = OpenUnnamedFile;
    };

    struct Options {
        unsigned newFileMode = 0666; // less the umask, for a file that did not exist
        bool syncToDisk = true;      // flush the new file and its folder to disk
        bool deviceInPlace = false;  // a character device (/dev/null) is written as it is
        // A new file's blocks are reserved ahead of the writes in steps of this
        // many bytes (0: none), which makes writing a large file much faster on
        // file systems with delayed allocation.
        std::size_t reserveAhead = 0;
        Calls calls{};
    };

    FileReplacement() = default;
    // Abandons a replacement that was not committed: the new file is removed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Opens the new contents of the file at path. Returns 0 or the system's
    // error number: EISDIR for a folder and EACCES for another special file
    // on POSIX, ERROR_ACCESS_DENIED for both on Windows.
    int open(const std::string& path, const Options& options);
    // Opens standard output instead, whatever it is (a pipe, a terminal, a
    // file), to be written as it is from where it stands. Returns 0 or the errno.
    int openStandardOutput(const Options& options);
    Way way() const { return m_way; }

    // In place: makes sure that the new contents, size bytes in all, fit before
    // any byte of the file changes. Returns 0 or the system's error number
    // (ENOSPC, ERROR_DISK_FULL, for too little room), with the file as it was.
    // Nothing to do on the other ways.
    int reserve(std::uint64_t size);
    // Appends bytes to the new contents. Returns 0 or the system's error number.
    int write(std::string_view bytes);
    // Puts the new contents in place. Returns 0 or the system's error number,
    // after which the old file is as it was (unless it was written in place).
    int commit();

private:
    int openNewFile(unsigned mode);
    int openInPlace(bool device);
    void abandon();

    Options m_options;
    Way m_way = Way::NewFile;
    FileDescriptor m_folder; // where the target lies
    FileDescriptor m_file;
    std::string m_target;
    std::string m_base;                // the target's name in its folder
    std::string m_temporary;           // a new file's name in the folder, while it has one
    RemovedOnSignal m_removedOnSignal; // of m_temporary
    std::uint64_t m_written = 0;
    std::uint64_t m_reserved = 0; // a new file's blocks reserved ahead
    std::size_t m_reserveStep = 0;
};

// Replaces the file's contents as a FileReplacement does, flushed to disk
// before the rename. Returns 0 or the system's error number; no temporary file
// is left behind.
inline int ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    FileReplacement file;
    if (const int error = file.open(path, {}))
        return error;
    if (const int error = file.reserve(bytes.size()))
        return error;
    if (const int error = file.write(bytes))
        return error;
    return file.commit();
}

} // namespace zembrot
