// Writes a fixed set of settings into the folder named on the command line.
// The settings tests run it as another user or under a file size limit, to
// see refused writes even when the tests themselves run as root.
#include "Error.h"
#include "FakeSettingsTarget.h"
#include "SettingsFile.h"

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
    FakeSettingsTarget target;
    target.top = 1;
    target.left = 2;
    target.width = 3;
    target.height = 4;
    target.script = "/new/RUN_BAT.BAT";
    target.mode = 1;
    try {
        zembrot::WriteSettings(argv[1], target, zembrot::PathStyle::Posix);
    } catch (const zembrot::Error& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    return 0;
}
