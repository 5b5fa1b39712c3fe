// Recoloured pictures: the marked regions take the colour, everything else keeps its own, and
// a picture without marks is left as it is.
#include "platform/render/sprite.h"
#include "platform/render/svg_tint.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// The same green as the fixture's kGreen, in float channels with alpha last: this one goes into
// Recoloured, kGreen is compared with the pixels that come out.
constexpr Color kGreenColour{0, 1, 0, 1};

// The colour of pixel (x, y) of the whole raster of `sprite` at nominal size.
SDL_Color RasterPixel(const SpritePtr& sprite, int x, int y) {
    // The raster stays in a local variable so that its pixels are still there when PixelOf reads
    // them.
    auto raster = sprite->Source().RasterFor(1);
    EXPECT_TRUE(raster && !raster->Empty());
    // EXPECT does not leave the function, so this return keeps a missing raster from being read.
    // The empty colour is black, which no test here expects, so the caller's comparison fails too.
    if (!raster || raster->Empty()) return {};
    // The raster's first pixel stands at (trimX, trimY) of the picture. With a trimX of 20,
    // picture column 30 is read from raster column 10. The point asked for must lie inside the
    // trimmed part, as PixelOf checks no bounds.
    return PixelOf(raster->pixels, x - raster->trimX, y - raster->trimY);
}

// Every body must paint the left half red, since the test also checks that the original sprite is
// still red there.
struct TintCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* body;      // inside a 40 x 20 root: a left half (x 0..20) and a right half (20..40)
    uint32_t left, right;  // after recolouring in green
};

// Used by TEST_P and TEST_F alike. Only the TEST_P body may call GetParam; a plain TEST_F has no
// parameter to give.
class RecolourTest : public RenderFixture, public ::testing::WithParamInterface<TintCase> {
  protected:
    void SetUp() override {
        // Must come first: it makes the temp folder that Start hands to the engine as its content
        // folder.
        RenderFixture::SetUp();
        Start();
    }
    // Wraps `body` in the 40 x 20 root that RasterPixel's coordinates refer to, and gives the
    // sprite `rel` as its path.
    SpritePtr Svg(const std::string& rel, const std::string& body) {
        return Sprite::FromFile(
            WriteFile(rel, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>" +
                               body + "</svg>"),
            rel);
    }
};

TEST_P(RecolourTest, MarkedRegionsTakeTheColourTheRestKeepsItsOwn) {
    SpritePtr plain = Svg("art/case.svg", GetParam().body);
    SpritePtr green = Recoloured(plain, kGreenColour);
    // Getting the same pointer back means that no mark was found, so a new sprite is the first
    // sign that the mark was read.
    ASSERT_NE(green, plain);
    // Columns 10 and 30 are the middles of the two halves, away from the blended edge at 20.
    EXPECT_TRUE(SameColor(RasterPixel(green, 10, 10), GetParam().left));
    EXPECT_TRUE(SameColor(RasterPixel(green, 30, 10), GetParam().right));
    // The original is untouched.
    EXPECT_TRUE(SameColor(RasterPixel(plain, 10, 10), kRed));
}

