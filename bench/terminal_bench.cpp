// SPDX-License-Identifier: MIT
// How fast the run pane's filter turns terminal output into its text, in
// bytes per second of output, fed in the 64 KiB pieces the pane reads:
//   plain     lines as the 1,000 files x 1,000 lines batch prints them (CR LF)
//   coloured  a compiler's coloured messages, several sequences a line
//   progress  a progress line rewritten with CR, then erased to its end
//
//   build/bench/terminal_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/TerminalText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kOutputBytes = std::size_t{32} << 20;
constexpr std::size_t kReadSize = std::size_t{64} << 10;

std::string Repeated(const std::string& (*piece)(std::size_t)) {
    std::string output;
    for (std::size_t i = 0; output.size() < kOutputBytes; ++i)
        output += piece(i);
    return output;
}

// (Built by appending: GCC 12 warns wrongly about "literal" + std::string.)
const std::string& PlainLine(std::size_t i) {
    static std::string line;
    line = "IMG_";
    line += std::to_string(100000 + i / 1000);
    line += " line ";
    line += std::to_string(i % 1000);
    line += "\r\n";
    return line;
}

const std::string& ColouredLine(std::size_t i) {
    static std::string line;
    line = "\x1b[01m\x1b[Ksrc/part";
    line += std::to_string(i % 97);
    line += ".cpp:12:5:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: \x1b[m\x1b[Kunused variable "
            "\x1b[01m\x1b[K'x'\x1b[m\x1b[K [\x1b[01;35m\x1b[K-Wunused\x1b[m\x1b[K]\r\n";
    return line;
}

const std::string& ProgressLine(std::size_t i) {
    static std::string line;
    const std::size_t percent = i % 101;
    line.assign(1, '\r');
    line.append(std::to_string(percent));
    line += "% [";
    line.append(percent / 2, '#');
    line.append(50 - percent / 2, ' ');
    line += "] 12.3 MB/s\x1b[K";
    if (percent == 100)
        line += "\r\n";
    return line;
}

void Filter(benchmark::State& state, const std::string& (*piece)(std::size_t)) {
    const std::string output = Repeated(piece);
    for (auto _ : state) {
        zembrot::TerminalText text;
        for (std::size_t at = 0; at < output.size(); at += kReadSize)
            text.feed(std::string_view(output).substr(at, std::min(kReadSize, output.size() - at)));
        benchmark::DoNotOptimize(text.endedLines());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(output.size()));
}

} // namespace

BENCHMARK_CAPTURE(Filter, plain, PlainLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, coloured, ColouredLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, progress, ProgressLine)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
