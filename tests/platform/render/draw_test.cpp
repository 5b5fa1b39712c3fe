// Pictures of small scenes, checked by the colours at chosen pixels. The screen is 200x200 and
// the camera's orthographic size 1 unless a test says otherwise: 100 screen pixels a world
// unit, the world origin at pixel (100, 100) (pictures have their origin top left).
#include <array>
#include <numeric>

#include "platform/render/worker_pool.h"
#include "render_fixture.h"

namespace render_test {
namespace {

class DrawTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Start();
    }
    SDL_Color At(int x, int y) {
        if (!frame_) frame_ = renderer_->Capture();
        return PixelOf(frame_.get(), x, y);
    }
    void Step() {
        engine_->Step();
        frame_.reset();
    }
    SurfacePtr frame_;
};

struct OrderCase {
    int32_t layer[3];
    int32_t order[3];
    uint32_t top;  // the colour that ends up in front
};

class SortingTest : public DrawTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SortingTest, LayerThenOrderThenSceneOrder) {
    AddCamera("Main Camera", 1);
    const uint32_t colours[3] = {kRed, kGreen, kYellow};
    for (int i = 0; i < 3; ++i) {
        std::string name = "art/s" + std::to_string(i) + ".png";
        SpriteRenderer* r = AddSprite(name, WritePng(name, 40, 40, {{0, 0, 40, 40, colours[i]}}));
        r->SetSortingLayer(GetParam().layer[i]);
        r->SetSortingOrder(GetParam().order[i]);
    }
    Step();
    EXPECT_TRUE(SameColor(At(100, 100), GetParam().top));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortingTest,
    ::testing::Values(OrderCase{{0, 0, 0}, {0, 0, 0}, kYellow},      // scene order
                      OrderCase{{0, 0, 0}, {5, 0, 0}, kRed},         // order
                      OrderCase{{1, 0, 0}, {0, 100, 0}, kRed},       // layer beats order
                      OrderCase{{0, 0, -1}, {0, -1, 0}, kRed},       // lower layer behind
                      OrderCase{{0, 0, 0}, {-2, -1, -3}, kGreen}));  // negative orders

// Depth first: a child draws right after its parent, before the parent's next sibling.
TEST_F(DrawTest, SceneOrderIsDepthFirst) {
    AddCamera("Main Camera", 1);
    SpriteRenderer* parent =
        AddSprite("Parent", WritePng("art/p.png", 10, 10, {{0, 0, 10, 10, kGreen}}), {-0.5f, 0});
    AddSprite("Child", WritePng("art/c.png", 40, 40, {{0, 0, 40, 40, kRed}}), {0.5f, 0},
              &parent->Object());
    AddSprite("Next", WritePng("art/n.png", 40, 40, {{0, 0, 40, 40, kYellow}}));
    Step();
    EXPECT_TRUE(SameColor(At(100, 100), kYellow));
}

TEST_F(DrawTest, TintMultipliesColourAndAlpha) {
    AddCamera("Main Camera", 1);
    SpriteRenderer* r = AddSprite("S", WritePng("art/w.png", 40, 40, {{0, 0, 40, 40, kWhite}}));
    r->SetColor({1, 0, 0, 0.5f});
    Step();
    EXPECT_TRUE(SameColor(At(100, 100), 0xFF800080));  // half red over the blue background
    r->SetColor({0, 1, 0, 1});
    Step();
    EXPECT_TRUE(SameColor(At(100, 100), kGreen));

    // Renderers sharing one sprite (one texture) keep their own tints within a frame.
    SpriteRenderer* other = AddSprite("T", r->GetSprite()->FullPath(), {0.5f, 0});
    other->SetColor({1, 0, 0, 1});
    Step();
    EXPECT_EQ(other->GetSprite(), r->GetSprite());
    EXPECT_TRUE(SameColor(At(100, 100), kGreen));
    EXPECT_TRUE(SameColor(At(150, 100), kRed));
}

struct PivotCase {
    Vec2 pivot;
    int left, top;  // where the image's top-left corner lands
};

class TrimPlacementTest : public DrawTest, public ::testing::WithParamInterface<PivotCase> {};

// The image is trimmed to its red square at load; it must still land where the whole
// 100x100 image would have put it.
TEST_P(TrimPlacementTest, TrimmedImageDrawsWhereTheWholeImageWould) {
    AddCamera("Main Camera", 1);
    std::string path = WritePng("art/corner.png", 100, 100, {{60, 10, 20, 20, kRed}});
    SceneObject* o = engine_->CreateObject("S");
    o->AddComponent<SpriteRenderer>()->SetSprite(Sprite::FromFile(path, "", 100, GetParam().pivot));
    Step();
    int x = GetParam().left + 60, y = GetParam().top + 10;
    EXPECT_TRUE(SameColor(At(x, y), kRed));
    EXPECT_TRUE(SameColor(At(x + 19, y + 19), kRed));
    EXPECT_TRUE(SameColor(At(x - 1, y), kBlue));
    EXPECT_TRUE(SameColor(At(x, y - 1), kBlue));
    EXPECT_TRUE(SameColor(At(x + 20, y + 19), kBlue));
    EXPECT_TRUE(SameColor(At(x + 19, y + 20), kBlue));
}

INSTANTIATE_TEST_SUITE_P(Pivots, TrimPlacementTest,
                         ::testing::Values(PivotCase{{0.5f, 0.5f}, 50, 50},
                                           PivotCase{{0, 0}, 100, 0}, PivotCase{{1, 1}, 0, 100}));

