// SPDX-License-Identifier: MIT
// Writes a fixed set of settings into the folder named on the command line.
// The settings tests run it under a file size limit, to see a write fail half
// way even when the tests themselves run as root.
#include "core/Error.h"
#include "settings/SettingsFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program-folder/ [file-size-limit]\n", argv[0]);
        return 2;
    }
    if (argc > 2) {
        // A write past the limit then fails with EFBIG instead of killing us.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
    }
    zembrot::Settings settings;
    settings.top = 1;
    settings.left = 2;
    settings.width = 3;
    settings.height = 4;
    settings.batchFilePath = "/new/RUN_BAT.BAT";
    settings.mode = 1;
    try {
        zembrot::WriteSettings(zembrot::FilesBesideProgram(argv[1]).settingsFile, settings);
    } catch (const zembrot::Error& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    return 0;
}
