// What canvases draw on the headless software renderer: colours, order, clipping, sprites,
// text, and frames that are not drawn again when nothing changed.
#include <SDL2/SDL.h>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Signed channels, so that Near can subtract two of them without wrapping round.
struct Rgb {
    int r, g, b;
};

// Reads pixels back from a 200 by 200 renderer. The captured surface is kept between reads, so
// after anything that changes the picture it must be dropped, which Frame does after stepping.
class UiDrawTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        renderer_ = AddRenderer(200, 200);
        ASSERT_NE(renderer_, nullptr);
    }
    // Draws a frame and reads the pixel at a screen point (bottom-left origin).
    Rgb PixelAt(Vec2 screen) {
        // Captured on the first read and reused: LitRows may read 40,000 pixels, and one capture
        // serves them all.
        if (!frame_) frame_ = renderer_->Capture();
        SDL_Surface* s = frame_.get();
        // Surface rows run from the top down, so screen y = 0 is row 199. The 199 belongs to the
        // renderer's height of 200 and must change with it.
        int x = static_cast<int>(screen.x), y = 199 - static_cast<int>(screen.y);
        // The pitch is the length of a row in bytes and may include padding, so a quarter of it,
        // not the width, is the step between rows of 32-bit pixels.
        uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
    }
    void Frame() {
        Steps();
        frame_.reset();
    }
    // Rows (bottom-left origin) with a lit pixel inside x0..x1, and the lit columns' span.
    std::vector<int> LitRows(int x0, int x1, int* minX = nullptr, int* maxX = nullptr) {
        std::vector<int> rows;
        // With no lit pixel these stay at 1000 and -1, so callers check that rows is not empty
        // before trusting the span.
        int lo = 1000, hi = -1;
        for (int y = 0; y < 200; ++y) {
            bool lit = false;
            for (int x = x0; x < x1; ++x)
                if (PixelAt({static_cast<float>(x), static_cast<float>(y)}).r > 128) {
                    lit = true;
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            if (lit) rows.push_back(y);
        }
        if (minX) *minX = lo;
        if (maxX) *maxX = hi;
        return rows;
    }

    Renderer* renderer_ = nullptr;
    SurfacePtr frame_;
};

// Blending and scaling may round a channel by a step or so, hence a tolerance on each channel
// instead of equality.
bool Near(Rgb got, Rgb want, int tolerance = 3) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

TEST_F(UiDrawTest, ImagesDrawInHierarchyOrderWithColourAndAlpha) {
    // Back covers 20 to 120 on both axes and Front 60 to 160. Alpha 0x80 is 128 / 255, about 0.5,
    // so the overlap keeps 127 of the red and gains 128 of green; Front alone over black is 128
    // green.
    ASSERT_TRUE(Load(Scene(Box("Back", {20, 20, 100, 100}, Image("#ff0000")) + ", " +
                           Box("Front", {60, 60, 100, 100}, Image("#00ff0080")))));
    Frame();
    EXPECT_TRUE(Near(PixelAt({40, 40}), {255, 0, 0}));
    EXPECT_TRUE(Near(PixelAt({80, 80}), {127, 128, 0}, 4)) << "half-transparent green over red";
    EXPECT_TRUE(Near(PixelAt({140, 140}), {0, 128, 0}, 4));
    EXPECT_TRUE(Near(PixelAt({180, 10}), {0, 0, 0}));
}

TEST_F(UiDrawTest, AViewportClipsItsContentAndOnlyIt) {
    // Content starts at -50, -50 inside a view at 50, 50, so unclipped it would fill the whole
    // screen from 0 to 200. Any white outside 50 to 150 therefore means the clip failed.
    ASSERT_TRUE(Load(
        Scene(Box("View", {50, 50, 100, 100},
                  R"({"component": "UiScrollView", "fields": {"content": "/Canvas/View/Content"}})",
                  Box("Content", {-50, -50, 200, 200}, Image("#ffffff"))) +
              ", " + Box("Free", {0, 160, 200, 40}, Image("#0000ff")))));
    Frame();
    EXPECT_TRUE(Near(PixelAt({100, 100}), {255, 255, 255}));
    EXPECT_TRUE(Near(PixelAt({100, 40}), {0, 0, 0})) << "content below the viewport is cut";
    EXPECT_TRUE(Near(PixelAt({30, 100}), {0, 0, 0}));
    EXPECT_TRUE(Near(PixelAt({10, 180}), {0, 0, 255})) << "a sibling outside the view is drawn";
}