TEST_F(DrawTest, RotationAndScaleComposeDownTheParentChain) {
    AddCamera("Main Camera", 1);
    std::string bar = WritePng("art/bar.png", 60, 10, {{0, 0, 60, 10, kRed}});
    // Alone, turned a quarter: the bar stands upright.
    SpriteRenderer* upright = AddSprite("Bar", bar);
    upright->Object().SetLocalRotation(90);
    Step();
    EXPECT_TRUE(SameColor(At(100, 75), kRed));
    EXPECT_TRUE(SameColor(At(125, 100), kBlue));

    // Under a parent at (0.5, 0) turned a quarter and scaled 2, a child at local (0.2, 0)
    // lands at (0.5, 0.4): pixel (150, 60); its 10 px square shows 20 px wide.
    engine_->Destroy(&upright->Object());
    SceneObject* parent = engine_->CreateObject("Parent");
    parent->SetLocalPosition({0.5f, 0});
    parent->SetLocalRotation(90);
    parent->SetLocalScale({2, 2, 1});
    AddSprite("Child", WritePng("art/dot.png", 10, 10, {{0, 0, 10, 10, kGreen}}), {0.2f, 0},
              parent);
    Step();
    EXPECT_TRUE(SameColor(At(150, 60), kGreen));
    EXPECT_TRUE(SameColor(At(143, 53), kGreen));
    EXPECT_TRUE(SameColor(At(163, 60), kBlue));
    EXPECT_TRUE(SameColor(At(100, 75), kBlue));
}

TEST_F(DrawTest, MirroredScaleFlipsTheImage) {
    AddCamera("Main Camera", 1);
    SpriteRenderer* r = AddSprite(
        "S", WritePng("art/half.png", 40, 20, {{0, 0, 20, 20, kRed}, {20, 0, 20, 20, kGreen}}));
    Step();
    EXPECT_TRUE(SameColor(At(90, 100), kRed));
    r->Object().SetLocalScale({-1, 1, 1});
    Step();
    EXPECT_TRUE(SameColor(At(90, 100), kGreen));
    EXPECT_TRUE(SameColor(At(110, 100), kRed));
}

struct ViewCase {
    Vec3 cameraAt;
    float ortho;
    int x, y;  // a probe pixel
    bool inside;
};

class CameraViewTest : public DrawTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(CameraViewTest, SizeAndPositionPlaceTheWorld) {
    AddCamera("Main Camera", GetParam().ortho, GetParam().cameraAt);
    AddSprite("S", WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kRed}}));
    Step();
    EXPECT_TRUE(SameColor(At(GetParam().x, GetParam().y), GetParam().inside ? kRed : kBlue));
}

INSTANTIATE_TEST_SUITE_P(
    Views, CameraViewTest,
    ::testing::Values(ViewCase{{0, 0}, 1, 109, 100, true}, ViewCase{{0, 0}, 1, 111, 100, false},
                      ViewCase{{0, 0}, 2, 104, 100, true},  // 50 px a unit: 10 px wide
                      ViewCase{{0, 0}, 2, 106, 100, false},
                      ViewCase{{0.5f, 0}, 1, 50, 100, true},  // camera right: world left
                      ViewCase{{0.5f, 0}, 1, 100, 100, false},
                      ViewCase{{0, -0.5f}, 1, 100, 50, true}));

// Every zoom is drawn from a raster made for exactly its size and copied 1:1: the square's
// edges fall on whole pixels with no blended column, wherever the zoom rests.
TEST_F(DrawTest, EachZoomIsDrawnFromARasterOfItsExactSize) {
    Camera* camera = AddCamera("Main Camera", 1);
    SpriteRenderer* r = AddSprite("S", WriteSquareSvg("art/sq.svg", 50, "red"));
    ImageSource& image = r->GetSprite()->Source();
    for (float ortho : {1.f, 0.37f, 0.8f, 0.61f}) {
        camera->SetOrthographicSize(ortho);
        Step();
        auto raster = image.Rasters().back();
        int w = raster->fullWidth;
        EXPECT_NEAR(w, 50 / ortho, 50 / ortho * 0.004 + 1) << ortho;
        EXPECT_EQ(raster->width, w) << ortho;
        int left = static_cast<int>(std::lround(100 - 25 / ortho));
        for (int x : {left, left + w - 1}) EXPECT_TRUE(SameColor(At(x, 100), kRed)) << ortho;
        for (int x : {left - 1, left + w}) EXPECT_TRUE(SameColor(At(x, 100), kBlue)) << ortho;
    }
    // The object's own scale counts the same as the camera's zoom.
    camera->SetOrthographicSize(1);
    r->Object().SetLocalScale({4, 4, 1});
    Step();
    EXPECT_EQ(image.Rasters().back()->fullWidth, 200);
}

