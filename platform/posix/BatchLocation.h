// SPDX-License-Identifier: MIT
#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <sys/stat.h>

namespace zembrot {

// A batch file as its shell is given it: open, with its folder open (the
// folder the shell runs in, even if it is renamed or removed meanwhile) and
// its name from that folder.
struct BatchLocation {
    FileDescriptor file;
    struct stat info {};
    FileDescriptor folder;
    std::string nameInFolder; // "./RUN_BAT.BAT", or the full name when it was given
};

// Throws Error "Unable to run <batchFile>" when the file or its folder cannot
// be opened.
BatchLocation LocateBatch(const std::string& batchFile);

} // namespace zembrot
