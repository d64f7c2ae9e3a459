// SPDX-License-Identifier: MIT
#include "platform/posix/BatchLocation.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "core/FileFields.h"

#include <fcntl.h>

namespace zembrot {

namespace {

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

} // namespace

BatchLocation LocateBatch(const std::string& batchFile) {
    const Error failure(UnableToRunText(batchFile));
    BatchLocation batch;
    // Non-blocking, so that a FIFO named as the batch does not hang the program.
    batch.file = FileDescriptor(::open(batchFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!batch.file.valid() || ::fstat(batch.file.get(), &batch.info) != 0)
        throw failure;
    const std::string folder(DirectoryPart(batchFile));
    batch.folder = FileDescriptor(::open(folder.empty() ? "." : folder.c_str(), kFolderFlags));
    if (!batch.folder.valid())
        throw failure;
    // The shell starts in the batch's folder, where a relative name must still find it.
    batch.nameInFolder = IsAbsolute(batchFile) ? batchFile : "./" + batchFile.substr(folder.size());
    return batch;
}

} // namespace zembrot