// Zoomed so that the picture overflows the screen, its raster covers the part on screen and
// no more (up to a step of the exact-cut lattice), and it still draws where it should.
TEST_F(DrawTest, AZoomedLayerIsCutToTheScreen) {
    Camera* camera = AddCamera("Main Camera", 1);
    std::string path =
        WriteFile("art/big.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='400'>"
                  "<rect width='400' height='400' fill='#00ff00'/><rect x='190' y='190' width='20' "
                  "height='20' fill='#ff0000'/></svg>");
    SpriteRenderer* r = AddSprite("S", path);
    ImageSource& image = r->GetSprite()->Source();
    camera->SetOrthographicSize(0.37f);  // 270 px a unit: the picture is about 1081 px wide
    Step();
    auto raster = image.Rasters().back();
    int w = raster->fullWidth;
    ASSERT_NEAR(w, 400 / 0.37, 5);
    int origin = static_cast<int>(std::lround(100 - 200 / 0.37f));
    int step = w / std::gcd(w, 400);
    EXPECT_LE(raster->key.x0, -origin);
    EXPECT_GE(raster->key.x1, 200 - origin);
    EXPECT_LE(raster->key.x1 - raster->key.x0, 200 + 2 * step);
    EXPECT_LE(raster->key.y1 - raster->key.y0, 200 + 2 * step);
    EXPECT_LE(raster->width, 200 + 2 * step);
    EXPECT_LE(raster->height, 200 + 2 * step);
    EXPECT_TRUE(SameColor(At(100, 100), kRed));
    EXPECT_TRUE(SameColor(At(60, 100), kGreen));
    EXPECT_TRUE(SameColor(At(0, 0), kGreen));
    EXPECT_TRUE(SameColor(At(199, 199), kGreen));
}

// Without waiting, a layer that appears after the first frame (an item put on) is drawn at
// once from a small raster made for it, never left out, and then from its sharp one.
TEST_F(DrawTest, ANewLayerShowsAtOnceFromASmallStandIn) {
    engine_->SetWaitForSharpRasters(false);
    AddCamera("Main Camera", 1);
    AddSprite("Back", WriteFile("art/back.svg",
                                "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                                "<rect width='200' height='200' fill='#00ff00'/></svg>"));
    Step();
    SpriteRenderer* item = AddSprite(
        "Item", WriteFile("art/item.svg",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='160'>"
                          "<rect x='20' y='20' width='120' height='120' fill='#ff0000'/></svg>"));
    ImageSource& image = item->GetSprite()->Source();
    // No worker may finish the sharp raster before this frame draws (a descheduled main thread
    // would let one): without threads the job runs after the frame, in its end-of-frame slice.
    WorkerPool::Shared().SetThreads(0);
    Step();
    WorkerPool::Shared().SetThreads(WorkerPool::DefaultThreads());
    ASSERT_EQ(image.Rasters().size(), 1u);
    EXPECT_LE(image.Rasters().front()->fullWidth, 160 / 4) << "a stand-in, not the sharp raster";
    EXPECT_TRUE(renderer_->ShowsStandIns());
    EXPECT_TRUE(SameColor(At(100, 100), kRed)) << "the new layer is drawn in its first frame";
    for (int i = 0; i < 2000 && renderer_->ShowsStandIns(); ++i) {
        SDL_Delay(1);
        Step();
    }
    ASSERT_FALSE(renderer_->ShowsStandIns()) << "the sharp raster never came";
    EXPECT_EQ(image.Rasters().back()->fullWidth, 160);
    EXPECT_TRUE(SameColor(At(100, 100), kRed));
    EXPECT_TRUE(SameColor(At(15, 15), kGreen));
}

// Without waiting, a new zoom first shows the raster the image has, scaled, and then the sharp
// one, placed exactly as a frame that waited for it draws it.
TEST_F(DrawTest, SharpRasterReplacesTheStandInAtTheSamePlace) {
    engine_->SetWaitForSharpRasters(false);
    Camera* camera = AddCamera("Main Camera", 1);
    std::string path = WriteFile(
        "art/face.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120'>"
        "<circle cx='60' cy='60' r='40' fill='#f0c090' stroke='#604020' stroke-width='3'/>"
        "<circle cx='45' cy='52' r='6' fill='#203040'/><circle cx='75' cy='52' r='6' "
        "fill='#203040'/><path d='M40 78 Q60 95 80 78' fill='none' stroke='#a02030' "
        "stroke-width='4'/></svg>");
    AddSprite("Face", path, {0.13f, -0.07f, 0});
    Step();  // nothing to stand in yet: the first frame waits for its raster
    EXPECT_FALSE(renderer_->ShowsStandIns());

    camera->SetOrthographicSize(0.43f);
    Step();
    ASSERT_TRUE(renderer_->ShowsStandIns());
    SurfacePtr standIn = renderer_->Capture();
    for (int i = 0; i < 2000 && renderer_->ShowsStandIns(); ++i) {
        SDL_Delay(1);
        Step();
    }
    ASSERT_FALSE(renderer_->ShowsStandIns()) << "the sharp raster never came";
    SurfacePtr sharp = renderer_->Capture();

    // The same view drawn afresh, waiting for its rasters.
    engine_->SetWaitForSharpRasters(true);
    ImageSource::BeginDrawPass();
    ImageSource::SetBudget(0);
    ImageSource::SetBudget(size_t(64) << 20);
    renderer_->RequestRedraw();
    Step();
    SurfacePtr direct = renderer_->Capture();
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            SDL_Color a = PixelOf(sharp.get(), x, y), b = PixelOf(direct.get(), x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differ, 0);
    // The stand-in is the same picture, softer: its outline (where it is more picture than
    // background) sits where the sharp one's does.
    auto outline = [](SDL_Surface* s) {
        int x0 = 200, y0 = 200, x1 = -1, y1 = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (SDL_Color c = PixelOf(s, x, y); c.r + c.g + (255 - c.b) > 382)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
        return std::array<int, 4>{x0, y0, x1, y1};
    };
    auto a = outline(standIn.get()), b = outline(direct.get());
    ASSERT_GE(b[2], 0);
    for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(a[i] - b[i]), 1) << "side " << i;
}

// While the camera glides and no sprite changes, a frame that would show stand-ins is drawn
// from the picture of the last sharp frame, scaled: the same picture as each layer's stand-in
// drawn by SDL, but for the sampling of edges. The picture counts in the budget, and a sprite
// that changes drops it.
TEST_F(DrawTest, AGlideFrameIsComposedFromTheLastSharpFrameUntilASpriteChanges) {
    engine_->SetWaitForSharpRasters(false);
    Camera* camera = AddCamera("Main Camera", 1);
    SpriteRenderer* back = AddSprite("Back", WriteSquareSvg("art/back.svg", 420, "#30a050"));
    SpriteRenderer* face = AddSprite(
        "Face",
        WriteFile("art/face.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120'>"
                  "<circle cx='60' cy='60' r='40' fill='#f0c090' stroke='#604020' "
                  "stroke-width='3'/><circle cx='45' cy='52' r='6' fill='#203040'/></svg>"),
        {0.13f, -0.07f, 0});
    Step();  // sharp: its picture is kept
    ASSERT_FALSE(renderer_->ShowsStandIns());
    EXPECT_FALSE(renderer_->ShowsComposed());

    // No raster for the new size is made before the frame draws.
    WorkerPool::Shared().SetThreads(0);
    camera->SetUpcomingView({{0.1f, 0, 0}, 0.5f});
    camera->Object().SetLocalPosition({0.03f, 0, 0});
    camera->SetOrthographicSize(0.8f);
    Step();
    WorkerPool::Shared().SetThreads(WorkerPool::DefaultThreads());
    ASSERT_TRUE(renderer_->ShowsStandIns());
    ASSERT_TRUE(renderer_->ShowsComposed());
    size_t rasters = 0;
    for (SpriteRenderer* r : {back, face})
        for (auto& raster : r->GetSprite()->Source().Rasters()) rasters += raster->Bytes();
    EXPECT_GE(ImageSource::KeptBytes(), rasters + 200 * 200 * 4) << "the picture is counted";
    SurfacePtr composed = renderer_->Capture();
    SurfacePtr layers = renderer_->Capture(1, /*includeUi=*/false);  // drawn layer by layer
    ASSERT_TRUE(composed && layers);
    auto outline = [](SDL_Surface* s) {  // where the face is more face than background
        int x0 = 200, y0 = 200, x1 = -1, y1 = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (SDL_Color c = PixelOf(s, x, y); c.r > 150)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
        return std::array<int, 4>{x0, y0, x1, y1};
    };
    auto a = outline(composed.get()), b = outline(layers.get());
    ASSERT_GE(b[2], 0);
    // The face's fill, 77 nominal pixels across, at 125 pixels a unit.
    EXPECT_NEAR(b[2] - b[0], 77 * 1.25, 3);
    for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(a[i] - b[i]), 1) << "side " << i;
    // Away from edges the two agree: only edge pixels (a few percent) differ visibly.
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            SDL_Color p = PixelOf(composed.get(), x, y), q = PixelOf(layers.get(), x, y);
            differ +=
                std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24;
        }
    EXPECT_LT(differ, 200 * 200 / 50);

    // The face moves mid-glide: its old picture is of no use, the layers are drawn.
    face->Object().SetLocalPosition({0.33f, -0.07f, 0});
    camera->SetOrthographicSize(0.7f);
    Step();
    EXPECT_FALSE(renderer_->ShowsComposed());
    auto moved = outline(renderer_->Capture().get());
    // 0.3 units right of the camera at 200 / (2 * 0.7) pixels a unit.
    EXPECT_NEAR((moved[0] + moved[2]) / 2.0, 100 + (0.33 - 0.03) * 200 / 1.4, 2);
}

