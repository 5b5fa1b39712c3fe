#pragma once
// The shipped main scene, started as the headless program starts it (its platform modules, a
// fixed step, a data and a pictures folder), with full-screen ads that never load, so no
// interstitial comes between a test's steps. For the tests that play the real screen.
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/registry.h"
#include "platform/core/result.h"
#include "platform/loop/engine.h"
#include "vendor_sim/ads/ad_simulator.h"

namespace game_test {

inline const std::string kShippedContent = std::string(DRESSUP_SOURCE_DIR) + "/content";

inline platform::Result<std::unique_ptr<platform::Engine>> StartMainScene(
    const std::filesystem::path& data, int width = 720, int height = 1280) {
    app::RegisterAllComponents();
    platform::EngineConfig c;
    c.contentDir = kShippedContent;
    c.dataDir = data.string();
    c.urlLogPath = (data / "urls.log").string();
    c.fixedDeltaTime = 0.1;
    auto engine = std::make_unique<platform::Engine>(c);
    app::AppOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.picturesDir = (data / "pictures").string();
    if (platform::Result<> installed =
            app::InstallPlatformModules(*engine, o, platform::LoadProductInfo(kShippedContent));
        !installed)
        return platform::Fail(installed.errors());
    platform::ads::SimulatorSettings ads;
    ads.startupSeconds = 0.1;
    ads.interstitial.loadFails = true;
    ads.rewarded.loadFails = true;
    platform::ads::AdSimulator::Install(*engine, ads);
    if (platform::Result<> loaded = engine->LoadScene(kShippedContent + "/scenes/main.json");
        !loaded)
        return platform::Fail(loaded.errors().empty() ? std::vector<std::string>{"not loaded"}
                                                      : loaded.errors());
    return engine;
}

}  // namespace game_test
