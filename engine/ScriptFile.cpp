// SPDX-License-Identifier: MIT
#include "engine/ScriptFile.h"

#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "platform/FileIo.h"
#include "platform/SystemError.h"

namespace zembrot {

ScriptBytes ReadScriptFile(const std::string& fileName) {
    // Only a regular file is read: a pipe would wait for a writer, a device
    // might never end.
    std::string raw;
    if (const int error = ReadRegularFile(fileName, raw, kMaxScriptFileSize)) {
        if (error == kFileTooLargeError)
            throw Error(std::string(kScriptTooLargeText));
        throw Error(CannotOpenFileText(fileName));
    }
    return ScriptFromFileBytes(raw);
}

} // namespace zembrot