// A sprite that changes at rest makes the kept picture useless: its bytes go back to the
// rasters at once, rather than pushing out a raster the next press wants back.
TEST_F(DrawTest, TheRestPictureOfSpritesThatChangedIsGivenBack) {
    engine_->SetWaitForSharpRasters(false);
    AddCamera("Main Camera", 1);
    SpriteRenderer* back = AddSprite("Back", WriteSquareSvg("art/back.svg", 420, "#30a050"));
    SpriteRenderer* dot =
        AddSprite("Dot", WriteSquareSvg("art/dot.svg", 20, "red"), {0.5f, 0.5f, 0});
    auto rasterBytes = [&] {
        size_t n = 0;
        for (SpriteRenderer* r : {back, dot})
            for (auto& raster : r->GetSprite()->Source().Rasters()) n += raster->Bytes();
        return n;
    };
    Step();
    ASSERT_FALSE(renderer_->ShowsStandIns());
    EXPECT_EQ(ImageSource::KeptBytes(), rasterBytes() + 200 * 200 * 4) << "kept at rest";
    dot->SetColor({0, 1, 0, 1});
    Step();
    ASSERT_LT(renderer_->LastRedrawnArea(), 200 * 200) << "drawn in part: no picture is taken";
    EXPECT_EQ(ImageSource::KeptBytes(), rasterBytes());
}

