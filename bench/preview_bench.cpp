// One update of the batch preview over a long list: the first files expanded,
// the totals of the whole batch counted from the template's sizes.
//
//   build/bench/preview_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Names.h"
#include "engine/BatchPreview.h"
#include "engine/ScriptTemplate.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

void PreviewUpdate(benchmark::State& state, const std::string& script) {
    const zembrot::NameList names =
        zembrot::bench::RealisticNames(static_cast<std::size_t>(state.range(0)));
    // About what a window shows: two screens of 40 lines and a little more.
    const zembrot::PreviewLimits limits{500, 90};
    const zembrot::NameAt nameAt = [&names](std::size_t i) { return names[i]; };
    for (auto _ : state) {
        // The template too, as every keystroke changes the script.
        const zembrot::ScriptTemplate compiled(script, zembrot::PathStyle::Posix);
        benchmark::DoNotOptimize(zembrot::PreviewBatch(compiled, names.size(), nameAt, limits));
    }
    state.counters["names"] = static_cast<double>(names.size());
}

void BM_PreviewUpdate_Quoted(benchmark::State& state) {
    PreviewUpdate(state, zembrot::bench::ShortScript());
}

// An unquoted "$1": every name with a blank is a problem, and the warning
// must find the first of them.
void BM_PreviewUpdate_Unquoted(benchmark::State& state) {
    PreviewUpdate(state, zembrot::bench::ShortScript() + "rm $1\r\n");
}

} // namespace

BENCHMARK(BM_PreviewUpdate_Quoted)
    ->Arg(10000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewUpdate_Unquoted)
    ->Arg(10000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
