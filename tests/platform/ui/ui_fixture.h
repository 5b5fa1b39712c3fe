#pragma once
// An engine over a temporary content folder with an input module, the UI kinds registered and
// helpers that write small UI scenes and drive the pointer the way a mouse does: events pushed
// into the input module, applied at the start of the next frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace ui_test {

using namespace platform;

// Records the bound methods a press runs.
class PressLog : public Component {
    PLATFORM_COMPONENT(PressLog, Component)
    static void Describe(FieldTable<PressLog>& t) {
        t.Method("Hit", &PressLog::Hit);
        t.Method("Ping", &PressLog::Ping);
    }
    void Hit(SceneObject* o) { calls.push_back("Hit " + (o ? o->Path() : std::string("none"))); }
    void Ping() { calls.push_back("Ping"); }
    std::vector<std::string> calls;
};

inline std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// An object whose rectangle hangs from its parent's bottom-left corner: x, y is its own
// bottom-left corner in the parent's units.
inline std::string Box(const std::string& name, Rect r, const std::string& components = "",
                       const std::string& children = "", bool active = true) {
    std::string s = R"({"name": ")" + name + R"(", )" + (active ? "" : R"("active": false, )") +
                    R"("components": [{"component": "UiRect", "fields": {"anchorMin": [0, 0],
        "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
                    Num(r.x) + ", " + Num(r.y) + R"(], "size": [)" + Num(r.w) + ", " + Num(r.h) +
                    "]}}";
    if (!components.empty()) s += ", " + components;
    s += "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return s + "}";
}

inline std::string Image(const std::string& color = "#ffffff", bool hitTestable = true) {
    return R"({"component": "UiImage", "fields": {"color": ")" + color + R"(", "hitTestable": )" +
           (hitTestable ? "true" : "false") + "}}";
}

// A button (image and button) whose press calls PressLog.Hit on /Canvas with `argument`.
inline std::string Button(const std::string& name, Rect r, const std::string& argument,
                          const std::string& children = "", bool active = true) {
    return Box(name, r,
               Image() + R"(, {"component": "UiButton", "fields": {"onPress": [
                   {"target": {"object": "/Canvas", "component": "PressLog"}, "method": "Hit",
                    "argument": ")" +
                   argument + R"("}]}})",
               children, active);
}

// An event system, and a canvas (one UI unit a screen pixel unless `canvasFields` says
// otherwise) holding `children`, with a PressLog for the bindings.
inline std::string Scene(const std::string& children, const std::string& templates = "",
                         const std::string& canvasFields = R"("scaleMode": "Constant")") {
    return R"({"objects": [
        {"name": "Events", "components": [{"component": "UiEvents"}]},
        {"name": "Canvas", "components": [
            {"component": "Canvas", "fields": {)" +
           canvasFields + R"(}}, {"component": "UiHitTester"}, {"component": "PressLog"}],
         "children": [)" +
           children + R"(]}], "templates": [)" + templates + "]}";
}

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterUiComponents();
        RegisterComponent<PressLog>();
        char pattern[] = "/tmp/ui_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        WriteFile("art/square.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<rect width='100' height='100' fill='#00ff00'/></svg>");
        EngineConfig cfg;
        cfg.waitForSharpRasters = true;  // pictures are compared pixel for pixel
        cfg.contentDir = dir_;
        cfg.fixedDeltaTime = 1.0 / 60;
        engine_ = std::make_unique<Engine>(cfg);
        input_ = static_cast<Input*>(engine_->AddModule(std::make_unique<Input>(*engine_)));
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // A headless renderer of this screen size (before loading the scene).
    Renderer* AddRenderer(int width, int height) {
        RendererConfig rc;
        rc.width = width;
        rc.height = height;
        auto made = Renderer::Create(*engine_, rc);
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        EXPECT_TRUE(r) << error;
        if (!r) return nullptr;
        return static_cast<Renderer*>(engine_->AddModule(std::move(r)));
    }

    std::string WriteFile(const std::string& rel, const std::string& text) {
        auto full = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
        return full.string();
    }

    Result<> LoadScene(const std::string& json) {
        return engine_->LoadScene(
            WriteFile("scenes/s" + std::to_string(++scenes_) + ".json", json));
    }
    ::testing::AssertionResult Load(const std::string& json) {
        Result<> r = LoadScene(json);
        if (r.ok()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << (r.errors().empty() ? "not loaded" : r.errors().front());
    }

    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    SceneObject* At(const std::string& path) const { return engine_->FindByPath(path); }
    template <class T>
    T* Get(const std::string& path) const {
        SceneObject* o = At(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::vector<std::string>& Calls() { return engine_->FindComponent<PressLog>()->calls; }

    // --- the pointer, in screen pixels (bottom-left origin) ---
    void Push(ReplayKind kind, Vec2 screen) {
        ReplayEvent e;
        e.kind = kind;
        e.x = screen.x;
        e.y = static_cast<float>(engine_->Screen().height) - screen.y;
        input_->Push(e);
    }
    void Press(Vec2 p) {
        Push(ReplayKind::MouseDown, p);
        Steps();
    }
    void MoveTo(Vec2 p) {
        Push(ReplayKind::MouseMove, p);
        Steps();
    }
    void Release(Vec2 p) {
        Push(ReplayKind::MouseUp, p);
        Steps();
    }
    void Click(Vec2 p) {
        Press(p);
        Release(p);
    }
    // Down at `from`, moved to `to` in `steps` frames, released there.
    void Drag(Vec2 from, Vec2 to, int steps) {
        Press(from);
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
        Release(to);
    }
    Vec2 CenterOf(const std::string& path) const {
        auto r = engine_->ScreenRectOf(*At(path));
        EXPECT_TRUE(r) << path << " shows nowhere";
        return r ? Vec2{r->x + r->w / 2, r->y + r->h / 2} : Vec2{};
    }

    std::string dir_;
    std::unique_ptr<Engine> engine_;
    Input* input_ = nullptr;
    int scenes_ = 0;
};

}  // namespace ui_test