// The picture glide frames are drawn from is as recently used as those frames: back at rest,
// a raster drawn before that glide goes before it under pressure.
TEST_F(DrawTest, ThePictureAGlideDrewFromOutlastsRastersDrawnBefore) {
    engine_->SetWaitForSharpRasters(false);
    Camera* camera = AddCamera("Main Camera", 1);
    AddSprite("Back", WriteSquareSvg("art/back.svg", 420, "#30a050"));
    AddSprite("Dot", WriteSquareSvg("art/dot.svg", 40, "red"), {0.3f, 0.2f, 0});
    Step();  // sharp: its picture is kept
    ASSERT_FALSE(renderer_->ShowsStandIns());
    // A raster drawn after the picture was made and before the glide.
    auto other = ImageSource::Get(WriteSquareSvg("art/other.svg", 150, "red"), "art/other.svg");
    ImageSource::BeginDrawPass();
    ASSERT_TRUE(other->Pick(other->KeyFor(1), ImageSource::Need::Now).raster);
    ImageSource::EndDrawPass();

    WorkerPool::Shared().SetThreads(0);  // the glide's frame shows stand-ins
    camera->SetUpcomingView({{0.1f, 0, 0}, 0.5f});
    camera->SetOrthographicSize(0.8f);
    Step();
    WorkerPool::Shared().SetThreads(WorkerPool::DefaultThreads());
    ASSERT_TRUE(renderer_->ShowsComposed());
    // Back where the picture was made, at rest.
    camera->ClearUpcomingView();
    camera->SetOrthographicSize(1);
    Step();
    ASSERT_FALSE(renderer_->ShowsStandIns());

    const size_t budget = ImageSource::Budget(), picture = 200 * 200 * 4;
    ImageSource::BeginDrawPass();  // nothing is drawn in this pass
    ImageSource::SetBudget((ImageSource::KeptBytes() - 64) * 4 / 3);
    EXPECT_FALSE(other->Pick(other->KeyFor(1), ImageSource::Need::Look).sharp);
    size_t rasters = 0;
    for (SpriteRenderer* r : engine_->FindComponents<SpriteRenderer>())
        for (auto& raster : r->GetSprite()->Source().Rasters()) rasters += raster->Bytes();
    EXPECT_EQ(ImageSource::KeptBytes(), rasters + picture) << "the picture is kept";
    ImageSource::EndDrawPass();
    ImageSource::SetBudget(budget);
}

// Once the rasters of the view a glide heads to are made, its frames are drawn from that
// view's own sharp picture: near the end they are the picture the glide ends on, so nothing
// jumps when it lands.
TEST_F(DrawTest, AGlideEndsOnThePictureItsLastFramesShowed) {
    engine_->SetWaitForSharpRasters(false);
    Camera* camera = AddCamera("Main Camera", 1);
    AddSprite("Back", WriteSquareSvg("art/back.svg", 420, "#30a050"));
    AddSprite("Dot",
              WriteFile("art/dot.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='60'>"
                        "<circle cx='30' cy='30' r='21.3' fill='#e04040'/></svg>"),
              {0.17f, 0.05f, 0});
    Step();
    const CameraView there{{0.1f, 0, 0}, 0.5f};
    camera->SetUpcomingView(there);
    camera->SetOrthographicSize(0.8f);
    // Waits at a point of the glide (drawn each frame, as a moving camera is) until the
    // destination's rasters are made.
    for (int i = 0; i < 2000 && (ImageSource::AnyBusy() || i < 3); ++i) {
        SDL_Delay(1);
        renderer_->RequestRedraw();
        Step();
    }
    renderer_->RequestRedraw();
    Step();
    ASSERT_FALSE(ImageSource::AnyBusy());
    // A frame one pixel short of the destination (200 pixels a unit there).
    camera->SetOrthographicSize(there.orthographicSize);
    camera->Object().SetLocalPosition({there.position.x - 0.005f, 0, 0});
    Step();
    ASSERT_TRUE(renderer_->ShowsComposed());
    SurfacePtr last = renderer_->Capture();
    camera->Object().SetLocalPosition(there.position);
    Step();
    ASSERT_FALSE(renderer_->ShowsStandIns()) << "the destination's rasters are made";
    SurfacePtr landed = renderer_->Capture();
    // The last glide frame is the landed picture one pixel to the right, exactly.
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 1; x < 200; ++x) {
            SDL_Color a = PixelOf(last.get(), x, y), b = PixelOf(landed.get(), x - 1, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differ, 0);
}

