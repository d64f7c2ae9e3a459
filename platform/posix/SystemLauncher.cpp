// SPDX-License-Identifier: MIT
#include "platform/SystemLauncher.h"

#include "core/DesignedTexts.h"
#include "core/FileFields.h"

#include "core/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/posix/BatchLocation.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zembrot {

namespace {

constexpr std::string_view kTerminal = "x-terminal-emulator";
constexpr std::string_view kSystemShell = "/bin/sh";

std::string ShellOf(const SystemLauncher::Options& options) {
    return options.shell.empty() ? std::string(kSystemShell) : options.shell;
}

// What the terminal runs: the batch, then one line with its exit status, and
// a wait for Enter, so the window does not close over the batch's output.
constexpr const char* kInTerminal =
    "\"$0\" \"$1\"; status=$?; "
    "printf 'Batch finished with exit status %d. Press Enter to close.' \"$status\"; "
    "read -r answer; exit \"$status\"";

// The full path of the terminal program, or empty when there is none or no
// display a terminal window could open on.
std::string FindTerminal() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland))
        return {};
    const char* pathVar = std::getenv("PATH");
    std::string_view dirs = pathVar ? pathVar : "";
    // The terminal is started in the batch's folder, so a relative entry (an
    // empty one is the working directory) is made absolute here: there it
    // would name another program, or one the batch's folder provides.
    const std::optional<std::string> workingFolder = CurrentFolder();
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        std::string candidate;
        if (!IsAbsolute(dir) && workingFolder)
            candidate = *workingFolder + '/';
        candidate += dir;
        candidate += '/';
        candidate += kTerminal;
        if (IsAbsolute(candidate) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

// In a forked child of a possibly threaded program only async-signal-safe
// calls are made. A child that gives up reports errno to the launching process.
[[noreturn]] void Fail(int reportFd, int errnum) {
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

// While a batch runs in the foreground, Ctrl+C and Ctrl+\ are the batch's to
// handle, as system() leaves them: the program waits and then reports how it
// ended. The batch gets the dispositions the program had.
class IgnoredInterrupts final {
public:
    IgnoredInterrupts() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &m_interrupt);
        ::sigaction(SIGQUIT, &ignore, &m_quit);
    }
    ~IgnoredInterrupts() { restore(); }
    IgnoredInterrupts(const IgnoredInterrupts&) = delete;
    IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

    // Async-signal-safe, for the child too.
    void restore() const {
        ::sigaction(SIGINT, &m_interrupt, nullptr);
        ::sigaction(SIGQUIT, &m_quit, nullptr);
    }

private:
    struct sigaction m_interrupt {};
    struct sigaction m_quit {};
};

enum class Start { Detached, Foreground };

// Runs args in the folder (an open descriptor). Detached, a first child starts a session of its
// own and leaves at once: the batch is adopted by init and leaves no zombie
// here. In the foreground the batch is the child, and is waited for with the
// interrupts ignored. Returns the wait status of the child waited for.
int RunChild(int folder, char* const* args, Start start, const Error& failure) {
    // Exec failure is reported through a pipe that a successful exec closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw failure;

    std::optional<IgnoredInterrupts> ignored;
    if (start == Start::Foreground)
        ignored.emplace();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        throw failure;
    }
    if (child == 0) {
        ::close(report[0]);
        ResetSignals();
        if (ignored)
            ignored->restore();
        if (start == Start::Detached) {
            ::setsid();
            const pid_t runner = ::fork();
            if (runner < 0)
                Fail(report[1], errno);
            if (runner > 0)
                ::_exit(0);
        }
        if (::fchdir(folder) != 0)
            Fail(report[1], errno);
        ::execv(args[0], args);
        Fail(report[1], errno);
    }

    ::close(report[1]);
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    int errnum = 0;
    ssize_t got;
    while ((got = ::read(report[0], &errnum, sizeof errnum)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got != 0 || (waited < 0 && start == Start::Foreground))
        throw failure;
    return status;
}

} // namespace

void SystemLauncher::launch(const std::string& batchFile) {
    const Error failure(UnableToRunText(batchFile));
    // The shell would only say so in a window that may close at once.
    const BatchLocation batch = LocateBatch(batchFile);
    const std::string terminal = m_options.useTerminal ? FindTerminal() : std::string();
    const std::string shell = ShellOf(m_options);

    // Everything the children need is built before the fork.
    std::vector<const char*> argv;
    if (!terminal.empty())
        argv = {terminal.c_str(),           "-e",   shell.c_str(), "-c", kInTerminal, shell.c_str(),
                batch.nameInFolder.c_str(), nullptr};
    else
        argv = {shell.c_str(), batch.nameInFolder.c_str(), nullptr};
    RunChild(batch.folder.get(), const_cast<char* const*>(argv.data()), Start::Detached, failure);
}

bool SystemLauncher::opensTerminal() const {
    return m_options.useTerminal && !FindTerminal().empty();
}

int SystemLauncher::runInForeground(const std::string& batchFile) {
    const Error failure(UnableToRunText(batchFile));
    const BatchLocation batch = LocateBatch(batchFile);
    const std::string shell = ShellOf(m_options);
    const char* const argv[] = {shell.c_str(), batch.nameInFolder.c_str(), nullptr};
    const int status =
        RunChild(batch.folder.get(), const_cast<char* const*>(argv), Start::Foreground, failure);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace zembrot
