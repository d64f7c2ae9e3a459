// SPDX-License-Identifier: MIT
#pragma once

#include "engine/BatchPreview.h"
#include "ui/PreviewView.h"
#include "ui/ScriptFile.h"

// The preview in the editor's characters: the script's bytes decoded in the
// script's encoding, the names as the file system's names decode, the line of
// the files not shown at the end.
PreviewContent PreviewContentOf(const zembrot::BatchPreview& preview, ScriptEncoding encoding);