// A shown raster's pixels live only in its texture: the budget counts them once, a later
// zoom's stand-in is drawn from that texture, and when the renderer is made again (a new
// screen size) the raster is made again rather than drawn as nothing.
TEST_F(DrawTest, AShownRasterKeepsItsPixelsOnlyInItsTexture) {
    Camera* camera = AddCamera("Main Camera", 1);
    SpriteRenderer* r = AddSprite("S", WriteSquareSvg("art/sq.svg", 60, "red"));
    ImageSource& image = r->GetSprite()->Source();
    Step();
    ASSERT_EQ(image.Rasters().size(), 1u);
    auto shown = image.Rasters().back();
    EXPECT_TRUE(shown->textured);
    EXPECT_EQ(shown->pixels, nullptr);
    EXPECT_EQ(shown->Bytes(), size_t(60 * 60 * 4));
    EXPECT_TRUE(SameColor(At(100, 100), kRed));
    // Asked for to read its pixels (hit shapes, tools), it has them, and keeps them when drawn.
    auto read = image.RasterFor(1);
    ASSERT_TRUE(read && read->pixels);
    EXPECT_TRUE(SameColor(PixelOf(read->pixels, 30, 30), kRed));
    renderer_->RequestRedraw();
    Step();
    EXPECT_NE(read->pixels, nullptr);
    EXPECT_TRUE(SameColor(At(100, 100), kRed));

    engine_->SetWaitForSharpRasters(false);
    camera->SetOrthographicSize(0.5f);  // 120 px wide: the 60 px raster stands in
    Step();
    ASSERT_TRUE(renderer_->ShowsStandIns());
    EXPECT_TRUE(SameColor(At(45, 100), kRed)) << "the stand-in is drawn from the texture";
    EXPECT_TRUE(SameColor(At(154, 100), kRed));
    EXPECT_TRUE(SameColor(At(35, 100), kBlue));
    for (int i = 0; i < 2000 && renderer_->ShowsStandIns(); ++i) {
        SDL_Delay(1);
        Step();
    }
    ASSERT_FALSE(renderer_->ShowsStandIns()) << "the sharp raster never came";

    for (bool wait : {true, false}) {
        engine_->SetWaitForSharpRasters(wait);
        engine_->Screen().width = wait ? 240 : 200;  // the headless renderer is made again
        Step();
        int centre = engine_->Screen().width / 2;
        EXPECT_TRUE(SameColor(At(centre, 100), kRed)) << "waiting " << wait;
        for (int i = 0; i < 2000 && renderer_->ShowsStandIns(); ++i) {
            SDL_Delay(1);
            Step();
        }
        EXPECT_TRUE(SameColor(At(centre - 59, 100), kRed)) << "waiting " << wait;
        EXPECT_TRUE(SameColor(At(centre - 61, 100), kBlue)) << "waiting " << wait;
    }
}

// All rasters together stay within the byte budget; what goes is what was drawn longest ago,
// never a raster the frame shows.
TEST_F(DrawTest, RastersStayWithinTheBudget) {
    Camera* camera = AddCamera("Main Camera", 1);
    std::vector<SpriteRenderer*> layers;
    for (int i = 0; i < 4; ++i)
        layers.push_back(AddSprite("L" + std::to_string(i),
                                   WriteSquareSvg("art/l" + std::to_string(i) + ".svg", 60, "red"),
                                   {-0.6f + 0.4f * i, 0, 0}));
    Step();
    size_t oneView = ImageSource::KeptBytes();
    ASSERT_GT(oneView, 0u);
    // Room for about three views of these layers, zooming out (each view smaller than the
    // first).
    ImageSource::SetBudget(oneView * 3);
    const float views[] = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f};
    for (float ortho : views) {
        camera->SetOrthographicSize(ortho);
        Step();
        EXPECT_LE(ImageSource::KeptBytes(), ImageSource::Budget()) << ortho;
        for (SpriteRenderer* l : layers) {
            RasterKey want = l->GetSprite()->Source().KeyFor(1 / ortho);
            EXPECT_TRUE(l->GetSprite()->Source().Pick(want, ImageSource::Need::Look).sharp)
                << "the shown raster stays, at " << ortho;
        }
    }
    // The newest views are kept; the oldest went first.
    auto rasters = layers[0]->GetSprite()->Source().Rasters();
    ASSERT_GE(rasters.size(), 2u);
    EXPECT_LT(rasters.size(), 6u);
    EXPECT_NEAR(rasters.front()->scale, 1 / views[5 - rasters.size()], 0.01);
    for (size_t i = 1; i < rasters.size(); ++i)
        EXPECT_LT(rasters[i]->scale, rasters[i - 1]->scale) << "kept in the order drawn";
    ImageSource::SetBudget(size_t(64) << 20);
}

TEST_F(DrawTest, BackgroundMaterialCoversTheViewKeepingItsAspect) {
    // 400x200: green left half, yellow right half, a red stripe at the far left edge.
    WriteFile(
        "art/wide.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'>"
        "<rect width='200' height='200' fill='#00ff00'/><rect x='200' width='200' height='200' "
        "fill='yellow'/>"
        "<rect width='50' height='200' fill='red'/></svg>");
    WriteFile("materials/bg.json", R"({"textures": {"_FrontTex": "art/wide.svg"}})");
    WritePng("art/dot.png", 10, 10, {{0, 0, 10, 10, kBlue}});
    ASSERT_TRUE(LoadSceneOk(R"({"objects": [
        {"name": "Main Camera", "components": [{"component": "Camera",
            "fields": {"orthographicSize": 1, "backgroundColor": [1, 1, 1], "backgroundMaterial": "materials/bg.json"}}]},
        {"name": "Dot", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/dot.png"}}]}]})"));
    Step();
    // Scaled to the full 200 px height, the middle 200 of its 400 px width shows.
    EXPECT_TRUE(SameColor(At(0, 0), kGreen));
    EXPECT_TRUE(SameColor(At(50, 150), kGreen));
    EXPECT_TRUE(SameColor(At(150, 50), kYellow));
    EXPECT_TRUE(SameColor(At(199, 199), kYellow));
    EXPECT_TRUE(SameColor(At(100, 100), kBlue));  // sprites draw over it
}

TEST_F(DrawTest, DisabledCameraDrawsNothing) {
    Camera* only = AddCamera("Main Camera", 1, {}, {1, 0, 0, 1});
    AddSprite("S", WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kGreen}}));
    only->SetEnabled(false);
    Step();
    EXPECT_TRUE(SameColor(At(100, 100), kBlack));
    EXPECT_TRUE(SameColor(At(0, 0), kBlack));
    // It still answers for code that reads it.
    EXPECT_EQ(only->OrthographicSize(), 1);
    EXPECT_EQ(only->WorldToScreen({0, 0}), (Vec3{100, 100}));

    // With a second camera, only the enabled one clears and draws.
    Camera* other = AddCamera("Other", 2, {}, {0, 0, 1, 1});
    other->SetDepth(5);
    Step();
    EXPECT_TRUE(SameColor(At(0, 0), kBlue));
    EXPECT_TRUE(SameColor(At(104, 100), kGreen));
    EXPECT_TRUE(SameColor(At(108, 100), kBlue));  // drawn at the other camera's zoom
}

