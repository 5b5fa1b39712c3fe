// The shipped main scene drawn as a window draws it (frames do not wait for sharp rasters):
// after an item press or a colour choice the frame is drawn only where it changed, and every
// such frame must be exactly the frame a full redraw of the same state gives, at the full
// view, a group's zoom and the face, while stand-ins show and when the sharp rasters replace
// them, with the UI canvases over the sprites.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/decorator/slot_decorator.h"
#include "platform/render/camera.h"
#include "platform/render/image_source.h"
#include "platform/render/renderer.h"
#include "platform/render/worker_pool.h"
#include "support/main_scene.h"

namespace {

namespace fs = std::filesystem;
using platform::Camera;
using platform::ImageSource;
using platform::PixelRect;
using platform::Renderer;
using platform::SceneObject;
using platform::SurfacePtr;
using platform::WorkerPool;
using Quarn::SlotDecorator::Item;
using Quarn::SlotDecorator::SlotDecorator;

// Compares each frame the renderer draws with a full redraw of the same state, in the same
// frame (after the renderer, before rasters made between frames could arrive).
class FrameChecker : public platform::EngineModule {
  public:
    explicit FrameChecker(Renderer& renderer) : renderer_(renderer) {}
    void Draw(platform::Engine&) override {
        if (renderer_.FramesDrawn() == seen_) return;
        seen_ = renderer_.FramesDrawn();
        ++frames;
        if (renderer_.LastRedrawnArea() < 720 * 1280) ++partial;
        if (renderer_.ShowsStandIns()) ++withStandIns;
        if (failure.empty()) failure = Compare();
    }
    std::string step;
    std::string failure;
    int frames = 0, partial = 0, withStandIns = 0;

  private:
    std::string Compare() {
        SurfacePtr frame = renderer_.Capture();
        SurfacePtr whole = renderer_.DrawnWhole();
        if (!frame || !whole) return step + ": no capture";
        long differ = 0;
        int fx = -1, fy = -1;
        for (int y = 0; y < frame->h; ++y) {
            auto* a = static_cast<const uint32_t*>(frame->pixels) + y * (frame->pitch / 4);
            auto* b = static_cast<const uint32_t*>(whole->pixels) + y * (whole->pitch / 4);
            for (int x = 0; x < frame->w; ++x)
                if (a[x] != b[x] && differ++ == 0) fx = x, fy = y;
        }
        if (differ == 0) return "";
        std::ostringstream out;
        out << step << ": " << differ << " pixels differ from a full redraw, the first at (" << fx
            << ", " << fy << "); the frame redrew";
        for (const PixelRect& r : renderer_.LastRedrawn())
            out << " (" << r.x << ", " << r.y << ") " << r.w << "x" << r.h;
        return out.str();
    }
    Renderer& renderer_;
    uint64_t seen_ = 0;
};

class PartialRedrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Rasters are made between frames only, so nothing arrives between a frame and the
        // full redraw it is compared with.
        WorkerPool::Shared().SetThreads(0);
        char pattern[] = "/tmp/partial_redraw_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        auto started = game_test::StartMainScene(data);
        ASSERT_TRUE(started) << started.error();
        engine = std::move(started).value();
        renderer = engine->GetModule<Renderer>();
        ASSERT_NE(renderer, nullptr);
        engine->SetWaitForSharpRasters(true);
        for (int i = 0; i < 3; ++i) engine->Step();
        decorator = engine->FindByPath("/Main Camera")->GetComponent<SlotDecorator>();
        ASSERT_NE(decorator, nullptr);
        camera = Camera::Main(*engine);
        auto made = std::make_unique<FrameChecker>(*renderer);
        checker = made.get();
        engine->AddModule(std::move(made));
    }
    void TearDown() override {
        engine.reset();
        WorkerPool::Shared().SetThreads(WorkerPool::DefaultThreads());
        fs::remove_all(data);
    }

    // Steps until every picture is sharp; the frames drawn in part. Each drawn frame is
    // compared with a full redraw.
    int StepChecking(const std::string& step, bool& ok) {
        checker->step = step;
        int before = checker->partial;
        for (int i = 0; i < 400; ++i) {
            uint64_t drawn = renderer->FramesDrawn();
            engine->Step();
            if (!checker->failure.empty()) {
                ADD_FAILURE() << checker->failure;
                ok = false;
                break;
            }
            if (!renderer->ShowsStandIns() && !ImageSource::AnyBusy() &&
                renderer->FramesDrawn() == drawn)
                break;
        }
        return checker->partial - before;
    }

    // A framing, its rasters made (frames wait for them), before a press that does not wait.
    void Frame(int group) {
        checker->step = "the glide to group " + std::to_string(group);
        engine->SetWaitForSharpRasters(true);
        decorator->OnItemGroupBtnPressed(decorator->btnItemGroups[group].Get());
        for (int i = 0; i < 100; ++i) engine->Step();
        EXPECT_EQ(checker->failure, "");
        engine->SetWaitForSharpRasters(false);
    }

    // The first item of the selected group that is neither worn nor locked, pressed.
    bool PressAnItem() {
        for (size_t k = 0; k < decorator->itemsInSelectedGroup.size(); ++k) {
            Item* item = decorator->itemsInSelectedGroup[k].Get();
            if (!item || item->defaultLock || decorator->HasItemTemplateEquipped(item)) continue;
            decorator->OnItemBtnPressed(decorator->btnItems[k].Get());
            return true;
        }
        return false;
    }

    fs::path data;
    std::unique_ptr<platform::Engine> engine;
    Renderer* renderer = nullptr;
    SlotDecorator* decorator = nullptr;
    Camera* camera = nullptr;
    FrameChecker* checker = nullptr;
};

