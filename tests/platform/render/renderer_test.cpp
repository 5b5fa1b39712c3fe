// The renderer's outputs: screenshot files, and a window (SDL's dummy video driver, which has
// real windows without a display).
#include <filesystem>

#include "platform/render/worker_pool.h"
#include "render_fixture.h"

namespace render_test {
namespace {

class CaptureTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Start(200, 100);
        AddCamera("Main Camera", 0.5f, {}, {0, 0, 1, 1});
        AddSprite("S", WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kRed}}));
        engine_->Step();
    }
    SurfacePtr Load(const std::string& path) {
        SurfacePtr raw(IMG_Load(path.c_str()));
        if (!raw) return nullptr;
        return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
};

TEST_F(CaptureTest, PngAtAResolutionFactor) {
    for (int factor : {1, 2, 3}) {
        std::string path = dir_ + "/shot" + std::to_string(factor) + ".png";
        ASSERT_TRUE(renderer_->SavePng(path, factor)) << factor;
        SurfacePtr shot = Load(path);
        ASSERT_TRUE(shot) << IMG_GetError();
        EXPECT_EQ(shot->w, 200 * factor);
        EXPECT_EQ(shot->h, 100 * factor);
        // The 20 px sprite covers 20 * factor pixels around the centre.
        int c = 100 * factor, half = 10 * factor;
        EXPECT_TRUE(SameColor(PixelOf(shot.get(), c + half - 1, 50 * factor), kRed)) << factor;
        EXPECT_TRUE(SameColor(PixelOf(shot.get(), c + half + 1, 50 * factor), kBlue)) << factor;
    }
}

TEST_F(CaptureTest, JpegIsPlainRgbAtTheGivenQuality) {
    std::string low = dir_ + "/low.jpg", high = dir_ + "/high.jpg";
    ASSERT_TRUE(renderer_->SaveJpeg(low, 10));
    ASSERT_TRUE(renderer_->SaveJpeg(high, 95));
    SurfacePtr raw(IMG_Load(high.c_str()));
    ASSERT_TRUE(raw) << IMG_GetError();
    EXPECT_FALSE(SDL_ISPIXELFORMAT_ALPHA(raw->format->format));
    SurfacePtr shot = Load(high);
    EXPECT_EQ(shot->w, 200);
    EXPECT_TRUE(SameColor(PixelOf(shot.get(), 100, 50), kRed, 12));
    EXPECT_TRUE(SameColor(PixelOf(shot.get(), 20, 20), kBlue, 12));
    EXPECT_LT(std::filesystem::file_size(low), std::filesystem::file_size(high));
}

TEST_F(CaptureTest, UnwritablePathFailsNamingTheFile) {
    ScopedLogCapture log;
    std::string png = dir_ + "/no/such/folder/shot.png", jpg = dir_ + "/no/such/folder/shot.jpg";
    EXPECT_FALSE(renderer_->SavePng(png));
    EXPECT_FALSE(renderer_->SaveJpeg(jpg, 80));
    EXPECT_FALSE(renderer_->SavePng(dir_ + "/huge.png", 1000));
    EXPECT_EQ(log->Count("[render] cannot write the screenshot " + png), 1);
    EXPECT_EQ(log->Count("[render] cannot write the screenshot " + jpg), 1);
    EXPECT_EQ(log->Count("huge.png"), 1);
    EXPECT_FALSE(std::filesystem::exists(png));
}

// A capture drawn again (bigger, or without UI) leaves the frame on screen as it was.
TEST_F(CaptureTest, CapturesDoNotDisturbTheShownFrame) {
    uint64_t drawn = renderer_->FramesDrawn();
    ASSERT_TRUE(renderer_->Capture(2, false));
    SurfacePtr frame = renderer_->Capture();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->w, 200);
    EXPECT_TRUE(SameColor(PixelOf(frame.get(), 100, 50), kRed));
    EXPECT_EQ(renderer_->SpritesDrawn(), 1);
    engine_->Step();
    EXPECT_EQ(renderer_->FramesDrawn(), drawn);
}