TEST_F(DrawTest, CamerasDrawByDepthAndTheFirstClears) {
    Camera* front = AddCamera("Front", 2, {}, {1, 0, 0, 1});
    front->SetDepth(1);
    Camera* back = AddCamera("Back", 1, {}, {0, 0, 1, 1});
    back->SetDepth(-1);
    AddSprite("S", WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kGreen}}));
    Step();
    EXPECT_TRUE(SameColor(At(0, 0), kBlue));
    // Both cameras draw the sprite: big from the back camera, small from the front one.
    EXPECT_TRUE(SameColor(At(108, 100), kGreen));
    EXPECT_EQ(renderer_->SpritesDrawn(), 2);
}

TEST_F(DrawTest, OnlyEnabledActiveLiveRenderersDraw) {
    WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kRed}});
    ASSERT_TRUE(LoadSceneOk(R"({"objects": [
        {"name": "Main Camera", "components": [{"component": "Camera",
            "fields": {"orthographicSize": 1, "backgroundColor": [0, 0, 1]}}]},
        {"name": "Off", "active": false, "position": [-0.5, 0],
         "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/sq.png"}}]},
        {"name": "Disabled", "position": [0.5, 0],
         "components": [{"component": "SpriteRenderer", "enabled": false, "fields": {"sprite": "art/sq.png"}}]},
        {"name": "Parent", "active": false, "children": [{"name": "Child", "position": [0, 0.5],
         "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/sq.png"}}]}]}],
      "templates": [{"name": "Item", "components": [{"component": "SpriteRenderer", "fields": {"sprite": "art/sq.png"}}]}]})"));
    Step();
    EXPECT_EQ(renderer_->SpritesDrawn(), 0);
    for (auto [x, y] : {std::pair{50, 100}, {150, 100}, {100, 50}, {100, 100}})
        EXPECT_TRUE(SameColor(At(x, y), kBlue));

    engine_->Instantiate(*engine_->FindByPath("template:/Item"));
    engine_->FindByPath("/Parent")->SetActive(true);
    Step();
    EXPECT_EQ(renderer_->SpritesDrawn(), 2);
    EXPECT_TRUE(SameColor(At(100, 100), kRed));
    EXPECT_TRUE(SameColor(At(100, 50), kRed));
}

TEST_F(DrawTest, UnchangedFrameIsNotDrawnAgain) {
    Camera* camera = AddCamera("Main Camera", 1);
    SpriteRenderer* r = AddSprite("S", WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kRed}}));
    Step();
    Step();
    Step();
    EXPECT_EQ(renderer_->FramesDrawn(), 1u);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    Change changes[] = {
        {"move",
         [&] {
             r->Object().SetLocalPosition({0.1f, 0});
         }},
        {"rotate", [&] { r->Object().SetLocalRotation(10); }},
        {"tint",
         [&] {
             r->SetColor({1, 1, 1, 0.5f});
         }},
        {"order", [&] { r->SetSortingOrder(4); }},
        {"layer", [&] { r->SetSortingLayer(-1); }},
        {"sprite",
         [&] {
             r->SetSprite(Sprite::FromFile(WritePng("art/b.png", 8, 8, {{0, 0, 8, 8, kGreen}})));
         }},
        {"disable", [&] { r->SetEnabled(false); }},
        {"enable", [&] { r->SetEnabled(true); }},
        {"deactivate", [&] { r->Object().SetActive(false); }},
        {"zoom", [&] { camera->SetOrthographicSize(2); }},
        {"camera moves",
         [&] {
             camera->Object().SetLocalPosition({1, 0});
         }},
        {"background",
         [&] {
             camera->SetBackgroundColor({1, 0, 0, 1});
         }},
        {"screen size", [&] { engine_->Screen().width = 100; }},
        {"explicit", [&] { renderer_->RequestRedraw(); }},
    };
    uint64_t drawn = renderer_->FramesDrawn();
    for (auto& c : changes) {
        c.apply();
        Step();
        EXPECT_EQ(renderer_->FramesDrawn(), drawn + 1) << c.what;
        Step();
        EXPECT_EQ(renderer_->FramesDrawn(), drawn + 1) << c.what << ", then nothing";
        drawn = renderer_->FramesDrawn();
    }
    // Setting a value to what it already is changes nothing.
    r->SetColor(r->GetColor());
    camera->SetOrthographicSize(camera->OrthographicSize());
    Step();
    EXPECT_EQ(renderer_->FramesDrawn(), drawn);
}

