// SPDX-License-Identifier: MIT
// One update of the batch preview over a long list: the first files expanded,
// the totals of the whole batch counted from the template's sizes, with names
// quoted and as they are; and the check for files that would give the same
// name, which the window runs on a thread of its own after the update.
//
//   build/bench/preview_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Names.h"
#include "engine/BatchPreview.h"
#include "engine/ClashCheck.h"
#include "engine/NamesInMemory.h"
#include "engine/ScriptTemplate.h"

#include <atomic>

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The second argument: 1 for names quoted, 0 for names as they are.
void PreviewUpdate(benchmark::State& state, const std::string& script) {
    const zembrot::NameList names =
        zembrot::bench::RealisticNames(static_cast<std::size_t>(state.range(0)));
    // About what a window shows: two screens of 40 lines and a little more.
    const zembrot::PreviewLimits limits{500, 90};
    const zembrot::NameAt nameAt = [&names](std::size_t i) { return names[i]; };
    const zembrot::ExpansionOptions expansion{state.range(1) != 0, false};
    for (auto _ : state) {
        // The template too, as every keystroke changes the script.
        const zembrot::ScriptTemplate compiled(script, zembrot::PathStyle::Posix, expansion);
        benchmark::DoNotOptimize(zembrot::PreviewBatch(compiled, names.size(), nameAt, limits));
    }
    state.counters["names"] = static_cast<double>(names.size());
}

void BM_PreviewUpdate_Quoted(benchmark::State& state) {
    PreviewUpdate(state, zembrot::bench::ShortScript());
}

// An unquoted "$1": with names as they are every name with a blank is a
// problem, and the warning must find the first of them; quoted, none is.
void BM_PreviewUpdate_Unquoted(benchmark::State& state) {
    PreviewUpdate(state, zembrot::bench::ShortScript() + "rm $1\r\n");
}

// The clash check over every name: the 3-line script's "$4" and
// "$3/done/$4.$5.bak" may each name a file.
void BM_ClashCheck(benchmark::State& state) {
    const zembrot::NameList names =
        zembrot::bench::RealisticNames(static_cast<std::size_t>(state.range(0)));
    const zembrot::NamesInMemory source(names);
    const zembrot::ScriptTemplate compiled(zembrot::bench::ShortScript(),
                                           zembrot::PathStyle::Posix);
    const std::atomic<bool> goOn{false};
    for (auto _ : state)
        benchmark::DoNotOptimize(zembrot::FindClashes(compiled, names.size(), source, 500, goOn));
    state.counters["names"] = static_cast<double>(names.size());
}

} // namespace

BENCHMARK(BM_PreviewUpdate_Quoted)
    ->ArgsProduct({{10000, 1000000}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewUpdate_Unquoted)
    ->ArgsProduct({{10000, 1000000}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClashCheck)->Arg(10000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
