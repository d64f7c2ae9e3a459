// The batch run over generated names, writing a real batch file.
#include "bench/Names.h"
#include "engine/BatchRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A window stand-in: the names stay for every iteration, the dialog names the file.
class BenchHost final : public zembrot::BatchHost {
public:
    BenchHost(std::size_t count, std::string script, std::string batch)
        : m_script(std::move(script))
        , m_batch(std::move(batch)) {
        m_names.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m_names.push_back(zembrot::bench::RealisticName(i));
    }
    std::size_t fileCount() const override { return m_names.size(); }
    std::string_view fileName(std::size_t index) const override { return m_names[index]; }
    void clearFiles() override {}
    std::string scriptBytes() const override { return m_script; }
    void setFileCountText(std::string_view) override {}
    void beep() override {}
    void showError(std::string_view) override {}
    std::optional<std::string> executeDialog(const zembrot::FileDialogSpec&) override {
        return m_batch;
    }
    void launch(const std::string&) override {}

private:
    std::vector<std::string> m_names;
    std::string m_script;
    std::string m_batch;
};

std::string BatchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zembrot-bench-" +
           std::to_string(::getpid()) + ".bat";
}

void RunOver(benchmark::State& state, const std::string& script) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string batch = BatchPath();
    BenchHost host(count, script, batch);
    zembrot::BatchState run{1, {}, {}};
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        zembrot::RunBatch(host, run, zembrot::PathStyle::Posix);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    struct stat info {};
    ::stat(batch.c_str(), &info);
    ::unlink(batch.c_str());
    // Over wall time, as a helper thread does the writing; and without
    // UseRealTime(), which would put "/real_time" behind the count in the name.
    const double runs = static_cast<double>(state.iterations());
    state.counters["items_per_second"] = runs * static_cast<double>(count) / seconds;
    state.counters["bytes_per_second"] = runs * static_cast<double>(info.st_size) / seconds;
}

void BM_RunBatch_3Lines6Tokens(benchmark::State& state) {
    RunOver(state, zembrot::bench::ShortScript());
}

void BM_RunBatch_200Lines400Tokens(benchmark::State& state) {
    RunOver(state, zembrot::bench::LongScript());
}

} // namespace

BENCHMARK(BM_RunBatch_3Lines6Tokens)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunBatch_200Lines400Tokens)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