TEST_F(DrawTest, ScreenSizeChangeResizesTheFrame) {
    AddCamera("Main Camera", 1);
    AddSprite("S", WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kRed}}));
    engine_->Screen().width = 100;
    Step();
    frame_ = renderer_->Capture();
    ASSERT_TRUE(frame_);
    EXPECT_EQ(frame_->w, 100);
    EXPECT_EQ(frame_->h, 200);
    EXPECT_TRUE(SameColor(At(50, 100), kRed));
}

class ColourOverlay : public OverlayDrawer {
  public:
    ColourOverlay(Rect screenRect, SDL_Color colour, bool ui)
        : rect_(screenRect), colour_(colour), ui_(ui) {}
    void DrawOverlay(DrawContext& ctx) override {
        Rect r = ctx.ToTarget(rect_);
        SDL_FRect f{r.x, r.y, r.w, r.h};
        SDL_SetRenderDrawColor(ctx.sdl, colour_.r, colour_.g, colour_.b, 255);
        SDL_RenderFillRectF(ctx.sdl, &f);
        ++draws;
    }
    bool IsUi() const override { return ui_; }
    int draws = 0;

  private:
    Rect rect_;
    SDL_Color colour_;
    bool ui_;
};

TEST_F(DrawTest, OverlaysDrawOverSpritesAndUiCanBeLeftOutOfACapture) {
    AddCamera("Main Camera", 1);
    AddSprite("S", WritePng("art/sq.png", 100, 100, {{0, 0, 100, 100, kRed}}));
    // Screen rectangles have their origin bottom left: the UI strip covers the upper half.
    ColourOverlay ui({0, 100, 200, 100}, {0, 255, 0, 255}, true);
    ColourOverlay notice({0, 0, 20, 20}, {255, 255, 0, 255}, false);
    renderer_->AddOverlay(&ui);
    renderer_->AddOverlay(&notice);
    Step();
    EXPECT_TRUE(SameColor(At(100, 75), kGreen));
    EXPECT_TRUE(SameColor(At(100, 125), kRed));
    EXPECT_TRUE(SameColor(At(5, 195), kYellow));

    SurfacePtr noUi = renderer_->Capture(1, false);
    ASSERT_TRUE(noUi);
    EXPECT_TRUE(SameColor(PixelOf(noUi.get(), 100, 75), kRed));
    EXPECT_TRUE(SameColor(PixelOf(noUi.get(), 5, 195), kYellow));

    // At twice the resolution overlays draw at twice the size too.
    SurfacePtr big = renderer_->Capture(2, true);
    ASSERT_TRUE(big);
    EXPECT_TRUE(SameColor(PixelOf(big.get(), 200, 150), kGreen));
    EXPECT_TRUE(SameColor(PixelOf(big.get(), 200, 250), kRed));

    renderer_->RemoveOverlay(&ui);
    Step();
    EXPECT_TRUE(SameColor(At(100, 75), kRed));
}

TEST_F(DrawTest, ScreenRectOfAnObjectIsItsVisibleSpriteOnScreen) {
    AddCamera("Main Camera", 1);
    SpriteRenderer* r = AddSprite(
        "S", WritePng("art/corner.png", 100, 100, {{60, 10, 20, 20, kRed}}), {0.5f, 0.5f});
    // Opaque part: 60..80 from the left, 10..30 from the top of a 100 px image centred at (0.5,
    // 0.5).
    auto world = r->WorldBounds();
    ASSERT_TRUE(world);
    EXPECT_NEAR(world->x, 0.6f, 1e-5);
    EXPECT_NEAR(world->y, 0.7f, 1e-5);
    EXPECT_NEAR(world->w, 0.2f, 1e-5);
    EXPECT_NEAR(world->h, 0.2f, 1e-5);
    auto full = r->FullWorldBounds();
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (Rect{0, 0, 1, 1}));

    auto screen = engine_->ScreenRectOf(r->Object());
    ASSERT_TRUE(screen);
    EXPECT_NEAR(screen->x, 160, 1e-3);
    EXPECT_NEAR(screen->y, 170, 1e-3);
    EXPECT_NEAR(screen->w, 20, 1e-3);
    EXPECT_NEAR(screen->h, 20, 1e-3);

    r->Object().SetLocalRotation(90);  // about the object's origin
    auto turned = r->WorldBounds();
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->x, 0.5f - 0.4f, 1e-5);
    EXPECT_NEAR(turned->y, 0.5f + 0.1f, 1e-5);

    r->SetEnabled(false);
    EXPECT_FALSE(engine_->ScreenRectOf(r->Object()));
    EXPECT_FALSE(engine_->ScreenRectOf(*engine_->CreateObject("Empty")));
}

TEST_F(DrawTest, CameraWithoutSizeDrawsNothingAndSaysSoOnce) {
    ScopedLogCapture log;
    AddCamera("Main Camera", 0, {}, {1, 0, 0, 1});
    AddSprite("S", WritePng("art/sq.png", 20, 20, {{0, 0, 20, 20, kGreen}}));
    Step();
    renderer_->RequestRedraw();
    Step();
    EXPECT_TRUE(SameColor(At(100, 100), kBlack));
    EXPECT_EQ(log->Count("[render] the camera on /Main Camera has orthographicSize 0"), 1);
}

}  // namespace
}  // namespace render_test
