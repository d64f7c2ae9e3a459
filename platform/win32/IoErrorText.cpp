// SPDX-License-Identifier: MIT
#include "platform/IoErrorText.h"

#include "core/DesignedTexts.h"

#include <windows.h>

namespace zembrot {

namespace {

// The program's own text for a batch file that another program holds open:
// on Windows a batch that cmd.exe still runs cannot be replaced under it.
constexpr std::string_view kFileInUseText = "File in use by another program";

std::string TextOf(IoError error) {
    return std::string(IoErrorText(error));
}

} // namespace

// The input/output texts were made for these codes: Win32 keeps the DOS
// error numbers (2 file not found, 3 path not found, 4, 5, 15), and Windows
// tells a missing folder from a missing file itself.
std::string IoErrorText(int errnum, const std::string&) {
    switch (errnum) {
    case ERROR_FILE_NOT_FOUND:
        return TextOf(IoError::FileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return TextOf(IoError::InvalidFilename);
    case ERROR_TOO_MANY_OPEN_FILES:
        return TextOf(IoError::TooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_LOCK_VIOLATION:
        return TextOf(IoError::FileAccessDenied);
    case ERROR_SHARING_VIOLATION:
        return std::string(kFileInUseText);
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
        return TextOf(IoError::InvalidDrive);
    case ERROR_HANDLE_EOF:
        return TextOf(IoError::ReadBeyondEndOfFile);
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return TextOf(IoError::DiskFull);
    default:
        return OtherIoErrorText(errnum);
    }
}

} // namespace zembrot
