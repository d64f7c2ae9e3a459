#include "platform/FileContents.h"

#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembrot {

FileContents::~FileContents() {
    if (m_mapped)
        ::munmap(m_mapped, m_mappedSize);
}

std::string_view FileContents::bytes() const {
    if (m_mapped)
        return {static_cast<const char*>(m_mapped), m_mappedSize};
    return m_read;
}

int FileContents::readFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.valid() ? read(file.get()) : errno;
}

int FileContents::readStandardInput() {
    return read(STDIN_FILENO);
}

int FileContents::read(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // A file cut short by another program while it is mapped would end
        // the program with SIGBUS; a list being rewritten meanwhile is no list.
        const auto size = static_cast<std::size_t>(info.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            ::madvise(mapped, size, MADV_WILLNEED);
            m_mapped = mapped;
            m_mappedSize = size;
            return 0;
        }
    }
    return ReadToEnd(fd, m_read, std::numeric_limits<std::size_t>::max());
}

} // namespace zembrot
