#include "platform/PosixLauncher.h"

#include "platform/Error.h"
#include "platform/FileIo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zembrot {

namespace {

constexpr std::string_view kTerminal = "x-terminal-emulator";

// Removes the file when the launch gives up before a child owns it.
class TempFile final {
public:
    explicit TempFile(std::string path)
        : m_path(std::move(path)) {}
    ~TempFile() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

// The batch as /bin/sh reads it: each CR LF becomes LF, other bytes stay.
std::string WithoutCarriageReturns(std::string_view batch) {
    std::string copy;
    copy.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (batch[i] == '\r' && i + 1 < batch.size() && batch[i + 1] == '\n')
            continue;
        copy.push_back(batch[i]);
    }
    return copy;
}

// Writes the copy to a new private temporary file; its path, or empty.
std::string WriteTempCopy(std::string_view copy) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = (dir && *dir) ? dir : "/tmp";
    path += "/zembrot-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    const bool written = WriteAll(fd, copy) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

// The full path of the terminal program, or empty when there is none or no
// display a terminal window could open on.
std::string FindTerminal() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland))
        return {};
    const char* pathVar = std::getenv("PATH");
    std::string_view dirs = pathVar ? pathVar : "";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        std::string candidate(dirs.substr(0, colon));
        if (candidate.empty())
            candidate = ".";
        candidate += '/';
        candidate += kTerminal;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

// In a forked child of a possibly threaded program only async-signal-safe
// calls are made. A child that gives up removes the copy (unless its parent
// will) and reports errno to the launching process.
[[noreturn]] void Fail(int reportFd, int errnum, const char* removeCopy) {
    if (removeCopy)
        ::unlink(removeCopy);
    (void)!::write(reportFd, &errnum, sizeof errnum);
    ::_exit(127);
}

void ResetSignals() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
}

} // namespace

void PosixLauncher::launch(const std::string& batchFile) {
    const Error failure("Unable to run " + batchFile);

    std::string batch;
    if (ReadRegularFile(batchFile, batch, std::numeric_limits<std::size_t>::max()) != 0)
        throw failure;
    TempFile copy(WriteTempCopy(WithoutCarriageReturns(batch)));
    if (copy.path().empty())
        throw failure;

    const std::string terminal = m_options.useTerminal ? FindTerminal() : std::string();
    const bool inTerminal = !terminal.empty();
    // The batch runs in its own folder.
    const std::string folder(FolderPrefix(batchFile));
    const std::string& shell = m_options.interpreter;
    const char* const copyPath = copy.path().c_str();

    // Everything the children need is built before the fork. In a terminal a
    // small wrapper inside it removes the copy, as the terminal program itself
    // may return at once.
    const std::string wrapper = "\"$0\" \"$1\"; status=$?; rm -f -- \"$1\"; exit $status";
    std::vector<const char*> argv;
    if (inTerminal)
        argv = {terminal.c_str(), "-e",          shell.c_str(), "-c",
                wrapper.c_str(),  shell.c_str(), copyPath,      nullptr};
    else
        argv = {shell.c_str(), copyPath, nullptr};
    char* const* const args = const_cast<char* const*>(argv.data());

    // Exec failure is reported through a pipe that a successful exec closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw failure;

    const pid_t first = ::fork();
    if (first < 0) {
        ::close(report[0]);
        ::close(report[1]);
        throw failure;
    }
    if (first == 0) {
        // The first child starts a session of its own and leaves at once: the
        // batch is adopted by init and leaves no zombie here.
        ::close(report[0]);
        ResetSignals();
        ::setsid();
        const pid_t runner = ::fork();
        if (runner < 0)
            Fail(report[1], errno, copyPath);
        if (runner > 0)
            ::_exit(0);

        // The runner execs the terminal, or forks the shell, waits for it and
        // removes the copy.
        if (!inTerminal) {
            const pid_t shellPid = ::fork();
            if (shellPid < 0)
                Fail(report[1], errno, copyPath);
            if (shellPid > 0) {
                ::close(report[1]);
                int status;
                while (::waitpid(shellPid, &status, 0) < 0 && errno == EINTR) {
                }
                ::unlink(copyPath);
                ::_exit(0);
            }
        }
        // The detached shell's parent removes the copy; the terminal has none.
        const char* const removeOnFailure = inTerminal ? copyPath : nullptr;
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            Fail(report[1], errno, removeOnFailure);
        ::execv(args[0], args);
        Fail(report[1], errno, removeOnFailure);
    }

    ::close(report[1]);
    int status;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    // The children own the copy now and remove it, also after a failure.
    copy.release();
    int errnum = 0;
    ssize_t got;
    while ((got = ::read(report[0], &errnum, sizeof errnum)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got != 0)
        throw failure;
}

} // namespace zembrot