TEST_F(UiDrawTest, ASpriteKeepsItsAspectWhenAsked) {
    // A square fits into 200 by 100 as 100 by 100, which leaves 100 pixels of the width bare; x =
    // 20 is in the bare part until the sprite may stretch.
    ASSERT_TRUE(Load(Scene(Box("Icon", {0, 0, 200, 100},
                               R"({"component": "UiImage", "fields": {"sprite": "art/square.svg",
                                   "preserveAspect": true}})"))));
    Frame();
    EXPECT_TRUE(Near(PixelAt({100, 50}), {0, 255, 0}));
    EXPECT_TRUE(Near(PixelAt({20, 50}), {0, 0, 0})) << "a square in a wide box leaves its sides";
    Get<UiImage>("/Canvas/Icon")->SetPreserveAspect(false);
    Frame();
    EXPECT_TRUE(Near(PixelAt({20, 50}), {0, 255, 0}));
}

TEST_F(UiDrawTest, TextShowsInItsRectangleByItsAlignmentAndBreaksLines) {
    ASSERT_TRUE(
        Load(Scene(Box("Label", {10, 20, 180, 160},
                       R"({"component": "UiText", "fields": {"text": "Hi there", "fontSize": 24,
                                   "color": "#ffffff", "alignment": "TopRight"}})"))));
    Frame();
    int lo = 0, hi = 0;
    // The label spans x 10 to 190 and y 20 to 180. Rows come in rising order, so back() is the
    // highest lit row and front() the lowest.
    std::vector<int> rows = LitRows(0, 200, &lo, &hi);
    ASSERT_FALSE(rows.empty()) << "no glyph drawn";
    EXPECT_GE(lo, 10);
    EXPECT_LE(hi, 190);
    EXPECT_GT(hi, 180) << "right-aligned text ends near the right edge";
    EXPECT_GT(rows.back(), 160) << "top-aligned text sits near the top";
    EXPECT_LE(rows.back(), 180);

    auto* text = Get<UiText>("/Canvas/Label");
    text->SetAlignment(UiAlign::BottomLeft);
    text->SetText("Hi\nthere");
    Frame();
    rows = LitRows(0, 200, &lo, &hi);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(lo, 20) << "left-aligned";
    EXPECT_LT(rows.front(), 35) << "bottom-aligned";
    // Counts runs of adjacent rows: rows 30, 31, 50, 51 would give 2. The tall H and h bridge the
    // gap under the dot of the i, so each text line stays one run.
    int bands = 1;
    for (size_t i = 1; i < rows.size(); ++i) bands += rows[i] > rows[i - 1] + 1;
    EXPECT_EQ(bands, 2) << "a line break starts a second line";
}

TEST_F(UiDrawTest, OnlyFramesWithAChangeAreDrawnAgain) {
    ASSERT_TRUE(Load(Scene(Button("A", {20, 20, 100, 100}, "/Canvas/A"))));
    // Lets the first drawing of the loaded scene happen before the count is taken.
    Steps(2);
    uint64_t drawn = renderer_->FramesDrawn();
    Steps(5);
    EXPECT_EQ(renderer_->FramesDrawn(), drawn) << "an idle UI draws nothing";
    auto* image = Get<UiImage>("/Canvas/A");
    image->SetColor({1, 0, 0, 1});
    Steps();
    EXPECT_EQ(renderer_->FramesDrawn(), drawn + 1);
    // Setting the colour it already has is not a change and must not cost a drawn frame.
    image->SetColor({1, 0, 0, 1});
    Steps();
    EXPECT_EQ(renderer_->FramesDrawn(), drawn + 1);
    Press({50, 50});  // the pressed look is a change
    EXPECT_EQ(renderer_->FramesDrawn(), drawn + 2);
    // Press steps the engine without going through Frame, so a kept capture is dropped by hand
    // before the read.
    frame_.reset();
    // The image is pure red at 255 when not pressed; below 220 shows that the pressed look darkens
    // it.
    EXPECT_LT(PixelAt({50, 50}).r, 220);
    Release({50, 50});
}

TEST_F(UiDrawTest, AHiddenCanvasDrawsNothingAndACaptureCanLeaveTheUiOut) {
    ASSERT_TRUE(Load(Scene(Box("Back", {0, 0, 200, 200}, Image("#ff0000")))));
    Frame();
    EXPECT_TRUE(Near(PixelAt({100, 100}), {255, 0, 0}));
    // The second argument leaves the UI out, so the full-screen red image must be missing from
    // this capture while the canvas is still active.
    SurfacePtr bare = renderer_->Capture(1, false);
    ASSERT_TRUE(bare);
    // The mask drops the top byte and compares the three colour channels alone.
    EXPECT_EQ(static_cast<const uint32_t*>(bare->pixels)[100 * (bare->pitch / 4) + 100] & 0xFFFFFF,
              0u);
    At("/Canvas")->SetActive(false);
    Frame();
    EXPECT_TRUE(Near(PixelAt({100, 100}), {0, 0, 0}));
    EXPECT_FALSE(UiEvents::Current(*engine_)->IsOverUi({100, 100}))
        << "a hidden canvas takes no hits";
}

}  // namespace
}  // namespace ui_test