// In the nested case the inner group's own fill and the rect's style would both win over a fill
// set on the outer group, so each has to be rewritten. In the last case the commented group must
// not count as opened: with two groups opened and one closed, the right rect would still be marked
// and turn green.
INSTANTIATE_TEST_SUITE_P(
    Marks, RecolourTest,
    ::testing::Values(
        TintCase{"MarkedAndUnmarked",
                 "<rect class=\"tint\" width='20' height='20' fill='#ff0000'/>"
                 "<rect x='20' width='20' height='20' fill='#0000ff'/>",
                 kGreen, kBlue},
        TintCase{"NestedGroupFillsAndInherits",
                 "<g class='tint'><g fill='#ff0000'><rect width='20' height='20'/></g>"
                 "<rect x='20' width='20' height='20' style='stroke:none; fill : #ff0000'/></g>",
                 kGreen, kGreen},
        TintCase{"QuotesSpacesAndOtherClasses",
                 "<rect class = ' cloth  tint ' width='20' height='20' fill=\"#ff0000\"/>"
                 "<rect class='tinted' x='20' width='20' height='20' fill='#0000ff'/>",
                 kGreen, kBlue},
        TintCase{"AfterTheGroupEndsNothingIsMarked",
                 "<!-- <g class='tint'> --><g class='tint'><rect width='20' height='20' "
                 "fill='#ff0000'/></g><rect x='20' width='20' height='20' fill='#0000ff'/>",
                 kGreen, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

// The blue rect lies under both halves. The right rect has no fill, so blue must show through;
// were `none` replaced by the colour, column 30 would be green.
TEST_F(RecolourTest, NoneStaysNoneInsideAMarkedGroup) {
    SpritePtr plain = Svg("art/none.svg",
                          "<rect width='40' height='20' fill='#0000ff'/>"
                          "<g class='tint' fill='#ff0000'><rect width='20' height='20'/>"
                          "<rect x='20' width='20' height='20' fill='none'/></g>");
    SpritePtr green = Recoloured(plain, kGreenColour);
    EXPECT_TRUE(SameColor(RasterPixel(green, 10, 10), kGreen));
    EXPECT_TRUE(SameColor(RasterPixel(green, 30, 10), kBlue));
}

// With nothing to recolour, the very pointer passed in comes back, for a PNG and for null as well.
TEST_F(RecolourTest, APictureWithoutMarksIsTheSameSprite) {
    SpritePtr unmarked = Svg("art/plain.svg", "<rect width='40' height='20' fill='#ff0000'/>");
    EXPECT_EQ(Recoloured(unmarked, kGreenColour), unmarked);
    // A class that only starts like the mark, and the word in a comment, mark nothing.
    SpritePtr lookalike = Svg("art/lookalike.svg",
                              "<!-- class='tint' --><rect class='tinted' width='40' "
                              "height='20' fill='#ff0000'/>");
    EXPECT_EQ(Recoloured(lookalike, kGreenColour), lookalike);
    WritePng("art/p.png", 4, 4, {{0, 0, 4, 4, kRed}});
    SpritePtr png = Sprite::FromFile(dir_ + "/art/p.png");
    EXPECT_EQ(Recoloured(png, kGreenColour), png);
    EXPECT_EQ(Recoloured(nullptr, kGreenColour), nullptr);
}

TEST_F(RecolourTest, OneSpritePerColourWithTheSameGeometry) {
    std::string full =
        WriteFile("art/m.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                  "<rect class='tint' width='20' height='20' fill='#ff0000'/></svg>");
    SpritePtr plain = Sprite::FromFile(full, "art/m.svg", 50, {0.25f, 0});
    SpritePtr green = Recoloured(plain, kGreenColour);
    EXPECT_EQ(green->PixelsPerUnit(), plain->PixelsPerUnit());
    EXPECT_EQ(green->Pivot(), plain->Pivot());
    EXPECT_EQ(green->WorldSize(), plain->WorldSize());
    EXPECT_EQ(green->LocalRect(), plain->LocalRect());
    // Only the left 20 of the 40 columns are painted, so the opaque part is compared apart from
    // the full rect.
    EXPECT_EQ(green->LocalOpaqueRect(), plain->LocalOpaqueRect());
    EXPECT_EQ(green->Path(), "art/m.svg");
    // Alpha plays no part; another colour is another sprite.
    EXPECT_EQ(Recoloured(plain, Color{0, 1, 0, 0.5f}), green);
    SpritePtr blue = Recoloured(plain, Color{0, 0, 1, 1});
    EXPECT_NE(blue, green);

    // Back to a colour chosen before: its rasters are still there, nothing is made again.
    auto greenRaster = green->Source().RasterFor(1);
    // Drops the test's own hold on the sprite, as a switch to another colour would; `greenRaster`
    // is kept for the comparison below.
    green.reset();
    SpritePtr again = Recoloured(plain, kGreenColour);
    // Asked before Pick, so that it tells only whether recolouring itself set any work going.
    EXPECT_FALSE(again->Source().Busy());
    EXPECT_EQ(again->Source().Pick(again->Source().KeyFor(1), ImageSource::Need::Look).raster,
              greenRaster);
}

TEST_F(RecolourTest, DrawnCutAtAZoomInTheColour) {
    // A picture wide enough that a zoomed view rasterizes only a part of it.
    std::string full = WriteFile("art/wide.svg",
                                 "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'>"
                                 "<rect class='tint' width='200' height='200' fill='#ff0000'/>"
                                 "<rect x='200' width='200' height='200' fill='#0000ff'/></svg>");
    SpriteRenderer* r = AddSprite("S", full);
    // AddSprite loads the plain picture; its recoloured twin then takes its place on the same
    // component.
    r->SetSprite(Recoloured(r->GetSprite(), kGreenColour));
    // 50 units on 200 pixels is a zoom of 4, at which the whole 400 wide picture would take 1600
    // columns. The view needs only 200 of them.
    AddCamera("Cam", 0.25f, {-0.5f, 0, -10});  // 50 x 50 units of the left half on 200 px
    SurfacePtr frame = Frame();
    EXPECT_TRUE(SameColor(PixelOf(frame.get(), 100, 100), kGreen));
    auto rasters = r->GetSprite()->Source().Rasters();
    // Has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(rasters.empty());
    const RasterKey& key = rasters.back()->key;
    EXPECT_LT(key.x1 - key.x0, key.width) << "the zoomed raster is a cut";
}

TEST(SvgTint, RewritesOnlyTheFillsOfMarkedElements) {
    // The group has no fill and gets one as its first attribute, the path inside has its fill
    // replaced in place, and the stroke and the path after the group stay as they are, down to
    // their single quotes. The number 0x12ab00 becomes "#12ab00".
    auto out = detail::TintedSvg(
        "<svg><g class='tint' stroke='#111111'><path fill='#ff0000' d='M0 0'/></g>"
        "<path fill='#ff0000' d='M1 1'/></svg>",
        0x12ab00);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out,
              "<svg><g fill=\"#12ab00\" class='tint' stroke='#111111'><path fill=\"#12ab00\" "
              "d='M0 0'/></g><path fill='#ff0000' d='M1 1'/></svg>");
    // Without a marked element the result is empty rather than a copy of the text.
    EXPECT_FALSE(detail::TintedSvg("<svg><path class='a' fill='#ff0000'/></svg>", 0));
    EXPECT_TRUE(detail::HasTintMarks("<svg><path class='tint'/></svg>"));
    EXPECT_FALSE(detail::HasTintMarks("<svg><path clas='tint'/></svg>"));
}

}  // namespace
}  // namespace render_test
