#pragma once
// The game's start-up as the program does it, for the start-up benchmarks: engine, platform
// modules (headless renderer at 720x1280, or a window), scene load, first Step.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/registry.h"
#include "bench/fresh_process.h"
#include "game/framework/game_engine.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/storage/paths.h"

namespace bench_support {

inline const std::string kContent = std::string(DRESSUP_SOURCE_DIR) + "/content";
inline const std::string kMainScene = kContent + "/scenes/main.json";

// A first run each time: no saved outfit or preferences carried from the last iteration.
struct DataFolder {
    std::string path;
    DataFolder() {
        char pattern[] = "/tmp/dressup_startup-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// An engine the game's lookups find (singletons, sound switches), as the program binds its own.
struct GameEngine : platform::Engine {
    explicit GameEngine(const platform::EngineConfig& config) : platform::Engine(config) {
        binding.emplace(*this);
    }
    std::optional<Velmora::GameEngineBinding> binding;
};

// Everything up to and including the first frame; false with `error` on any failure.
inline std::unique_ptr<GameEngine> StartUp(const std::string& scene, bool headless,
                                           const std::string& dataDir, std::string& error) {
    app::AppOptions o;
    o.headless = headless;
    o.width = 720;
    o.height = 1280;
    platform::ProductInfo product = platform::LoadProductInfo(kContent);
    platform::EngineConfig cfg;
    cfg.contentDir = kContent;
    cfg.dataDir = dataDir;
    cfg.launchUrls = false;
    cfg.urlLogPath = dataDir + "/urls.log";
    cfg.fixedDeltaTime = 1.0 / 60.0;
    auto engine = std::make_unique<GameEngine>(cfg);
    if (platform::Result<> installed = app::InstallPlatformModules(*engine, o, product);
        !installed) {
        error = installed.error();
        return nullptr;
    }
    platform::Result<> r = engine->LoadScene(scene);
    if (!r.ok()) {
        error =
            "[scene] " + scene + ": " + (r.errors().empty() ? "cannot load" : r.errors().front());
        return nullptr;
    }
    engine->Step();
    auto* renderer = engine->GetModule<platform::Renderer>();
    if (!renderer || renderer->FramesDrawn() == 0) {
        error = "[render] the first Step drew no frame";
        return nullptr;
    }
    return engine;
}

// The child side of a fresh engine start-up: "--engine-child SCENE headless|window FD".
// Reports the first frame and leaves at once: tearing down is not part of a start-up.
[[noreturn]] inline void EngineChild(int argc, char** argv) {
    DataFolder data;
    std::string error;
    auto engine = StartUp(argv[2], std::string(argv[3]) == "headless", data.path, error);
    if (engine)
        ReportReady(argc, argv);
    else
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    std::fflush(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(data.path, ec);
    _exit(engine ? 0 : 1);
}

inline bool IsEngineChild(int argc, char** argv) {
    return argc == 5 && std::string(argv[1]) == "--engine-child";
}

inline std::vector<std::string> EngineChildArgs(const std::string& scene, bool headless) {
    return {"--engine-child", scene, headless ? "headless" : "window"};
}

}  // namespace bench_support
