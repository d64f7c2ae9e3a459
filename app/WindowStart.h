// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"

#include <optional>
#include <string>

class TForm1;

// Opens the window as the command line asks: the files listed as a drop of
// them would be (in order, as their bytes, the count shown once), and the
// script loaded as "Open Batch Script" would load it, a failure shown in the
// error box once the window is up.
void StartWindow(TForm1& form, zembrot::NameList files,
                 const std::optional<std::string>& scriptFile);
