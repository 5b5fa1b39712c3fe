// Start-up to the first frame, as the program does it: engine, platform modules (headless
// renderer at 720x1280, or a window when a display is there), scene load, first Step. For the
// main scene and for a generated 10,000-item catalogue (tools/catalogue_gen writes it), with
// the peak memory of one start-up in a fresh process as a counter.
//
// Compare with bare_first_frame, which draws the same first frame's pictures with bare SDL2.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/registry.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/storage/paths.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

const std::string kContent = std::string(DRESSUP_SOURCE_DIR) + "/content";
const std::string kMainScene = kContent + "/scenes/main.json";
const std::string kCatalogueScene = "/tmp/dressup_catalogue/main_10000.json";

// A first run each time: no saved outfit or preferences carried from the last iteration.
struct DataFolder {
    std::string path;
    DataFolder() {
        char pattern[] = "/tmp/dressup_startup-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Everything up to and including the first frame; false with `error` on any failure.
std::unique_ptr<Engine> StartUp(const std::string& scene, bool headless, const std::string& dataDir,
                                std::string& error) {
    app::AppOptions o;
    o.headless = headless;
    o.width = 720;
    o.height = 1280;
    ProductInfo product = LoadProductInfo(kContent);
    EngineConfig cfg;
    cfg.contentDir = kContent;
    cfg.dataDir = dataDir;
    cfg.launchUrls = false;
    cfg.urlLogPath = dataDir + "/urls.log";
    cfg.fixedDeltaTime = 1.0 / 60.0;
    auto engine = std::make_unique<Engine>(cfg);
    if (!app::InstallPlatformModules(*engine, o, product, error)) return nullptr;
    SceneLoadResult r = engine->LoadScene(scene);
    if (!r.ok) {
        error = "[scene] " + scene + ": " + (r.errors.empty() ? "cannot load" : r.errors.front());
        return nullptr;
    }
    engine->Step();
    auto* renderer = engine->GetModule<Renderer>();
    if (!renderer || renderer->FramesDrawn() == 0) {
        error = "[render] the first Step drew no frame";
        return nullptr;
    }
    return engine;
}

// One start-up in a fresh process (this program again), so its peak is not the benchmark's.
// The child's ru_maxrss in KiB; -1 when it failed.
long PeakKiB(const std::string& scene, bool headless) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execl("/proc/self/exe", "startup_bench", "--peak-child", scene.c_str(),
              headless ? "headless" : "window", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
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
    long peak = PeakKiB(scene, headless);
    if (peak < 0)
        state.SkipWithError("the peak-memory child process failed");
    else
        state.counters["peak_rss_kib"] = static_cast<double>(peak);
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
        state.SkipWithError((scene + " is missing: run tools/catalogue_gen/catalogue_gen.py first").c_str());
        return;
    }
    DataFolder data;
    for (auto _ : state) {
        state.PauseTiming();
        EngineConfig cfg;
        cfg.contentDir = kContent;
        cfg.dataDir = data.path;
        auto engine = std::make_unique<Engine>(cfg);
        state.ResumeTiming();
        SceneLoadResult r = engine->LoadScene(scene, /*runCreation=*/false);
        state.PauseTiming();
        if (!r.ok) {
            state.SkipWithError(("cannot load " + scene).c_str());
            break;
        }
        engine.reset();
        state.ResumeTiming();
    }
}
void LoadOnlyMainScene(benchmark::State& state) { LoadOnly(state, kMainScene); }
void LoadOnlyCatalogue10000(benchmark::State& state) { LoadOnly(state, kCatalogueScene); }

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    return x && *x;
}

}  // namespace

int main(int argc, char** argv) {
    app::RegisterAllComponents();
    Log::SetTerminalEnabled(false);
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0) {
        DataFolder data;
        std::string error;
        bool ok =
            StartUp(argv[2], std::strcmp(argv[3], "headless") == 0, data.path, error) != nullptr;
        if (!ok) std::fprintf(stderr, "startup_bench: %s\n", error.c_str());
        // Straight out: tearing the engine down is not part of the start-up's peak.
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    benchmark::RegisterBenchmark("StartUp/MainScene/Headless", MainSceneHeadless)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartUp/Catalogue10000/Headless", Catalogue10000Headless)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadOnly/MainScene", LoadOnlyMainScene)->Unit(benchmark::kMillisecond);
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
