// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the preview and to the run as a script and its
// names: the first bytes choose the path style, the run's threads, whether
// names are quoted and whether "$6" ... "$8" are tokens, and the size of its
// chunks (small, so that a short batch has many blocks); then the
// script, up to a 0xFF byte, then the names, one a line. What the preview
// shows and counts must be what the run writes: the same text for the files
// it shows, the same bytes and line ends in all; the check over the same
// names agrees, and every clash it finds is of different files.
#include "engine/BatchPreview.h"
#include "engine/BatchWriter.h"
#include "engine/ClashCheck.h"
#include "engine/NamesInMemory.h"
#include "engine/RunCheck.h"
#include "engine/ScriptTemplate.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using zembrot::fuzz::Check;

// The batch file of every run, in a folder of this process's own that goes
// when the process ends.
std::string g_folder;

void RemoveFolder() {
    ::unlink((g_folder + "/run.bat").c_str());
    ::rmdir(g_folder.c_str());
}

const std::string& BatchPath() {
    static const std::string path = [] {
        const char* const temporary = std::getenv("TMPDIR");
        std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") +
                             "/zembrot-preview-fuzz-XXXXXX";
        Check(::mkdtemp(folder.data()) != nullptr, "a folder for the batch");
        g_folder = folder;
        std::atexit(RemoveFolder);
        return folder + "/run.bat";
    }();
    return path;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "the batch reads");
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto style = (data[0] & 1) ? zembrot::PathStyle::Dos : zembrot::PathStyle::Posix;
    const std::size_t threads = 1 + ((data[0] >> 1) & 3u);
    const zembrot::ExpansionOptions expansion{(data[0] & 8) == 0, (data[0] & 16) != 0};
    const std::size_t chunkSize = 1 + data[1] * 8u;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t end = std::min(rest.find('\xff'), rest.size());
    const std::string script(rest.substr(0, end));
    std::vector<std::string> names;
    for (std::size_t from = end + 1; from < rest.size();) {
        const std::size_t stop = std::min(rest.find('\n', from), rest.size());
        names.emplace_back(rest.substr(from, stop - from));
        from = stop + 1;
    }

    const zembrot::ScriptTemplate compiled(script, style, expansion);
    const zembrot::BatchPreview preview = zembrot::PreviewBatch(
        compiled, names.size(), [&names](std::size_t i) { return std::string_view(names[i]); },
        {names.size() + 1, static_cast<std::size_t>(-1), static_cast<std::size_t>(-1)});
    zembrot::BatchWriteOptions options;
    options.threads = threads;
    options.chunkSize = chunkSize;
    zembrot::RunCheck runCheck;
    options.check = &runCheck;
    zembrot::WriteBatchFile(BatchPath(), script, names.size(), zembrot::NamesInMemory(names), style,
                            expansion, options);
    const std::string batch = ReadAll(BatchPath());

    Check(preview.files == names.size(), "every file counted");
    Check(preview.shownFiles == names.size(), "every file shown");
    Check(preview.text == batch, "the preview's text is the batch");
    Check(preview.bytes == batch.size(), "the preview's bytes are the batch's");
    Check(preview.lines == static_cast<std::size_t>(std::count(batch.begin(), batch.end(), '\n')),
          "the preview's lines are the batch's");

    // The check without a window reads the same names through a source.
    const zembrot::NamesInMemory source(names);
    const zembrot::NameTotals totals = zembrot::CountNames(compiled, names.size(), source);
    Check(totals.bytes == preview.bytes && totals.lines == preview.lines &&
              totals.namesWithProblems == preview.namesWithProblems,
          "the check's totals are the preview's");
    // And so does the check the run's threads made on the way.
    const zembrot::NameTotals onTheWay = runCheck.totals();
    Check(onTheWay.bytes == preview.bytes && onTheWay.lines == preview.lines &&
              onTheWay.namesWithProblems == preview.namesWithProblems &&
              (onTheWay.firstProblem ? onTheWay.firstProblem->line : 0) ==
                  (preview.firstProblem ? preview.firstProblem->line : 0),
          "the run's check is the preview's");
    const std::atomic<bool> goOn{false};
    const std::optional<zembrot::ClashReport> clashes =
        zembrot::FindClashes(compiled, names.size(), source, names.size(), goOn);
    Check(clashes && clashes->clashes.size() <= clashes->clashCount, "the clashes are counted");
    const std::optional<zembrot::ClashReport> runClashes =
        runCheck.clashes(compiled, names.size(), source);
    Check(runClashes && runClashes->clashCount == clashes->clashCount,
          "the run finds the same clashes");
    for (const zembrot::Clash& clash : clashes->clashes)
        Check(clash.files >= 2 && clash.first != clash.second, "a clash is of different files");
    return 0;
}
