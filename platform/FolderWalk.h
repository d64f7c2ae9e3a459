// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"

#include <cstddef>
#include <stop_token>
#include <string>

namespace zembrot {

class NamePattern;

// What a walk below a folder found.
struct FolderWalk final {
    // The files, as absolute names in the bytes the file system spells them.
    NameList names;
    // The errno when the folder itself could not be opened; then nothing
    // else was looked at.
    int error = 0;
    // Folders below it that could not be opened or read to their end: they
    // were skipped (what was read of them is listed) and the walk went on.
    std::size_t unreadableFolders = 0;
    std::string firstUnreadable; // the first of them, for the message
    int firstUnreadableError = 0;
    // The walk was stopped before its end; the names found so far are kept.
    bool stopped = false;
};

// The files below the folder, in every folder beneath it, whose names match
// the pattern: each folder's own files first, in natural order, then each of
// its folders in natural order, walked whole before the next (as ls -R goes),
// so the files seen together in one folder stay together in the list, and a
// folder's pictures come before those of its albums. Hidden entries (a name
// starting with ".") are left out, as a file manager hides them: a
// ".thumbnails" or ".git" folder is no one's pictures.
// Links are followed, to files and to folders, as opening the folder in a
// file manager would; a link to a file is listed under its own name. Each
// folder is walked once, whatever the ways to it: a link back up (a loop), or
// a second link to the same folder, adds nothing. Only regular files are
// listed: no FIFO, device or socket, and no link that leads nowhere.
//
// A relative folder is taken from the current one. At most two file
// descriptors are open at any time, however deep the tree, and a path
// longer than PATH_MAX is still walked. The stop token is looked at between
// folders.
FolderWalk FilesBelowFolder(const std::string& folder, const NamePattern& pattern,
                            std::stop_token stop = {});

} // namespace zembrot
