// Start-up to the first frame, as the program does it: engine, platform modules (headless
// renderer at 720x1280, or a window when a display is there), scene load, first Step. For the
// main scene and for a generated catalogue of N items (50,000 unless `--items=N`; the scene is
// /tmp/dressup_catalogue/main_N.json, written by tools/catalogue_gen when it is missing or
// older than the manifest or the generators; `--catalogue=FILE` measures a given file):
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
#include <optional>
#include <string>
#include <vector>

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
// Set in main from the flags, before any benchmark runs.
std::string kCatalogueScene;
std::string kCatalogueName;  // "Catalogue50000"

// The time a file was last written; none when it cannot be read.
std::optional<fs::file_time_type> WrittenAt(const fs::path& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

// The generated scene for `items` items, made again when it is missing or older than what it
// is made from; false with a message when the generator fails.
bool EnsureCatalogue(long items, const std::string& out, std::string& error) {
    const fs::path source = DRESSUP_SOURCE_DIR;
    const fs::path generator = source / "tools/catalogue_gen/catalogue_gen.py";
    std::optional<fs::file_time_type> have = WrittenAt(out);
    bool stale = !have;
    for (const fs::path& input :
         {generator, source / "content/catalogue/manifest.json",
          source / "tools/scenegen/catalogue.py", source / "tools/scenegen/scenegen.py",
          source / "tools/scenegen/ui.py"}) {
        std::optional<fs::file_time_type> t = WrittenAt(input);
        if (have && t && *t > *have) stale = true;
    }
    if (!stale) return true;
    // Written aside and renamed, so a generator stopped halfway leaves no half scene behind.
    const std::string partial = out + ".partial";
    const std::string command = "python3 '" + generator.string() + "' --items " +
                                std::to_string(items) + " --out '" + partial + "' >/dev/null";
    std::fprintf(stderr, "writing %s (%ld items)...\n", out.c_str(), items);
    if (std::system(command.c_str()) != 0)
        return error = "cannot write " + out + ": " + command + " failed", false;
    std::error_code ec;
    fs::rename(partial, out, ec);
    if (ec) return error = "cannot write " + out + ": " + ec.message(), false;
    return true;
}

// Start-ups in new processes: the time of each is the iteration's time.
void Fresh(benchmark::State& state, const std::string& scene, bool headless) {
    std::error_code ec;
    if (!fs::exists(scene, ec)) {
        state.SkipWithError((scene + " is missing").c_str());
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
        state.SkipWithError((scene + " is missing").c_str());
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
void CatalogueHeadless(benchmark::State& state) {
    Run(state, kCatalogueScene, true);
}
void MainSceneWindow(benchmark::State& state) {
    Run(state, kMainScene, false);
}
void CatalogueWindow(benchmark::State& state) {
    Run(state, kCatalogueScene, false);
}

// The scene file alone: read, parse, build every object and set every field, nothing created
// or drawn. What the catalogue's size costs, without the fixed costs around it.
void LoadOnly(benchmark::State& state, const std::string& scene) {
    std::error_code ec;
    if (!fs::exists(scene, ec)) {
        state.SkipWithError((scene + " is missing").c_str());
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
void LoadOnlyCatalogue(benchmark::State& state) {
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
    // Our flags first; the rest goes to the benchmark library.
    long items = 50000;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.starts_with("--items=")) {
            char* end = nullptr;
            items = std::strtol(a.c_str() + 8, &end, 10);
            if (*end || items <= 0) {
                std::fprintf(stderr, "%s: --items wants a whole number above 0, got %s\n", argv[0],
                             a.c_str() + 8);
                return 2;
            }
        } else if (a.starts_with("--catalogue=")) {
            kCatalogueScene = a.substr(12);
        } else {
            rest.push_back(argv[i]);
        }
    }
    argc = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    argv = rest.data();
    if (kCatalogueScene.empty()) {
        kCatalogueScene = "/tmp/dressup_catalogue/main_" + std::to_string(items) + ".json";
        kCatalogueName = "Catalogue" + std::to_string(items);
        if (std::string error; !EnsureCatalogue(items, kCatalogueScene, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
    } else {
        kCatalogueName = "Catalogue";
    }
    // "@" in a name stands for the catalogue's name.
    auto named = [](const std::string& pattern) {
        std::string name = pattern;
        name.replace(name.find('@'), 1, kCatalogueName);
        return name;
    };
    constexpr int kFreshRuns = 7;
    auto fresh = [](const std::string& name, std::string scene, bool headless) {
        benchmark::RegisterBenchmark(
            name.c_str(), [scene, headless](benchmark::State& s) { Fresh(s, scene, headless); })
            ->UseManualTime()
            ->Iterations(kFreshRuns)
            ->Unit(benchmark::kMillisecond);
    };
    // The catalogue against the main scene, in turns: the ratio counter is the figure.
    auto paired = [](const std::string& name, bool headless) {
        benchmark::RegisterBenchmark(
            name.c_str(),
            [headless](benchmark::State& s) {
                std::error_code ec;
                if (!fs::exists(kCatalogueScene, ec))
                    return s.SkipWithError((kCatalogueScene + " is missing").c_str());
                bench_support::PairedFresh(
                    s, bench_support::EngineChildArgs(kMainScene, headless),
                    bench_support::EngineChildArgs(kCatalogueScene, headless), "main");
            })
            ->UseManualTime()
            ->Iterations(kFreshRuns)
            ->Unit(benchmark::kMillisecond);
    };
    paired(named("Paired/@_vs_MainScene/Headless"), true);
    if (HaveDisplay()) paired(named("Paired/@_vs_MainScene/Window"), false);
    fresh("Fresh/MainScene/Headless", kMainScene, true);
    fresh(named("Fresh/@/Headless"), kCatalogueScene, true);
    if (HaveDisplay()) {
        fresh("Fresh/MainScene/Window", kMainScene, false);
        fresh(named("Fresh/@/Window"), kCatalogueScene, false);
    }
    benchmark::RegisterBenchmark("StartUp/MainScene/Headless", MainSceneHeadless)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("StartUp/@/Headless").c_str(), CatalogueHeadless)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadOnly/MainScene", LoadOnlyMainScene)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("LoadOnly/@").c_str(), LoadOnlyCatalogue)
        ->Unit(benchmark::kMillisecond);
    if (HaveDisplay()) {
        benchmark::RegisterBenchmark("StartUp/MainScene/Window", MainSceneWindow)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(named("StartUp/@/Window").c_str(), CatalogueWindow)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
