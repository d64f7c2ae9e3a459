#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrot {

// All the bytes a descriptor gives, kept for as long as this lives: a regular
// file is mapped (no copy, and no fresh memory), anything else (a pipe, a
// terminal) is read to its end.
class FileContents final {
public:
    FileContents() = default;
    ~FileContents();
    FileContents(const FileContents&) = delete;
    FileContents& operator=(const FileContents&) = delete;

    // Each returns 0 or the errno of the failure.
    int read(int fd);
    // The file at path, opened for reading.
    int readFile(const std::string& path);
    int readStandardInput();
    std::string_view bytes() const;

private:
    void* m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    std::string m_read;
};

} // namespace zembrot
