// SPDX-License-Identifier: MIT
// What the list's popup menu does to a long list, over realistic names: Sort
// by Name and Reverse Order with the new list made from the old (the gather is
// part of the cost), Remove Duplicates with the repeats taken out of the list
// in place. Sorting 1,000,000 names must take under 0.5 s.
//
//   build/bench/list_order_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Names.h"
#include "core/ListOrder.h"
#include "core/NaturalOrder.h"
#include "platform/Parallel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

enum class Arrangement { Shuffled, Sorted, EachTwice };

// Realistic names in the list's shape, in the given arrangement; a fixed
// seed, so every run sorts the same list.
zembrot::NameList Names(std::size_t count, Arrangement arrangement) {
    std::vector<std::size_t> numbers(count);
    for (std::size_t i = 0; i < count; ++i)
        numbers[i] = arrangement == Arrangement::EachTwice ? i / 2 : i;
    if (arrangement != Arrangement::Sorted)
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937_64(20261224));
    zembrot::NameList names;
    names.reserve(count * 72, count);
    for (std::size_t i : numbers)
        names.push_back(zembrot::bench::RealisticName(i));
    return names;
}

template <class Rearrange>
void Measure(benchmark::State& state, Arrangement arrangement, const Rearrange& rearrange) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const zembrot::NameList names = Names(count, arrangement);
    for (auto _ : state) {
        zembrot::NameList changed = zembrot::Gathered(names.view(), rearrange(names.view()));
        benchmark::DoNotOptimize(changed.view().bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// As the window sorts: on the threads the process may use.
zembrot::Rows SortedByName(zembrot::NameListView names) {
    return zembrot::NaturalOrder(
        names, zembrot::WorkerThreads(),
        [](std::size_t parts, const std::function<void(std::size_t)>& work) {
            zembrot::InParallel(parts, work);
        });
}

void BM_SortByName_Shuffled(benchmark::State& state) {
    Measure(state, Arrangement::Shuffled, SortedByName);
}

void BM_SortByName_AlreadySorted(benchmark::State& state) {
    Measure(state, Arrangement::Sorted, SortedByName);
}

void BM_RemoveDuplicates_EachTwice(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const zembrot::NameList names = Names(count, Arrangement::EachTwice);
    for (auto _ : state) {
        state.PauseTiming();
        zembrot::NameList list;
        list.reserve(names.bytes(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            list.push_back(names[i]);
        state.ResumeTiming();
        zembrot::NameList removed = list.takeRows(zembrot::LaterRepeats(list.view()));
        benchmark::DoNotOptimize(removed.view().bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReverseOrder(benchmark::State& state) {
    Measure(state, Arrangement::Shuffled,
            [](zembrot::NameListView names) { return zembrot::ReversedRows(names.size()); });
}

} // namespace

BENCHMARK(BM_SortByName_Shuffled)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName_AlreadySorted)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicates_EachTwice)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverseOrder)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
