#pragma once
// An engine with the ad simulator set up from code before the scene loads (the manager starts
// the SDK while it is created), frames of a chosen fixed step, and a log that remembers the
// frame each line was written in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/ad_manager.h"
#include "game/framework/scene_fixture.h"
#include "vendor_sim/ads/ad_simulator.h"

namespace ads_test {

using platform::ads::AdFormat;
using platform::ads::AdSimulator;
using platform::ads::SimulatorSettings;

// The manager's scene values: ids and key of the stated forms.
inline constexpr const char* kAppKey = "a1b2c3d4e";

// `before`: objects placed ahead of the manager's, each followed by a comma.
inline std::string ManagerScene(const std::string& extraFields = "",
                                const std::string& before = "") {
    return R"({"objects": [)" + before +
           R"({"name": "Ads", "components": [{"component": "AdManager", "fields": {
        "bannerAdUnitId": "bnr0000000000001", "interstitialAdUnitId": "int0000000000001",
        "rewardedAdUnitId": "rwd0000000000001", "vantorAppKey": "a1b2c3d4e")" +
           extraFields + "}}]}]}";
}

// Quick answers, so a test reaches the state it needs in a few frames.
inline SimulatorSettings Quick() {
    SimulatorSettings s;
    s.startupSeconds = 0.5;
    s.banner.loadSeconds = s.interstitial.loadSeconds = s.rewarded.loadSeconds = 0.5;
    s.interstitialCountdownSeconds = s.rewardedCountdownSeconds = 2;
    return s;
}

struct FrameLine {
    uint64_t frame;
    platform::LogLevel level;
    std::string text;
};

class FrameSink : public platform::LogSink {
  public:
    void Write(platform::LogLevel level, const std::string& message) override {
        lines.push_back({engine ? engine->Time().frameCount : 0, level, message});
    }
    const platform::Engine* engine = nullptr;  // whose frames count the lines
    std::vector<FrameLine> lines;
};

struct AdsFixture : game_test::SceneFixture {
    std::shared_ptr<FrameSink> frames = std::make_shared<FrameSink>();
    AdSimulator* sim = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        platform::RegisterComponent<AdManager>();
        platform::Log::AddSink(frames);
    }
    void TearDown() override {
        platform::Log::RemoveSink(frames);
        frames->engine = nullptr;
        SceneFixture::TearDown();
    }

    // A fresh engine stepping `dt`, the simulator with `settings`, then the scene.
    platform::Engine& Start(const SimulatorSettings& settings,
                            const std::string& sceneJson = ManagerScene(), double dt = 0.25) {
        engine.reset();
        frames->engine = nullptr;
        auto config = Config();
        config.fixedDeltaTime = dt;
        engine = std::make_unique<platform::Engine>(config);
        frames->engine = engine.get();
        sim = &AdSimulator::Install(*engine, settings);
        auto r = engine->LoadScene(Write(sceneJson));
        EXPECT_TRUE(r.ok()) << (r.errors().empty() ? std::string() : r.errors()[0]);
        return *engine;
    }
    AdManager& Ads(const std::string& path = "/Ads") {
        return *engine->FindByPath(path)->GetComponent<AdManager>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    // Steps until game time reaches `seconds`.
    void Until(double seconds) {
        while (engine->Time().time + 1e-9 < seconds) engine->Step();
    }
    uint64_t Frame() const { return engine->Time().frameCount; }

    // Lines starting with `prefix`, and the frames they were written in.
    std::vector<std::string> With(std::string_view prefix) const {
        std::vector<std::string> out;
        for (auto& l : frames->lines)
            if (std::string_view(l.text).starts_with(prefix)) out.push_back(l.text);
        return out;
    }
    int Count(std::string_view prefix) const { return static_cast<int>(With(prefix).size()); }
    std::vector<uint64_t> FramesOf(std::string_view prefix) const {
        std::vector<uint64_t> out;
        for (auto& l : frames->lines)
            if (std::string_view(l.text).starts_with(prefix)) out.push_back(l.frame);
        return out;
    }
    // The manager's own lines, in order.
    std::vector<std::string> AdLines() const { return With("[AdManager]"); }

    // Start-up done, set-up done and both full-screen ads loaded.
    void UntilReady() {
        for (int i = 0; i < 200 && !(sim->Units().size() == 3 && sim->Units()[1].ready &&
                                     sim->Units()[2].ready);
             ++i)
            engine->Step();
        ASSERT_EQ(sim->Units().size(), 3u);
        ASSERT_TRUE(sim->Units()[1].ready && sim->Units()[2].ready);
    }
};

}  // namespace ads_test
