// SPDX-License-Identifier: MIT
#pragma once

class QString;

// Whether the file carries the read-only mark: no one has write permission,
// or the system does not let this user write it. Root may write such a file,
// but saving over it is refused all the same. A folder, or a file that does
// not exist, is not read-only.
bool IsReadOnlyFile(const QString& fileName);