TEST_F(PartialRedrawTest, ItemPressesAtEveryKindOfFramingDrawWhatAFullRedrawDraws) {
    // The groups by how close their framing is: the widest, one between, the closest (face).
    std::vector<std::pair<float, int>> sizes;
    for (size_t g = 0; g < decorator->btnItemGroups.size(); ++g) {
        Frame(static_cast<int>(g));
        sizes.push_back({camera->OrthographicSize(), static_cast<int>(g)});
    }
    ASSERT_GE(sizes.size(), 3u);
    std::sort(sizes.begin(), sizes.end());
    int partialFrames = 0;
    for (auto [name, group] : {std::pair{"full view", sizes.back().second},
                               std::pair{"group zoom", sizes[sizes.size() / 2].second},
                               std::pair{"face", sizes.front().second}}) {
        Frame(group);
        for (int press = 0; press < 2; ++press) {
            ASSERT_TRUE(PressAnItem()) << name;
            bool ok = true;
            partialFrames +=
                StepChecking(std::string(name) + ", press " + std::to_string(press), ok);
            ASSERT_TRUE(ok);
        }
    }
    // The comparison means something only if frames were drawn in part, stand-ins among them.
    EXPECT_GT(partialFrames, 3);
    EXPECT_GT(checker->withStandIns, 0);
}

TEST_F(PartialRedrawTest, ColourChoicesAndATurnedOffRedrawDrawWhatAFullRedrawDraws) {
    int tops = -1;
    for (int list = 0; tops < 0 && list < 16; ++list) {
        decorator->ViewItemGroupList(list);
        if (decorator->viewedItemGroupListIndex != list) break;
        for (size_t g = 0; g < decorator->viewedItemGroups.size(); ++g)
            if (decorator->viewedItemGroups[g]->Object().Name() == "Tops")
                tops = static_cast<int>(g);
    }
    ASSERT_GE(tops, 0);
    Frame(tops);
    for (size_t k = 0; k < decorator->itemsInSelectedGroup.size(); ++k)
        if (Item* item = decorator->itemsInSelectedGroup[k].Get();
            item->Object().Name() == "TeeStripes" && !decorator->HasItemTemplateEquipped(item))
            decorator->OnItemBtnPressed(decorator->btnItems[k].Get());
    bool ok = true;
    StepChecking("TeeStripes on", ok);
    ASSERT_TRUE(ok);
    int partialFrames = 0;
    for (int k : {1, 2, 0}) {
        SceneObject* swatch = engine->FindByPath(
            "/Canvas/SafeArea/ColourStrip/Swatches/ColourSwatch" + std::to_string(k));
        ASSERT_NE(swatch, nullptr);
        decorator->OnColourSwatchPressed(swatch);
        partialFrames += StepChecking("colour " + std::to_string(k), ok);
        ASSERT_TRUE(ok);
    }
    EXPECT_GT(partialFrames, 0);
    // With partial redraws off every frame is drawn whole.
    renderer->SetPartialRedraws(false);
    ASSERT_TRUE(PressAnItem());
    engine->Step();
    EXPECT_EQ(renderer->LastRedrawn(), (std::vector<PixelRect>{{0, 0, 720, 1280}}));
}

}  // namespace
