/*
 * Opens a FileReplacement, writes the bytes and commits, stopping at the first error.
 */
#include "platform/ReplaceFile.h"

#include "platform/FileIo.h"
#include "platform/FileReplacement.h"

namespace zembrot {

int ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    FileReplacement file;
    if (const int error = file.open(path, {}))
        return error;
    // Returning before commit() keeps a partial write from being renamed over path.
    if (const int error = WriteAll(file.fd(), bytes))
        return error;
    return file.commit();
}

} // namespace zembrot
