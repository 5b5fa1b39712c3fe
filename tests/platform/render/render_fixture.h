#pragma once
// A content folder in a temp directory, an engine over it and a headless renderer, with
// helpers to write small images and scenes and to read pixels of the drawn frame.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"

namespace render_test {

using namespace platform;

// A filled rectangle of a test image, colour as 0xAARRGGBB.
struct Fill {
    int x, y, w, h;
    uint32_t argb;
};

inline SDL_Color ToSdl(uint32_t argb) {
    return {static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
            static_cast<Uint8>(argb >> 24)};
}

// Compares RGB within a small tolerance (blending rounds).
inline ::testing::AssertionResult SameColor(SDL_Color got, uint32_t wantArgb, int tolerance = 3) {
    SDL_Color want = ToSdl(wantArgb);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got rgb(" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "), want rgb("
           << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}

inline SDL_Color PixelOf(SDL_Surface* s, int x, int y) {
    uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    return ToSdl(p);
}

class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterRenderComponents();
        char pattern[] = "/tmp/render_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        renderer_ = nullptr;
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // An engine over the content folder and a headless renderer of this screen size.
    void Start(int width = 200, int height = 200) {
        EngineConfig cfg;
        cfg.waitForSharpRasters = true;  // pictures are compared pixel for pixel
        cfg.contentDir = dir_;
        cfg.fixedDeltaTime = 1.0 / 60;
        engine_ = std::make_unique<Engine>(cfg);
        RendererConfig rc;
        rc.width = width;
        rc.height = height;
        auto made = Renderer::Create(*engine_, rc);
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        ASSERT_TRUE(r) << error;
        renderer_ = r.get();
        engine_->AddModule(std::move(r));
    }

    std::string WriteFile(const std::string& rel, const std::string& text) {
        auto full = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
        return full.string();
    }

    // A PNG of w x h, transparent but for the fills.
    std::string WritePng(const std::string& rel, int w, int h, const std::vector<Fill>& fills) {
        auto full = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(full.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0);
        for (const Fill& f : fills) {
            SDL_Rect r{f.x, f.y, f.w, f.h};
            SDL_FillRect(s, &r, f.argb);
        }
        EXPECT_EQ(IMG_SavePNG(s, full.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return full.string();
    }

    // A solid square SVG of `size` nominal pixels.
    std::string WriteSquareSvg(const std::string& rel, int size, const std::string& fill) {
        std::string n = std::to_string(size);
        return WriteFile(rel, "<svg xmlns='http://www.w3.org/2000/svg' width='" + n + "' height='" +
                                  n + "'><rect width='" + n + "' height='" + n + "' fill='" + fill +
                                  "'/></svg>");
    }

    Result<> LoadScene(const std::string& json) {
        std::string path = WriteFile("scenes/test" + std::to_string(++scenes_) + ".json", json);
        return engine_->LoadScene(path);
    }
    ::testing::AssertionResult LoadSceneOk(const std::string& json) {
        Result<> r = LoadScene(json);
        if (r.ok()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (r.errors().empty() ? "" : r.errors().front());
    }

    // A camera object of orthographic size `ortho` at (x, y); blue background.
    Camera* AddCamera(const std::string& name, float ortho, Vec3 at = {}, Color bg = {0, 0, 1, 1}) {
        SceneObject* o = engine_->CreateObject(name);
        o->SetLocalPosition(at);
        auto* c = o->AddComponent<Camera>();
        c->SetOrthographicSize(ortho);
        c->SetBackgroundColor(bg);
        return c;
    }
    SpriteRenderer* AddSprite(const std::string& name, const std::string& fullPath, Vec3 at = {},
                              SceneObject* parent = nullptr) {
        SceneObject* o = engine_->CreateObject(name, parent);
        o->SetLocalPosition(at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(Sprite::FromFile(fullPath));
        return r;
    }

    // Steps one frame and captures it.
    SurfacePtr Frame() {
        engine_->Step();
        return renderer_->Capture();
    }

    std::string dir_;
    std::unique_ptr<Engine> engine_;
    Renderer* renderer_ = nullptr;
    int scenes_ = 0;
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000, kYellow = 0xFFFFFF00;

}  // namespace render_test
