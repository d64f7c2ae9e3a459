// SPDX-License-Identifier: MIT
// The batch run over generated names, writing a real batch file. Each run's
// file is removed before it, outside the clock. Besides time per name and
// byte, each case says how much heap memory a run held at most above what was
// held before it (peak_MiB), which must not grow with the number of names.
//
//   build/bench/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Names.h"
#include "engine/BatchRun.h"
#include "engine/NamesInMemory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string BatchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zembrot-bench-" +
           std::to_string(::getpid()) + ".bat";
}

// The heap bytes held now, and the most held since the last reset: every
// allocation of the program goes through the operators at the end.
std::atomic<std::size_t> g_heapNow{0};
std::atomic<std::size_t> g_heapPeak{0};

void ResetHeapPeak() {
    g_heapPeak = g_heapNow.load();
}

void RunOver(benchmark::State& state, const std::string& script, bool dollars) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string batch = BatchPath();
    // The names in one block, as the window's list holds them, kept for
    // every iteration; the dialog names the file.
    const zembrot::NameList names = zembrot::bench::RealisticNames(count, dollars);
    zembrot::RunRequest request;
    const zembrot::NamesInMemory source(names);
    request.fileCount = names.size();
    request.names = &source;
    request.script = script;
    request.mode = zembrot::kSaveMode;
    request.style = zembrot::PathStyle::Posix;
    request.askBatchFile = [&batch] { return std::optional<std::string>(batch); };
    std::string batchFilePath;
    double seconds = 0;
    ResetHeapPeak();
    const std::size_t heldBefore = g_heapNow;
    for (auto _ : state) {
        ::unlink(batch.c_str());
        const auto start = std::chrono::steady_clock::now();
        zembrot::RunBatch(request, batchFilePath);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    const double peak = static_cast<double>(g_heapPeak - heldBefore);

    struct stat info {};
    ::stat(batch.c_str(), &info);
    ::unlink(batch.c_str());
    // Over wall time, as several threads do the work.
    const double runs = static_cast<double>(state.iterations());
    state.counters["items_per_second"] = runs * static_cast<double>(count) / seconds;
    state.counters["bytes_per_second"] = runs * static_cast<double>(info.st_size) / seconds;
    state.counters["ns_per_name"] = seconds * 1e9 / (runs * static_cast<double>(count));
    state.counters["peak_MiB"] = peak / (1024 * 1024);
}

void BM_RunBatch_3Lines6Tokens(benchmark::State& state) {
    RunOver(state, zembrot::bench::ShortScript(), false);
}

// Names that all hold "$" and tokens cost what others cost.
void BM_RunBatch_3Lines6Tokens_NamesWithDollars(benchmark::State& state) {
    RunOver(state, zembrot::bench::ShortScript(), true);
}

void BM_RunBatch_200Lines400Tokens(benchmark::State& state) {
    RunOver(state, zembrot::bench::LongScript(), false);
}

} // namespace

BENCHMARK(BM_RunBatch_3Lines6Tokens)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunBatch_3Lines6Tokens_NamesWithDollars)
    ->Arg(10000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunBatch_200Lines400Tokens)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Every allocation notes its size in front of the block it returns.
namespace {
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* const block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    const std::size_t now = g_heapNow += size;
    for (std::size_t peak = g_heapPeak;
         now > peak && !g_heapPeak.compare_exchange_weak(peak, now);) {
    }
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept {
    if (!pointer)
        return;
    char* const block = static_cast<char*>(pointer) - kHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    g_heapNow -= size;
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    Release(pointer);
}
