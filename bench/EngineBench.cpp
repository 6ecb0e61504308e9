// The check engine alone: a valid data file generated once into memory, then
// judged again and again by a fresh checker, as the unattended check would
// judge the joined temporary file, without the copy and the file reads.
//
//   lorvik-bench-engine [--records N] [Google Benchmark options]
//
// Bytes and records per second are per core: the figures come from the
// thread's CPU time, which other work on a shared machine does not inflate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "base/Clock.h"
#include "base/KernelLevel.h"
#include "engine/DataChecker.h"
#include "engine/UiServices.h"
#include "tools/generator/DataGenerator.h"

namespace {

using namespace lorvik;

// A run nobody watches: no dialog, and no message box is expected from a
// valid file checked on the day it was made for.
class SilentServices : public NoDialogServices {
public:
    MsgAnswer MessageBox(MsgKind kind, std::string_view, MsgIcon) override {
        ++m_boxes;
        return UnansweredAnswer(kind);
    }
    bool IsInteractive() const override { return false; }
    int Boxes() const { return m_boxes; }

private:
    int m_boxes = 0;
};

constexpr LocalDate kToday{2025, 1, 15};
std::int64_t g_nRecords = 1'000'000;

struct Corpus {
    std::string bytes;
    gen::GenSummary summary;
};

const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        gen::GenOptions options;
        options.today = kToday;
        options.records = g_nRecords;
        c.bytes = gen::GenerateDataFile(options, c.summary);
        return c;
    }();
    return corpus;
}

void BM_CheckInMemory(benchmark::State& state) {
    const Corpus& corpus = TheCorpus();
    const FixedDateClock clock(kToday);

    // The figures mean something only for a file that passes: the rules of
    // a sound record are the path being measured.
    {
        SilentServices ui;
        CDataChecker checker(clock);
        const ErrorNumber result = checker.RunOnData(corpus.bytes, "12345678.01A", corpus.summary.checksum, ui);
        if (result != kErrorSuccess || !checker.Errors().empty() || ui.Boxes() != 0 ||
            checker.AllTotals().nCount11 + checker.AllTotals().nCount32 != g_nRecords) {
            state.SkipWithError("the generated file does not pass the check");
            return;
        }
    }

    for (auto _ : state) {
        state.PauseTiming();
        std::optional<CDataChecker> checker(std::in_place, clock);
        std::string bytes = corpus.bytes;  // RunOnData takes the bytes over
        SilentServices ui;
        state.ResumeTiming();
        benchmark::DoNotOptimize(checker->RunOnData(std::move(bytes), "12345678.01A", corpus.summary.checksum, ui));
        state.PauseTiming();
        checker.reset();  // freeing the copy is not part of the check
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.bytes.size()));
    state.SetItemsProcessed(state.iterations() * g_nRecords);
    state.counters["file_bytes"] = static_cast<double>(corpus.bytes.size());
}

}  // namespace

BENCHMARK(BM_CheckInMemory)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Our own option first; the rest is Google Benchmark's.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0 && i + 1 < argc) {
            g_nRecords = std::atoll(argv[++i]);
        } else if (std::strncmp(argv[i], "--records=", 10) == 0) {
            g_nRecords = std::atoll(argv[i] + 10);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (g_nRecords < 1) {
        std::cerr << "lorvik-bench-engine: --records needs a number of 1 or more\n";
        return 64;
    }
    if (const std::string problem = lorvik::KernelLevelRequestProblem(); !problem.empty()) {
        std::cerr << "lorvik-bench-engine: " << problem << '\n';
        return 64;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 64;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
