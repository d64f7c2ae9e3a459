#pragma once

#include "core/NameSplit.h"
#include "platform/FileContents.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// File names in the order they were added, each kept absolute. A list read
// from a file stays in memory as it was read (a regular file is mapped), and
// its absolute names are views into it: a million names cost little more
// than their bytes, and reading them little more than finding their ends.
class FileNames final {
public:
    FileNames();
    ~FileNames();
    FileNames(FileNames&&) noexcept;
    FileNames& operator=(FileNames&&) noexcept;
    FileNames(const FileNames&) = delete;
    FileNames& operator=(const FileNames&) = delete;

    // Adds a copy of the name; a relative one is made absolute against currentFolder.
    void add(std::string_view name, std::string_view currentFolder);

    // Adds the names listed in the file at path, or on standard input for
    // "-", each ended by separator ("\n", or "\0" as find -print0 writes
    // them); the last needs none, and empty names are skipped. Returns 0, the
    // errno of the failure to open or read the list, or kNoCurrentFolder when
    // the list holds a relative name and currentFolder is empty (unknown):
    // nothing is added then.
    int addList(const std::string& path, char separator, std::string_view currentFolder);
    static constexpr int kNoCurrentFolder = -1;

    std::size_t size() const { return m_names.size(); }
    std::string_view operator[](std::size_t index) const { return m_names[index]; }
    std::vector<std::string> strings() const;

private:
    // Room for size bytes that never moves, so that views into it stay valid.
    char* allocate(std::size_t size);
    // A copy of the name, made absolute.
    zembrot::NameView copy(std::string_view name, std::string_view currentFolder);

    zembrot::NameViews m_names;
    std::vector<std::unique_ptr<zembrot::FileContents>> m_lists; // the lists as read
    std::vector<std::unique_ptr<char[]>> m_blocks;               // the copies made
    std::size_t m_blockSize = 0;                                 // of the last block
    std::size_t m_blockUsed = 0;
};

// The name made absolute: a relative name goes after currentFolder and a "/",
// without a leading "./", since the batch runs in another folder.
std::string AbsoluteName(std::string_view name, std::string_view currentFolder);
