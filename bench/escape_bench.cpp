// SPDX-License-Identifier: MIT
// The cost of writing names for their place in a script, on one thread: the
// size counted first, then the bytes written into a buffer, as the batch
// writer will do it. Plain names (nothing to escape), names that all need
// escaping (a blank, a single quote and a dollar in each), and the same bytes
// copied unchanged for comparison, in five places of a script; and the one
// look at a plain name that tells it needs nothing at any of the six points
// of the 3-line script. Then the shell lexer over 8K to 128K of nested
// quoting, whose cost per byte must not grow with the size.
//
//   build/bench/escape_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Names.h"
#include "engine/NameEscaper.h"
#include "engine/ShellLexer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zembrot::PathStyle;

constexpr std::size_t kNames = 100000;

struct Place {
    PathStyle style;
    const char* script; // up to the name
};
// Arguments of the escape benchmarks.
constexpr std::array<Place, 5> kPlaces = {{
    {PathStyle::Posix, "cp "},            // 0: unquoted
    {PathStyle::Posix, "cp \""},          // 1: double quotes
    {PathStyle::Posix, "cat <<EOF\n"},    // 2: here-document
    {PathStyle::Posix, "cp \"`cat \\\""}, // 3: double quotes in backquotes in double quotes
    {PathStyle::Dos, "copy "},            // 4: cmd, unquoted
}};

zembrot::NameEscaper EscaperFor(const Place& place) {
    zembrot::ShellLexer lexer(place.style);
    lexer.feedScript(place.script);
    return zembrot::NameEscaper(lexer.slot());
}

// Realistic names with nothing any shell acts on.
zembrot::NameList PlainNames() {
    zembrot::NameList names;
    for (std::size_t i = 0; i < kNames; ++i) {
        std::string name = zembrot::bench::RealisticName(i);
        for (char& c : name) {
            if (c == ' ')
                c = '_';
        }
        names.push_back(name);
    }
    return names;
}

// Realistic names that every place must escape.
zembrot::NameList EscapingNames() {
    zembrot::NameList names;
    for (std::size_t i = 0; i < kNames; ++i) {
        std::string name = zembrot::bench::RealisticName(i);
        name.insert(name.rfind('/') + 1, "it's a $");
        names.push_back(name);
    }
    return names;
}

void Report(benchmark::State& state, std::size_t bytesPerRound) {
    const double rounds = static_cast<double>(state.iterations());
    state.counters["ns_per_name"] =
        benchmark::Counter(rounds * static_cast<double>(kNames) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(rounds * static_cast<double>(bytesPerRound)));
}

void Escape(benchmark::State& state, const zembrot::NameList& names) {
    const zembrot::NameEscaper escaper =
        EscaperFor(kPlaces[static_cast<std::size_t>(state.range(0))]);
    std::vector<char> buffer;
    std::size_t written = 0;
    for (auto _ : state) {
        std::size_t size = 0;
        for (std::size_t i = 0; i < names.size(); ++i)
            size += escaper.escapedSize(names[i]);
        buffer.resize(size);
        char* to = buffer.data();
        for (std::size_t i = 0; i < names.size(); ++i)
            to = escaper.writeEscaped(names[i], to);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
        written = size;
    }
    Report(state, written);
}

void BM_EscapePlainNames(benchmark::State& state) {
    const zembrot::NameList names = PlainNames();
    Escape(state, names);
}

void BM_EscapeNamesThatAllNeedIt(benchmark::State& state) {
    const zembrot::NameList names = EscapingNames();
    Escape(state, names);
}

// One look at each plain name for all six insertion points of the 3-line script.
void BM_ScreenPlainNames(benchmark::State& state) {
    const zembrot::NameList names = PlainNames();
    zembrot::NameScreen screen;
    zembrot::ShellLexer lexer(PathStyle::Posix);
    const std::string script = zembrot::bench::ShortScript();
    for (std::size_t from = 0, at; (at = script.find('$', from)) != std::string::npos;
         from = at + 2) {
        lexer.feedScript(std::string_view(script).substr(from, at - from));
        screen.add(zembrot::NameEscaper(lexer.slot()));
        lexer.feedValue();
    }
    std::size_t changing = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < names.size(); ++i)
            changing += screen.mayChange(names[i]);
        benchmark::DoNotOptimize(changing);
    }
    if (changing != 0)
        state.SkipWithError("a plain name did not pass the screen");
    Report(state, 0);
}

// What writing the names as they are costs: the sizes added up, the bytes copied.
void BM_CopyPlainNames(benchmark::State& state) {
    const zembrot::NameList names = PlainNames();
    std::vector<char> buffer;
    std::size_t written = 0;
    for (auto _ : state) {
        std::size_t size = 0;
        for (std::size_t i = 0; i < names.size(); ++i)
            size += names[i].size();
        buffer.resize(size);
        char* to = buffer.data();
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::memcpy(to, names[i].data(), names[i].size());
            to += names[i].size();
        }
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
        written = size;
    }
    Report(state, written);
}

// Scripts of nested quoting of one kind, about `size` bytes long. The last
// two are the worst cases of the here-documents' bookkeeping: subshells
// nested on lines of their own, and many here-documents waiting on one line.
std::string NestedScript(int kind, std::size_t size) {
    static constexpr std::array<const char*, 5> kPieces = {"\"$(cat ", "${X:-", "$(cat <<E\n",
                                                           "cp \"$4\" '$5' `x` # it's\n", "(\n"};
    std::string script;
    if (kind == 5) {
        while (script.size() < size / 2)
            script += "<<a ";
        script += '\n';
        while (script.size() < size)
            script += "a\n";
        return script;
    }
    while (script.size() < size)
        script += kPieces[static_cast<std::size_t>(kind)];
    return script;
}

void BM_LexNestedQuoting(benchmark::State& state) {
    const std::string script =
        NestedScript(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        zembrot::ShellLexer lexer(PathStyle::Posix);
        lexer.feedScript(script);
        benchmark::DoNotOptimize(lexer.openAtEnd());
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["ns_per_byte"] =
        benchmark::Counter(rounds * static_cast<double>(script.size()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Values deep inside quoting: the context of each costs the same at any depth.
void BM_LexValuesDeepInQuoting(benchmark::State& state) {
    std::string opening;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        opening += "\"$(";
    constexpr std::size_t kValues = 1000;
    // A value and a blank leave the depth as it is.
    zembrot::ShellLexer lexer(PathStyle::Posix);
    lexer.feedScript(opening);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kValues; ++i) {
            benchmark::DoNotOptimize(lexer.slot());
            lexer.feedValue();
            lexer.feedScript(" ");
        }
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["ns_per_value"] =
        benchmark::Counter(rounds * static_cast<double>(kValues) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_CopyPlainNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EscapePlainNames)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPlainNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EscapeNamesThatAllNeedIt)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
// Kinds: 0 "$( in double quotes, 1 ${X:- words, 2 here-documents in $(, 3
// plain lines, 4 subshells on lines of their own, 5 here-documents waiting.
BENCHMARK(BM_LexNestedQuoting)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {8 << 10, 32 << 10, 128 << 10}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LexValuesDeepInQuoting)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
