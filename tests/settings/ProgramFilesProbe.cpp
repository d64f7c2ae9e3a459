// SPDX-License-Identifier: MIT
// Prints where this program, run from wherever it was copied, keeps its files:
// the settings file, the run file's folder and the dialogs' first folder, one
// a line, or "none". The location tests copy it into folders of each kind.
#include "settings/ProgramFiles.h"

#include <cstdio>
#include <optional>

int main() {
    const std::optional<zembrot::ProgramFiles> files =
        zembrot::ChooseProgramFiles(zembrot::FindProgramFacts());
    if (!files) {
        std::fputs("none\n", stdout);
        return 0;
    }
    for (const std::string* path :
         {&files->settingsFile, &files->programDirectory, &files->dialogDirectory}) {
        std::fwrite(path->data(), 1, path->size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
