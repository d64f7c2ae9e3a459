// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The texts the program shows, as it shows them: the error texts without the
// "." that the program's error box adds. The title and the version text are
// part of what a batch and its error boxes hold, so they are written here as
// they stand, not made from the build's version number.
namespace zembrot {

// The title: the caption of the program's error box.
inline constexpr std::string_view kTitleText = "Zembrot V1.00";
// What "$0" stands for.
inline constexpr std::string_view kVersionText = "Zembrot Version 1.00 BETA";

// The run's refusals, shown in the "Error" box after the warning sound.
inline constexpr std::string_view kNoFilesText = "No Files have been selected to process";
inline constexpr std::string_view kNoScriptText = "No script exists to process";

// Why relative names are refused when the current folder is unknown.
inline constexpr std::string_view kNoCurrentFolderText =
    "Cannot find the current folder for the relative names";

// A script file longer than the editor takes.
inline constexpr std::string_view kScriptTooLargeText = "Text greater than 32K";

// The texts that name a file.
inline std::string UnableToRunText(std::string_view batchFile) {
    return "Unable to run " + std::string(batchFile);
}
inline std::string UnableToWriteText(std::string_view settingsFile) {
    return "Unable to write to " + std::string(settingsFile);
}
inline std::string CannotOpenFileText(std::string_view fileName) {
    return "Cannot open file " + std::string(fileName);
}
inline std::string CannotCreateFileText(std::string_view fileName) {
    return "Cannot create file " + std::string(fileName);
}
// A folder that Add Folder could not open, and why.
inline std::string CannotOpenFolderText(std::string_view folder, std::string_view why) {
    return "Cannot open folder " + std::string(folder) + ": " + std::string(why);
}

// The input/output errors of the batch file, by their codes.
enum class IoError {
    FileNotFound = 2,
    InvalidFilename = 3,
    TooManyOpenFiles = 4,
    FileAccessDenied = 5,
    InvalidDrive = 15,
    ReadBeyondEndOfFile = 100,
    DiskFull = 101,
    InvalidNumericInput = 106,
};

constexpr std::string_view IoErrorText(IoError error) {
    switch (error) {
    case IoError::FileNotFound:
        return "File not found";
    case IoError::InvalidFilename:
        return "Invalid filename";
    case IoError::TooManyOpenFiles:
        return "Too many open files";
    case IoError::FileAccessDenied:
        return "File access denied";
    case IoError::InvalidDrive:
        return "Invalid drive";
    case IoError::ReadBeyondEndOfFile:
        return "Read beyond end of file";
    case IoError::DiskFull:
        return "Disk full";
    case IoError::InvalidNumericInput:
        break;
    }
    return "Invalid numeric input";
}

// A name that no file can have: it holds a NUL byte, shown as "\0" (an
// error text is a C string, which would end there).
inline std::string InvalidNameText(std::string_view name) {
    std::string text(IoErrorText(IoError::InvalidFilename));
    text += ": ";
    for (const char c : name) {
        if (c == '\0')
            text += "\\0";
        else
            text += c;
    }
    return text;
}

// Any other input/output error, by its number.
inline std::string OtherIoErrorText(int number) {
    return "I/O error " + std::to_string(number);
}

} // namespace zembrot