class WindowTest : public RenderFixture {
  protected:
    void SetUp() override {
        // Never a real window from a test run.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        RenderFixture::SetUp();
        EngineConfig cfg;
        cfg.waitForSharpRasters = true;  // pictures are compared pixel for pixel
        cfg.contentDir = dir_;
        cfg.fixedDeltaTime = 1.0 / 60;
        engine_ = std::make_unique<Engine>(cfg);
        RendererConfig rc;
        rc.headless = false;
        rc.maxFramesPerSecond = 0;
        auto made = Renderer::Create(*engine_, rc);
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        ASSERT_TRUE(r) << error;
        renderer_ = r.get();
        engine_->AddModule(std::move(r));
        AddCamera("Main Camera", 1, {}, {0, 1, 0, 1});
    }
    // What the input module does: poll and hand each event over.
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) renderer_->HandleEvent(e);
    }
};

TEST_F(WindowTest, OpensAtTheGameSizeShrunkToTheDesktop) {
    ASSERT_NE(renderer_->Window(), nullptr);
    EXPECT_EQ(engine_->Screen().width, 720);
    EXPECT_EQ(engine_->Screen().height, 1280);
    int w = 0, h = 0;
    SDL_GetWindowSize(renderer_->Window(), &w, &h);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_LE(h, usable.h);
    EXPECT_NEAR(static_cast<float>(w) / h, 720.f / 1280.f, 0.01);
}

TEST_F(WindowTest, LetterboxKeepsTheAspectAndMapsTheMouse) {
    SDL_SetWindowSize(renderer_->Window(), 1000, 1000);
    Pump();
    engine_->Step();
    // 1280 tall into 1000: scale 0.78125, 562.5 wide, bars of about 219 on both sides.
    const ScreenMapping& s = engine_->Screen();
    EXPECT_NEAR(s.scale, 0.78125, 0.002);
    EXPECT_NEAR(s.offsetX, 218.75, 1);
    EXPECT_NEAR(s.offsetY, 0, 1e-6);
    Vec3 centre = s.WindowToScreen(500, 500);
    EXPECT_NEAR(centre.x, 360, 1.5);
    EXPECT_NEAR(centre.y, 640, 1.5);
    Vec3 topLeft = s.WindowToScreen(s.offsetX, 0);
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 1280, 1e-3);

    // A wide window: bars above and below instead.
    SDL_SetWindowSize(renderer_->Window(), 1000, 400);
    Pump();
    engine_->Step();
    EXPECT_NEAR(s.scale, 400.f / 1280, 0.002);
    EXPECT_NEAR(s.offsetX, (1000 - 225) / 2.f, 1);
    EXPECT_NEAR(s.offsetY, 0, 1e-6);
}

// With a range of phone shapes, the screen takes the window's shape at the configured height
// and is letterboxed only beyond the range; a resize changes it at once.
class PhoneWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        engine_.reset();
        EngineConfig cfg;
        cfg.contentDir = dir_;
        engine_ = std::make_unique<Engine>(cfg);
        RendererConfig rc;
        rc.headless = false;
        rc.maxFramesPerSecond = 0;
        rc.minAspect = 9.f / 22;
        rc.maxAspect = 3.f / 4;
        auto made = Renderer::Create(*engine_, rc);
        const std::string error = made.error();
        auto r = made ? std::move(made).value() : nullptr;
        ASSERT_TRUE(r) << error;
        renderer_ = r.get();
        engine_->AddModule(std::move(r));
        AddCamera("Main Camera", 1, {}, {0, 1, 0, 1});
    }
};

TEST_F(PhoneWindowTest, TheScreenTakesTheWindowsShapeWithinTheRange) {
    struct Case {
        int windowW, windowH;
        int screenW;  // at 1280 high
        bool barsAtSides, barsAboveBelow;
    } cases[] = {
        {450, 800, 720, false, false},   // the configured shape
        {540, 1170, 591, false, false},  // 9:19.5
        {768, 1024, 960, false, false},  // 3:4
        {1000, 1000, 960, true, false},  // wider than 3:4: bars at the sides
        {400, 1200, 524, false, true},   // narrower than 9:22: bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
        SDL_SetWindowSize(renderer_->Window(), c.windowW, c.windowH);
        Pump();
        engine_->Step();
        const ScreenMapping& s = engine_->Screen();
        EXPECT_EQ(s.height, 1280);
        EXPECT_EQ(s.width, c.screenW);
        EXPECT_EQ(s.offsetX > 1, c.barsAtSides);
        EXPECT_EQ(s.offsetY > 1, c.barsAboveBelow);
    }
}

