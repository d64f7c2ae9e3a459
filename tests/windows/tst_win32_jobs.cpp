// SPDX-License-Identifier: MIT
// Each file's block of a batch run by cmd.exe as a job of its own, N at a
// time, with its output kept apart and a result for every file; Stop.
#include "platform/BatchJobs.h"
#include "tests/plain/Checks.h"
#include "tests/plain/PlainTest.h"
#include "tests/plain/TestFolder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using plain::ErrorOf;
using plain::PathOf;
using plain::TestFolder;
using plain::WriteBytes;

namespace {

// The batch of the blocks, and where each ends.
std::vector<std::uint64_t> WriteBlocks(const std::string& batch,
                                       const std::vector<std::string>& blocks) {
    std::string bytes;
    std::vector<std::uint64_t> ends;
    for (const std::string& block : blocks) {
        bytes += block;
        // An end is the offset just past its block, counted from the start of the file: blocks of
        // 11 and 23 bytes give 11 and 34. The last end is therefore the size of the file.
        ends.push_back(bytes.size());
    }
    WriteBytes(PathOf(batch), bytes);
    return ends;
}

// Polls the run to its end; the results by file.
std::vector<zembrot::JobResult> RunToEnd(zembrot::BatchJobs& jobs, std::size_t files) {
    // One slot for each file, filled by the file's number, because jobs that run side by side may
    // end in another order. A file that never ran keeps a default result. The number is used as an
    // index unchecked, so the caller passes the count of blocks it started.
    std::vector<zembrot::JobResult> results(files);
    bool finished = false;
    // Results are gathered over all polls, not just the last. The flag lives outside the lambda so
    // that the check below can tell a finished run from a wait that gave up.
    plain::Eventually([&] {
        zembrot::JobsActivity activity = jobs.poll();
        for (zembrot::JobResult& result : activity.ended)
            results[result.file] = std::move(result);
        finished = activity.finished;
        return finished;
    });
    CHECK(finished);
    return results;
}

} // namespace

PLAIN_TEST(EveryFileGetsItsOwnResultAndOutput) {
    const TestFolder folder;
    const std::string batch = folder.name("My Jobs & more\\RUN_BAT.BAT");
    std::filesystem::create_directory(folder.path() / "My Jobs & more");
    const std::vector<std::string> blocks = {
        "@echo one\r\n",
        "@echo two\r\n@exit /b 3\r\n",
        // Blocks share no state: this one's variable is not the next one's.
        "@set MINE=three\r\n@echo %MINE%\r\n",
        "@echo [%MINE%]\r\n@echo here> made.txt\r\n",
    };
    const std::vector<std::uint64_t> ends = WriteBlocks(batch, blocks);
    const auto jobs = zembrot::StartBatchJobs(batch, ends, {.parallel = 2});
    const std::vector<zembrot::JobResult> results = RunToEnd(*jobs, blocks.size());

    // In a batch an unset variable expands to nothing, hence "[]"; a value left over from the
    // third block would show as "[three]". The last block's second echo goes to made.txt and so is
    // missing here.
    const char* outputs[] = {"one\r\n", "two\r\n", "three\r\n", "[]\r\n"};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const plain::Row current("file " + std::to_string(i));
        CHECK_EQUAL(results[i].output, std::string(outputs[i]));
        CHECK_EQUAL(zembrot::StatusText(results[i].status),
                    std::string(i == 1 ? "exit status 3" : "exit status 0"));
    }
    const zembrot::JobCounts counts = jobs->counts();
    CHECK_EQUAL(counts.succeeded, std::size_t{3});
    CHECK_EQUAL(counts.failed, std::size_t{1});
    // In the batch's own folder.
    CHECK(std::filesystem::exists(folder.path() / "My Jobs & more" / "made.txt"));
}

PLAIN_TEST(StopEndsTheRunningJobsAndStartsNoMore) {
    const TestFolder folder;
    const std::string batch = folder.name("RUN_BAT.BAT");
    // The first block loops for ever, so its job can end only by being stopped. With one job at a
    // time, the second block cannot get its turn before that.
    const std::vector<std::string> blocks = {":again\r\n@goto again\r\n", "@echo never\r\n"};
    const auto jobs = zembrot::StartBatchJobs(batch, WriteBlocks(batch, blocks), {.parallel = 1});
    // Makes sure that the stop below meets a job that is really running.
    CHECK_EQUAL(jobs->poll().counts.running, std::size_t{1});
    jobs->stop();
    // Polling goes on after the stop: the run must still report itself finished, although one
    // block was never started.
    const std::vector<zembrot::JobResult> results = RunToEnd(*jobs, blocks.size());
    CHECK_EQUAL(zembrot::StatusText(results[0].status), std::string("stopped"));
    CHECK(jobs->stopped());
    // The block that never started stays counted as waiting.
    CHECK_EQUAL(jobs->counts().waiting, std::size_t{1});
}

PLAIN_TEST(BlocksThatAreNotTheFilesAreRefused) {
    const TestFolder folder;
    const std::string batch = folder.name("RUN_BAT.BAT");
    // Each line is 9 bytes, CR LF included, so the right ends are 9 and 18.
    WriteBytes(PathOf(batch), "@echo a\r\n@echo b\r\n");
    const std::string refused = "Unable to run " + batch;
    // 30 lies past the end of the 18 bytes.
    CHECK_EQUAL(ErrorOf([&] { zembrot::StartBatchJobs(batch, {9, 30}); }), refused);
    // The ends go backwards: the second block would end before the first one does.
    CHECK_EQUAL(ErrorOf([&] { zembrot::StartBatchJobs(batch, {18, 9}); }), refused);
    CHECK_EQUAL(ErrorOf([&] { zembrot::StartBatchJobs(folder.name("missing.bat"), {1}); }),
                "Unable to run " + folder.name("missing.bat"));
    // The ends are right this time, so the missing interpreter alone is the cause of the refusal.
    CHECK_EQUAL(ErrorOf([&] {
                    zembrot::StartBatchJobs(batch, {9, 18},
                                            {.parallel = 1, .interpreter = folder.name("no.exe")});
                }),
                refused);
}
