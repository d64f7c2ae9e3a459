// SPDX-License-Identifier: MIT
#include "tests/windows/CmdRuns.h"

#include "tests/plain/TestFolder.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace plain {

namespace {

// The process's environment as a block for CreateProcessW, with PATH and the
// logger's file set as given.
std::wstring Environment(const std::wstring& path, const std::wstring& log) {
    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring_view text(entry);
            const auto named = [&](std::wstring_view name) {
                return text.size() > name.size() && text[name.size()] == L'=' &&
                       CompareStringOrdinal(text.data(), static_cast<int>(name.size()), name.data(),
                                            static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
            };
            if (!named(L"PATH") && !named(L"ARGLOG_FILE") && !named(L"ARGLOG_STATUS"))
                block.append(text) += L'\0';
        }
        FreeEnvironmentStringsW(strings);
    }
    block.append(L"PATH=" + path) += L'\0';
    block.append(L"ARGLOG_FILE=" + log) += L'\0';
    return block += L'\0';
}

HANDLE Inherited(const fs::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + Utf8(path));
    return file;
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length);
}

// Runs one batch and waits for it, or for secondsEach; returns its status.
std::string RunOne(const fs::path& batch, const fs::path& work, const std::wstring& environment,
                   const fs::path& out, const fs::path& err, unsigned secondsEach) {
    const std::wstring cmd = SystemFolder() + L"\\cmd.exe";
    std::wstring line = L"cmd.exe /d /v:off /s /c \"\"" + batch.wstring() + L"\"\"";
    // One start at a time: a child inherits every inheritable handle open at
    // its start, those made for another runner's child too, and Wine's
    // CreateProcessW fails now and then when several start at once.
    static std::mutex starting;
    std::unique_lock lock(starting);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inherited(L"NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = Inherited(out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = Inherited(err, GENERIC_WRITE, CREATE_ALWAYS);
    // A job object ends what the batch started with it, should it hang.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    PROCESS_INFORMATION process{};
    std::wstring block = environment;
    // Wine's CreateProcessW fails now and then with an internal error after
    // some thousand starts; a moment later it starts the same process.
    bool started = false;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        started = CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, block.data(),
                                 work.c_str(), &startup, &process);
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR)
            break;
        if (!started)
            Sleep(100);
    }
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) {
        CloseHandle(job);
        throw std::runtime_error("cannot start cmd.exe for " + Utf8(batch) + ": error " +
                                 std::to_string(GetLastError()));
    }
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    lock.unlock();
    std::string status;
    if (WaitForSingleObject(process.hProcess, secondsEach * 1000) == WAIT_TIMEOUT) {
        TerminateJobObject(job, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        status = "hung";
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = code >= 0xC0000000u ? "crashed" : std::to_string(code);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(job);
    return status;
}

// What cmd.exe printed, from the code page it writes into a file (Wine's:
// the ANSI one), as UTF-8.
std::string PrintedText(const std::string& bytes) {
    if (bytes.empty())
        return bytes;
    const int units =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        units);
    return Utf8(fs::path(wide));
}

// The logger's records: "prog NAME", "line ...", "arg TEXT" ..., "in BYTES",
// ".". The raw command line differs between a value and its placeholder
// however both are quoted, so it is left out.
std::vector<std::vector<std::string>> Commands(const std::string& log) {
    std::vector<std::vector<std::string>> commands;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string_view item = std::string_view(log).substr(at, end - at);
        at = end + 1;
        if (item.starts_with("prog ")) {
            std::string name(item.substr(5));
            for (char& c : name)
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if (name.ends_with(".exe"))
                name.resize(name.size() - 4);
            commands.push_back({name});
        } else if (item.starts_with("arg ") && !commands.empty()) {
            commands.back().emplace_back(item.substr(4));
        } else if (item.starts_with("in ") && !commands.empty()) {
            commands.back().push_back("in");
            commands.back().emplace_back(item.substr(3));
        }
    }
    return commands;
}

// A job's files: c7.bat, c7.log ...
fs::path JobFile(const fs::path& jobs, std::size_t job, std::string_view suffix) {
    std::string name = "c";
    name += std::to_string(job);
    name += suffix;
    return jobs / name;
}

} // namespace

CmdRuns::CmdRuns(const fs::path& logger, const std::vector<std::string>& commands,
                 const fs::path& folder)
    : m_folder(folder)
    , m_bin(folder / "bin") {
    fs::create_directories(m_bin);
    fs::create_directories(m_folder / "jobs");
    for (const std::string& command : commands)
        fs::copy_file(logger, m_bin / PathOf(command + ".exe"),
                      fs::copy_options::overwrite_existing);
}

std::vector<CmdOutcome> CmdRuns::run(const std::vector<std::string>& batches, unsigned runners,
                                     unsigned secondsEach) const {
    const fs::path jobs = m_folder / "jobs";
    for (std::size_t job = 0; job < batches.size(); ++job)
        WriteBytes(JobFile(jobs, job, ".bat"), batches[job]);

    std::vector<CmdOutcome> outcomes(batches.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::string> errors(runners);
    const std::wstring path = m_bin.wstring() + L";" + SystemFolder();
    const auto runner = [&](unsigned index) {
        try {
            // Each runner has a working folder of its own, with files for
            // wildcards to find; what a raw name's redirection writes stays there.
            const fs::path work = m_folder / ("work" + std::to_string(index));
            fs::create_directories(work);
            for (const char* file : {"a", "b", "ab", "a b", "a.txt"})
                WriteBytes(work / file, "");
            for (std::size_t job; (job = next++) < batches.size();) {
                CmdOutcome& outcome = outcomes[job];
                // Under load Wine's cmd.exe now and then cannot start a command
                // it finds, and says it cannot recognize the line: a batch that
                // says so runs once more, with files of its own, and the second
                // run counts.
                for (const char* run : {"", "r"}) {
                    const auto file = [&](std::string_view suffix) {
                        return JobFile(jobs, job, run + std::string(suffix));
                    };
                    outcome.status = RunOne(JobFile(jobs, job, ".bat"), work,
                                            Environment(path, file(".log").wstring()), file(".out"),
                                            file(".err"), secondsEach);
                    outcome.commands = Commands(ReadBytes(file(".log")));
                    outcome.out = PrintedText(ReadBytes(file(".out")));
                    outcome.errors = PrintedText(ReadBytes(file(".err")));
                    if (outcome.errors.find("Can't recognize") == std::string::npos)
                        break;
                }
            }
        } catch (const std::exception& error) {
            errors[index] = error.what();
            next = batches.size();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned index = 0; index < runners; ++index)
        threads.emplace_back(runner, index);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& error : errors) {
        if (!error.empty())
            throw std::runtime_error(error);
    }
    return outcomes;
}

} // namespace plain
