// SPDX-License-Identifier: MIT
// Stands in for every command of a batch that the shell differential runs:
// appends to the file that ZEMBROT_RECORDER_LOG names one record of the name
// it was called by, each of its arguments and all of its standard input
// (where a here-document's body arrives), each as "length:bytes" so that any
// byte survives. Prints nothing.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

void AddField(std::string& record, std::string_view bytes) {
    record += std::to_string(bytes.size());
    record += ':';
    record.append(bytes);
    record += '\n';
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const char* log = std::getenv("ZEMBROT_RECORDER_LOG");
    if (log == nullptr || argc < 1)
        return 125;
    std::string record = "command " + std::to_string(argc) + "\n";
    const std::string_view called = argv[0];
    const std::size_t slash = called.rfind('/');
    AddField(record, slash == std::string_view::npos ? called : called.substr(slash + 1));
    for (int i = 1; i < argc; ++i)
        AddField(record, argv[i]);

    std::string input;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        input.append(buffer, static_cast<std::size_t>(got));
    }
    AddField(record, input);

    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 125;
    // One write, so that records of commands running side by side stay whole.
    const bool written = WriteAll(fd, record);
    return ::close(fd) == 0 && written ? 0 : 125;
}
