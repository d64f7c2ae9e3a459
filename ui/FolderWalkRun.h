// SPDX-License-Identifier: MIT
#pragma once

#include "platform/FolderWalk.h"

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace zembrot {
class NamePattern;
}

// Walks the folder (its bytes) on a thread of its own, so that a large tree
// or a slow disk does not stop the window. A walk that takes longer than a
// moment shows a progress box over the window, whose Cancel stops it; until
// then the user's input waits. Nothing when the user cancelled. An exception
// of the walk is thrown here, on the window's thread.
std::optional<zembrot::FolderWalk> WalkFolderWhileWaiting(QWidget* parent,
                                                          const std::string& folder,
                                                          const zembrot::NamePattern& pattern);

// What a user is told after the walk's files were added: the folders that
// could not be read and were skipped, or that no file matched. Empty when all
// went well.
QString FolderWalkReport(const zembrot::FolderWalk& walk, const QString& folder,
                         const QString& pattern);