TEST_F(WindowTest, PresentsAgainOnlyWhenThePictureWasLost) {
    engine_->Step();
    engine_->Step();
    EXPECT_EQ(renderer_->FramesDrawn(), 1u);
    EXPECT_EQ(renderer_->Presents(), 1u);

    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.windowID = SDL_GetWindowID(renderer_->Window());
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_TRUE(renderer_->HandleEvent(expose));
    engine_->Step();
    EXPECT_EQ(renderer_->FramesDrawn(), 1u);
    EXPECT_EQ(renderer_->Presents(), 2u);

    SDL_SetWindowSize(renderer_->Window(), 300, 300);
    Pump();
    engine_->Step();
    EXPECT_EQ(renderer_->FramesDrawn(), 1u);
    EXPECT_EQ(renderer_->Presents(), 3u);

    engine_->FindObject("Main Camera")->SetLocalPosition({1, 0});
    engine_->Step();
    EXPECT_EQ(renderer_->FramesDrawn(), 2u);
    EXPECT_EQ(renderer_->Presents(), 4u);

    // The frame read back is the game's screen, not the window.
    SurfacePtr frame = renderer_->Capture();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->w, 720);
    EXPECT_TRUE(SameColor(PixelOf(frame.get(), 360, 640), kGreen));
}

// A software window draws on a frame of its own, as headless: a glide's frame there (drawn
// from the last sharp frame's picture, scaled by the engine) is the headless frame of the same
// state, pixel for pixel, and is shown from that frame.
TEST_F(WindowTest, AGlideFrameInAWindowIsTheHeadlessFrame) {
    int run = 0;
    auto glide = [&]() -> SurfacePtr {
        engine_->SetWaitForSharpRasters(false);
        std::string n = std::to_string(++run);
        Camera* camera = engine_->FindObject("Main Camera")->GetComponent<Camera>();
        AddSprite("Back", WriteSquareSvg("art/back" + n + ".svg", 300, "#30a050"));
        AddSprite("Face",
                  WriteFile("art/face" + n + ".svg",
                            "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120'>"
                            "<circle cx='60' cy='60' r='40' fill='#f0c090' stroke='#604020' "
                            "stroke-width='3'/></svg>"),
                  {0.13f, -0.07f, 0});
        engine_->Step();
        EXPECT_FALSE(renderer_->ShowsStandIns());
        // No raster for the new size is made before the frame draws.
        WorkerPool::Shared().SetThreads(0);
        camera->SetUpcomingView({{0.1f, 0, 0}, 0.5f});
        camera->Object().SetLocalPosition({0.03f, 0, 0});
        camera->SetOrthographicSize(0.8f);
        engine_->Step();
        WorkerPool::Shared().SetThreads(WorkerPool::DefaultThreads());
        EXPECT_TRUE(renderer_->ShowsComposed()) << (run == 1 ? "in the window" : "headless");
        return renderer_->Capture();
    };
    uint64_t presents = renderer_->Presents();
    SurfacePtr window = glide();
    EXPECT_EQ(renderer_->Presents(), presents + 2);
    renderer_ = nullptr;
    engine_.reset();
    Start(720, 1280);
    AddCamera("Main Camera", 1, {}, {0, 1, 0, 1});
    SurfacePtr headless = glide();
    ASSERT_TRUE(window && headless);
    ASSERT_EQ(window->w, headless->w);
    ASSERT_EQ(window->h, headless->h);
    int differ = 0;
    for (int y = 0; y < window->h; ++y)
        for (int x = 0; x < window->w; ++x) {
            SDL_Color a = PixelOf(window.get(), x, y), b = PixelOf(headless.get(), x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differ, 0);
}

TEST_F(WindowTest, F11TogglesFullScreen) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    EXPECT_FALSE(renderer_->Fullscreen());
    EXPECT_TRUE(renderer_->HandleEvent(key));
    EXPECT_TRUE(renderer_->Fullscreen());
    key.key.repeat = 1;  // holding the key does not flicker
    EXPECT_FALSE(renderer_->HandleEvent(key));
    EXPECT_TRUE(renderer_->Fullscreen());
    key.key.repeat = 0;
    renderer_->HandleEvent(key);
    EXPECT_FALSE(renderer_->Fullscreen());

    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    other.key.keysym.sym = SDLK_a;
    EXPECT_FALSE(renderer_->HandleEvent(other));
}

}  // namespace
}  // namespace render_test
