// Touches on the figure of the shipped main scene (content/scenes/main.json, as tools/scenegen
// writes it) wearing the default outfit: a touch must reach the item painted frontmost under
// the finger, never one whose hit shape merely surrounds the spot (the front hair frames the
// face; a box around it would take every touch on the eyes and lips).
//
// Spots are canvas pixels of the art, touched where the default view shows them. Each case first
// reads from the layers' own rasters what is painted around its spot, so the cases follow the art
// rather than numbers picked by eye.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/registry.h"
#include "game/decorator/slot_decorator.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/image_source.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/paths.h"
#include "support/bound_engine.h"

namespace {

using platform::Vec2;
using Quarn::SlotDecorator::Item;
using Quarn::SlotDecorator::SlotDecorator;

const std::string kContent = std::string(DRESSUP_SOURCE_DIR) + "/content";
const char* kQuestion = "/Canvas/PopupUnequip";

class FigureTouchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllComponents();
        char pattern[] = "/tmp/figure_touch_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        platform::EngineConfig c;
        c.contentDir = kContent;
        c.dataDir = data.string();
        c.urlLogPath = (data / "urls.log").string();
        c.fixedDeltaTime = 1.0 / 60;
        engine = std::make_unique<platform::Engine>(c);
        app::AppOptions o;
        o.headless = true;  // 720x1280, as the spots assume
        platform::Result<> installed =
            app::InstallPlatformModules(*engine, o, platform::LoadProductInfo(kContent));
        ASSERT_TRUE(installed) << installed.error();
        platform::Result<> r = engine->LoadScene(kContent + "/scenes/main.json");
        ASSERT_TRUE(r.ok()) << (r.errors().empty() ? "not loaded" : r.errors()[0]);
        Steps(5);  // start-up puts the default outfit on
        decorator = engine->FindByPath("/Main Camera")->GetComponent<SlotDecorator>();
        ASSERT_NE(decorator, nullptr);
        ASSERT_NE(engine->FindObject("HairLongBrown"), nullptr) << "the default outfit is worn";
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(data);
    }

    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    void Push(platform::ReplayKind kind, Vec2 pixel, const std::string& object = "") {
        platform::ReplayEvent e;
        e.kind = kind;
        e.x = pixel.x;
        e.y = pixel.y;
        e.object = object;
        engine->GetModule<platform::Input>()->Push(e);
        Steps();
    }
    void Touch(Vec2 pixel) {
        Push(platform::ReplayKind::TouchBegin, pixel);
        Push(platform::ReplayKind::TouchEnd, pixel);
    }
    // Where a canvas pixel of the art shows in the picture (top-left origin), through the
    // camera's default view.
    Vec2 OnScreen(Vec2 canvas) {
        auto* camera = engine->FindByPath("/Main Camera")->GetComponent<platform::Camera>();
        platform::Vec3 s =
            camera->WorldToScreen({(canvas.x - 360) / 100, (640 - canvas.y) / 100, 0});
        return {s.x, static_cast<float>(engine->Screen().height) - s.y};
    }
    bool QuestionShowing() { return engine->FindByPath(kQuestion)->ActiveSelf(); }

    // Whether the sprite's picture is not fully transparent at a canvas pixel.
    static bool Paints(const platform::Sprite& sprite, Vec2 canvas) {
        auto raster = sprite.Source().RasterFor(1.0f);
        if (!raster || raster->Empty()) return false;
        const int x = static_cast<int>(canvas.x * raster->scale) - raster->trimX;
        const int y = static_cast<int>(canvas.y * raster->scale) - raster->trimY;
        if (x < 0 || y < 0 || x >= raster->width || y >= raster->height) return false;
        const auto* row =
            static_cast<const uint8_t*>(raster->pixels->pixels) + y * raster->pixels->pitch;
        return (reinterpret_cast<const uint32_t*>(row)[x] >> 24) != 0;  // ARGB8888
    }

    // The name of the worn item painted frontmost at a canvas pixel; empty where none paints.
    std::string PaintedFrontmost(Vec2 canvas) {
        std::string best;
        int bestOrder = INT_MIN;
        for (const auto& entry : decorator->displayedItemsForTemplates.Entries()) {
            const Item* item = entry.displayed.Get();
            if (!item) continue;
            for (platform::SceneObject* layer : item->Object().Children()) {
                auto* sprite = layer->GetComponent<platform::SpriteRenderer>();
                if (!sprite || !sprite->GetSprite() || sprite->SortingOrder() <= bestOrder ||
                    !Paints(*sprite->GetSprite(), canvas))
                    continue;
                bestOrder = sprite->SortingOrder();
                best = item->Object().Name();
            }
        }
        return best;
    }

    std::filesystem::path data;
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    SlotDecorator* decorator = nullptr;
};

TEST_F(FigureTouchTest, ATouchReachesTheItemPaintedUnderTheFinger) {
    struct Spot {
        const char* what;
        Vec2 canvas;
        const char* painted;  // the item painted frontmost there
        const char* touched;  // the item the touch finds; "" for none
        bool offered;         // whether taking it off is offered
        // How far around the spot the same item is frontmost: the spot keeps clear of edges
        // by more than the hit shapes' few pixels of simplification wherever it can.
        float clear = 6;
    };
    // Landmarks from docs/ART.md: eye centres (325, 218) and (395, 218), mouth 273 (the lower
    // lip below it, 10 pixels thick). The long hair's fringe covers the forehead down to about
    // y 160 and its locks hang at x 276-316 and 404-444 over the shoulders.
    const Spot spots[] = {
        // The face cannot come off, so nothing is offered there; above all not the hair.
        {"left eye", {325, 218}, "IrisesBrown", "IrisesBrown", false},
        {"right eye", {395, 218}, "IrisesBrown", "IrisesBrown", false},
        {"lips", {360, 278}, "LipsNatural", "LipsNatural", false, 3},
        {"fringe", {360, 130}, "HairLongBrown", "HairLongBrown", true},
        {"lock over the T-shirt", {294, 400}, "HairLongBrown", "HairLongBrown", true},
        {"T-shirt", {360, 520}, "TeeHeart", "TeeHeart", true},
        // Only the room, which takes no touches: beside the crown of the head (inside a box
        // around the hair) and beside the figure.
        {"beside the head", {270, 100}, "RoomBedroom", "", false},
        {"beside the figure", {620, 640}, "RoomBedroom", "", false},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        for (Vec2 d :
             {Vec2{0, 0}, Vec2{s.clear, 0}, Vec2{-s.clear, 0}, Vec2{0, s.clear}, Vec2{0, -s.clear}})
            ASSERT_EQ(PaintedFrontmost({s.canvas.x + d.x, s.canvas.y + d.y}), s.painted)
                << "the art at " << s.canvas.x + d.x << "," << s.canvas.y + d.y;

        Touch(OnScreen(s.canvas));
        const Item* target = decorator->displayedItemToUnequip.Get();
        EXPECT_EQ(target ? target->Object().Name() : "", s.touched);
        EXPECT_EQ(QuestionShowing(), s.offered);
        if (QuestionShowing()) {
            Push(platform::ReplayKind::ClickObject, {},
                 std::string(kQuestion) + "/Panel/Button_no");
            Steps();
            ASSERT_FALSE(QuestionShowing());
        }
    }
}

}  // namespace
