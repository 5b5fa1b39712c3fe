// Start-up to the first frame, as the program does it: engine, platform modules (headless
// renderer at 720x1280, or a window when a display is there), scene load, first Step. For the
// main scene and for a generated 10,000-item catalogue (tools/catalogue_gen writes it):
//   Fresh/...    a new process each time, fork to first frame, with its peak memory: the
//                figures that count;
//   StartUp/...  the same steps repeated in this process (warm), for profiling;
//   LoadOnly/... the scene file alone (read, parse, build, set fields).
//
// Compare with bare_first_frame, which draws the same first frame's pictures with bare SDL2.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/registry.h"
#include "bench/engine_startup.h"
#include "bench/fresh_process.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/storage/paths.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using bench_support::DataFolder;
using bench_support::kContent;
using bench_support::kMainScene;
using bench_support::StartUp;
const std::string kCatalogueScene = "/tmp/dressup_catalogue/main_10000.json";

// Start-ups in new processes: the time of each is the iteration's time.
void Fresh(benchmark::State& state, const std::string& scene, bool headless) {
    std::error_code ec;
    if (!fs::exists(scene, ec)) {
        state.SkipWithError(
            (scene + " is missing: run tools/catalogue_gen/catalogue_gen.py first").c_str());
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        bench_support::FreshRun run;
        std::string error;
        if (!bench_support::RunFresh(bench_support::EngineChildArgs(scene, headless), run, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(run.ms / 1000.0);
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}

void Run(benchmark::State& state, const std::string& scene, bool headless) {
    std::error_code ec;
    if (!fs::exists(scene, ec)) {
        state.SkipWithError(
            (scene + " is missing: run tools/catalogue_gen/catalogue_gen.py first").c_str());
        return;
    }
    int sprites = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<DataFolder>();
        state.ResumeTiming();
        std::string error;
        auto engine = StartUp(scene, headless, data->path, error);
        state.PauseTiming();
        if (!engine) {
            state.SkipWithError(error.c_str());
            break;
        }
        sprites = engine->GetModule<Renderer>()->SpritesDrawn();
        engine.reset();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["sprites_drawn"] = sprites;
}

void MainSceneHeadless(benchmark::State& state) {
    Run(state, kMainScene, true);
}
void Catalogue10000Headless(benchmark::State& state) {
    Run(state, kCatalogueScene, true);
}
void MainSceneWindow(benchmark::State& state) {
    Run(state, kMainScene, false);
}
void Catalogue10000Window(benchmark::State& state) {
    Run(state, kCatalogueScene, false);
}

// The scene file alone: read, parse, build every object and set every field, nothing created
// or drawn. What the catalogue's size costs, without the fixed costs around it.
void LoadOnly(benchmark::State& state, const std::string& scene) {
    std::error_code ec;
    if (!fs::exists(scene, ec)) {
        state.SkipWithError(
            (scene + " is missing: run tools/catalogue_gen/catalogue_gen.py first").c_str());
        return;
    }
    DataFolder data;
    for (auto _ : state) {
        state.PauseTiming();
        EngineConfig cfg;
        cfg.contentDir = kContent;
        cfg.dataDir = data.path;
        auto engine = std::make_unique<bench_support::GameEngine>(cfg);
        state.ResumeTiming();
        Result<> r = engine->LoadScene(scene, /*runCreation=*/false);
        state.PauseTiming();
        if (!r.ok()) {
            state.SkipWithError(("cannot load " + scene).c_str());
            break;
        }
        engine.reset();
        state.ResumeTiming();
    }
}
void LoadOnlyMainScene(benchmark::State& state) {
    LoadOnly(state, kMainScene);
}
void LoadOnlyCatalogue10000(benchmark::State& state) {
    LoadOnly(state, kCatalogueScene);
}

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    return x && *x;
}

}  // namespace

int main(int argc, char** argv) {
    app::RegisterAllComponents();
    Log::SetTerminalEnabled(false);
    if (bench_support::IsEngineChild(argc, argv)) bench_support::EngineChild(argc, argv);
    constexpr int kFreshRuns = 7;
    auto fresh = [](const char* name, std::string scene, bool headless) {
        benchmark::RegisterBenchmark(
            name, [scene, headless](benchmark::State& s) { Fresh(s, scene, headless); })
            ->UseManualTime()
            ->Iterations(kFreshRuns)
            ->Unit(benchmark::kMillisecond);
    };
    // The catalogue against the main scene, in turns: the ratio counter is the figure.
    auto paired = [](const char* name, bool headless) {
        benchmark::RegisterBenchmark(
            name,
            [headless](benchmark::State& s) {
                std::error_code ec;
                if (!fs::exists(kCatalogueScene, ec))
                    return s.SkipWithError(
                        (kCatalogueScene +
                         " is missing: run tools/catalogue_gen/catalogue_gen.py first")
                            .c_str());
                bench_support::PairedFresh(
                    s, bench_support::EngineChildArgs(kMainScene, headless),
                    bench_support::EngineChildArgs(kCatalogueScene, headless), "main");
            })
            ->UseManualTime()
            ->Iterations(kFreshRuns)
            ->Unit(benchmark::kMillisecond);
    };
    paired("Paired/Catalogue10000_vs_MainScene/Headless", true);
    if (HaveDisplay()) paired("Paired/Catalogue10000_vs_MainScene/Window", false);
    fresh("Fresh/MainScene/Headless", kMainScene, true);
    fresh("Fresh/Catalogue10000/Headless", kCatalogueScene, true);
    if (HaveDisplay()) {
        fresh("Fresh/MainScene/Window", kMainScene, false);
        fresh("Fresh/Catalogue10000/Window", kCatalogueScene, false);
    }
    benchmark::RegisterBenchmark("StartUp/MainScene/Headless", MainSceneHeadless)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartUp/Catalogue10000/Headless", Catalogue10000Headless)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadOnly/MainScene", LoadOnlyMainScene)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadOnly/Catalogue10000", LoadOnlyCatalogue10000)
        ->Unit(benchmark::kMillisecond);
    if (HaveDisplay()) {
        benchmark::RegisterBenchmark("StartUp/MainScene/Window", MainSceneWindow)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("StartUp/Catalogue10000/Window", Catalogue10000Window)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
