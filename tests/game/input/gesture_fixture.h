#pragma once
// An engine over a temporary content and data folder with the input module installed first (as
// the program does), optionally the simulated ad service, every component kind registered, and
// a pointer driven the way a player drives it: events pushed into the input module in screen
// pixels (origin bottom left), applied at the start of the next frame. Scenes are JSON built in
// the test; GestureLog writes each gesture event of a TouchScreen as a line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/input/scene_pieces.h"
#include "game/input/touch_screen.h"
#include "game/register.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "support/bound_engine.h"
#include "vendor_sim/ads/ad_simulator.h"

namespace gesture_test {

using nlohmann::json;
using platform::Vec2;
using platform::Vec3;

// --- scene pieces -------------------------------------------------------------------------------

using scene_pieces::AdManagerObject;
using scene_pieces::Binding;
using scene_pieces::Button;
using scene_pieces::EventSystem;
using scene_pieces::Image;
using scene_pieces::Scene;
using scene_pieces::UiBox;

// A canvas of constant scale with its hit tester, holding `children`.
inline json CanvasObject(const std::string& name, float scale, json children,
                         int sortingOrder = 0) {
    return {
        {"name", name},
        {"components",
         {{{"component", "Canvas"},
           {"fields",
            {{"scaleMode", "Constant"}, {"scaleFactor", scale}, {"sortingOrder", sortingOrder}}}},
          {{"component", "UiHitTester"}}}},
        {"children", children}};
}

// Quick ad answers, so a test reaches a loaded ad in a few frames.
inline platform::ads::SimulatorSettings QuickAds() {
    platform::ads::SimulatorSettings s;
    s.startupSeconds = 0.5;
    s.banner.loadSeconds = s.interstitial.loadSeconds = s.rewarded.loadSeconds = 0.5;
    s.interstitialCountdownSeconds = s.rewardedCountdownSeconds = 2;
    return s;
}

inline std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
inline std::string Pos(Vec3 p) {
    return Num(p.x) + "," + Num(p.y) + (p.z != 0 ? "," + Num(p.z) : "");
}

// Each event of one gesture source as a line: "down 10,20", "drag 5,0 @ 15,20", "up 15,20",
// "tap 15,20", "cancel".
struct GestureLog {
    std::vector<std::string> lines;
    void Attach(Quarn::TouchScreen& t) {
        t.OnTouchDownEvent.Subscribe([this](Vec3 p) { lines.push_back("down " + Pos(p)); });
        t.OnDragEvent.Subscribe(
            [this](Vec3 d, Vec3 p) { lines.push_back("drag " + Pos(d) + " @ " + Pos(p)); });
        t.OnTouchUpEvent.Subscribe([this](Vec3 p) { lines.push_back("up " + Pos(p)); });
        t.OnTapEvent.Subscribe([this](Vec3 p) { lines.push_back("tap " + Pos(p)); });
        t.OnCanceledTapEvent.Subscribe([this] { lines.push_back("cancel"); });
    }
    // The lines so far, emptied.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// --- the fixture --------------------------------------------------------------------------------

class GestureFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        game::RegisterGameComponents();
        platform::RegisterRenderComponents();
        platform::RegisterPhysicsComponents();
        platform::RegisterUiComponents();
        char pattern[] = "/tmp/gesture_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::create_directories(dir / "content");
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    std::string WriteContent(const std::string& rel, const std::string& text) {
        auto full = dir / "content" / rel;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
        return full.string();
    }
    // A plain square picture for sprite fields.
    void WriteArt(const std::string& rel) {
        WriteContent(rel,
                     "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'>"
                     "<rect width='32' height='32' fill='#ff0000'/></svg>");
    }

    // A fresh engine stepping `dt` (the data folder is kept, as across a restart), the ad
    // service when `ads` is given, then the scene (without creation for an inspection).
    ::testing::AssertionResult Start(const json& scene,
                                     std::optional<platform::ads::SimulatorSettings> ads = {},
                                     double dt = 0.1, bool runCreation = true) {
        engine.reset();
        platform::EngineConfig config;
        config.contentDir = (dir / "content").string();
        config.dataDir = (dir / "data").string();
        config.fixedDeltaTime = dt;
        engine = std::make_unique<platform::Engine>(config);
        input = static_cast<platform::Input*>(
            engine->AddModule(std::make_unique<platform::Input>(*engine)));
        sim = ads ? &platform::ads::AdSimulator::Install(*engine, *ads) : nullptr;
        const std::string path =
            WriteContent("scene" + std::to_string(++scenes) + ".json", scene.dump());
        platform::Result<> r = engine->LoadScene(path, runCreation);
        if (r.ok()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (r.errors().empty() ? "not loaded" : r.errors()[0]);
    }

    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    // Steps until game time reaches `seconds`.
    void Until(double seconds) {
        while (engine->Time().time + 1e-9 < seconds) engine->Step();
    }
    double Now() const { return engine->Time().time; }

    platform::SceneObject* At(const std::string& path) const { return engine->FindByPath(path); }
    template <class T>
    T* Get(const std::string& path) const {
        platform::SceneObject* o = At(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // --- the pointer, in screen pixels; each call is one frame unless it says otherwise ---
    void Push(platform::ReplayKind kind, Vec2 screen, int id = 0) {
        platform::ReplayEvent e;
        e.kind = kind;
        e.id = id;
        e.x = screen.x;
        e.y = static_cast<float>(engine->Screen().height) - screen.y;
        input->Push(e);
    }
    void Touch(platform::ReplayKind kind, Vec2 p, int id = 0) {
        Push(kind, p, id);
        Steps();
    }
    void Mouse(platform::ReplayKind kind, Vec2 p) {
        Push(kind, p);
        Steps();
    }
    void Click(Vec2 p) {
        Mouse(platform::ReplayKind::MouseDown, p);
        Mouse(platform::ReplayKind::MouseUp, p);
    }
    Vec2 CenterOf(const platform::SceneObject& o) const {
        auto r = engine->ScreenRectOf(o);
        EXPECT_TRUE(r) << o.Path() << " shows nowhere";
        return r ? Vec2{r->x + r->w / 2, r->y + r->h / 2} : Vec2{};
    }
    // A click in the middle of an object, as the mouse gives it.
    void ClickOn(const platform::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        Click(CenterOf(*o));
    }
    void ClickOn(const std::string& path) { ClickOn(At(path)); }
    void PressKey(platform::Key key) {
        platform::ReplayEvent e;
        e.kind = platform::ReplayKind::KeyDown;
        e.key = key;
        input->Push(e);
        Steps();
    }

    // Lines starting with `prefix`, in order.
    std::vector<std::string> Lines(std::string_view prefix) {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (std::string_view(e.message).starts_with(prefix)) out.push_back(e.message);
        return out;
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.level == platform::LogLevel::Error) out.push_back(e.message);
        return out;
    }

    std::filesystem::path dir;
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    platform::Input* input = nullptr;
    platform::ads::AdSimulator* sim = nullptr;
    int scenes = 0;
};

}  // namespace gesture_test
