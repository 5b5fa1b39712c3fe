#include "platform/render/image_source.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "render_fixture.h"

namespace render_test {
namespace {

struct SvgSizeCase {
    const char* svg;
    std::optional<Vec2> size;  // none: the header alone cannot tell
};

class SvgSizeTest : public ::testing::TestWithParam<SvgSizeCase> {};

// The header reading must agree with what the rasterizer makes at the nominal size, since
// the two decide together how large a sprite is in the world.
TEST_P(SvgSizeTest, MatchesTheRasterizer) {
    const SvgSizeCase& c = GetParam();
    std::string text =
        std::string(c.svg) + "<rect x='1' y='1' width='5' height='5' fill='red'/></svg>";
    std::optional<Vec2> parsed = detail::SvgNominalSize(text);
    ASSERT_EQ(parsed.has_value(), c.size.has_value());
    if (!parsed) return;
    EXPECT_NEAR(parsed->x, c.size->x, 0.01);
    EXPECT_NEAR(parsed->y, c.size->y, 0.01);
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* nominal = IMG_LoadSizedSVG_RW(rw, 0, 0);
    SDL_RWclose(rw);
    ASSERT_NE(nominal, nullptr) << IMG_GetError();
    EXPECT_NEAR(nominal->w, parsed->x, 1.0);
    EXPECT_NEAR(nominal->h, parsed->y, 1.0);
    SDL_FreeSurface(nominal);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, SvgSizeTest,
    ::testing::Values(
        SvgSizeCase{"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>",
                    Vec2{200, 100}},
        SvgSizeCase{"<svg width=\"64px\" height=\"32px\" xmlns=\"http://www.w3.org/2000/svg\">",
                    Vec2{64, 32}},
        SvgSizeCase{"<?xml version='1.0'?><!-- a <svg> in a comment --><svg viewBox='0 0 30 60'>",
                    Vec2{30, 60}},
        SvgSizeCase{"<svg viewBox='10,10 40,20' width='80'>", Vec2{80, 20}},
        SvgSizeCase{"<svg\n  width='1in'\n  height='72pt'>", Vec2{96, 96}},
        SvgSizeCase{"<svg width='0' height='0' viewBox='0 0 12 24'>", Vec2{12, 24}},
        SvgSizeCase{"<svg width='50%' height='50%' viewBox='0 0 10 10'>", std::nullopt},
        SvgSizeCase{"<svg>", std::nullopt}));

class ImageSourceTest : public RenderFixture {};

TEST_F(ImageSourceTest, BitmapIsTrimmedToItsVisiblePartAndKeepsItsPlacement) {
    std::string path =
        WritePng("art/corner.png", 100, 80, {{60, 10, 20, 20, kRed}, {61, 39, 1, 1, 0x01000000}});
    auto image = ImageSource::Get(path, "art/corner.png");
    auto raster = image->RasterFor(3.f);  // a bitmap has one raster whatever the scale
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->scale, 1.f);
    EXPECT_EQ(raster->fullWidth, 100);
    EXPECT_EQ(raster->fullHeight, 80);
    // The faint pixel (alpha 1) still counts as visible.
    EXPECT_EQ(raster->trimX, 60);
    EXPECT_EQ(raster->trimY, 10);
    EXPECT_EQ(raster->width, 20);
    EXPECT_EQ(raster->height, 30);
    ASSERT_NE(raster->pixels, nullptr);
    EXPECT_TRUE(SameColor(PixelOf(raster->pixels, 0, 0), kRed));
    EXPECT_EQ(PixelOf(raster->pixels, 0, 29).a, 0);
    EXPECT_EQ(image->OpaqueRect(), (Rect{60, 10, 20, 30}));
    EXPECT_EQ(image->NaturalSize(), (Vec2{100, 80}));
}

TEST_F(ImageSourceTest, FullyTransparentImageHasNoPixels) {
    auto image = ImageSource::Get(WritePng("art/empty.png", 16, 16, {}), "art/empty.png");
    auto raster = image->RasterFor(1);
    ASSERT_TRUE(raster);
    EXPECT_TRUE(raster->Empty());
    EXPECT_EQ(image->OpaqueRect(), Rect{});
    EXPECT_EQ(image->NaturalSize(), (Vec2{16, 16}));
}

TEST_F(ImageSourceTest, SvgIsRasterizedPerSizeBucket) {
    std::string path =
        WriteFile("art/dot.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
                  "<rect x='25' y='0' width='50' height='50' fill='#00ff00'/></svg>");
    auto image = ImageSource::Get(path, "art/dot.svg");
    auto base = image->RasterFor(1.f);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->fullWidth, 100);
    EXPECT_EQ(base->trimX, 25);
    EXPECT_EQ(base->width, 50);

    struct Step {
        float scale;
        bool reusesBase;
        int expectedTrimmedWidth;
    };
    // A little larger or up to half smaller reuses it; 25 % larger or far smaller does not.
    for (Step s : {Step{1.2f, true, 50}, Step{0.6f, true, 50}, Step{2.f, false, 100},
                   Step{0.3f, false, 15}}) {
        auto r = image->RasterFor(s.scale);
        ASSERT_TRUE(r) << s.scale;
        EXPECT_EQ(r == base, s.reusesBase) << "scale " << s.scale;
        EXPECT_NEAR(r->width, s.expectedTrimmedWidth, 1) << "scale " << s.scale;
        EXPECT_NEAR(r->trimX, 25 * r->scale, 1) << "placement at scale " << s.scale;
    }
    // Asking again for a size seen before hits its bucket instead of rasterizing anew.
    size_t kept = image->Rasters().size();
    EXPECT_EQ(image->RasterFor(2.05f)->width, 100);
    EXPECT_EQ(image->Rasters().size(), kept);
}

TEST_F(ImageSourceTest, UndecodableFileLogsOneErrorNamingIt) {
    std::string path = WriteFile("art/broken.png", "this is not a picture");
    ScopedLogCapture log;
    auto image = ImageSource::Get(path, "art/broken.png");
    EXPECT_FALSE(image->RasterFor(1));
    EXPECT_FALSE(image->NaturalSize());
    EXPECT_FALSE(image->OpaqueRect());
    EXPECT_TRUE(image->Failed());
    EXPECT_EQ(log->Count("[render] cannot load image art/broken.png"), 1);
    EXPECT_EQ(log->Entries().size(), 1u);
}

TEST_F(ImageSourceTest, BrokenSvgFailsAtFirstUse) {
    std::string path = WriteFile("art/bad.svg", "plain text, no drawing in it");
    ScopedLogCapture log;
    auto image = ImageSource::Get(path, "art/bad.svg");
    EXPECT_FALSE(image->RasterFor(1));
    EXPECT_FALSE(image->RasterFor(2));
    EXPECT_EQ(log->Count("[render] cannot load image art/bad.svg"), 1);
}

TEST_F(ImageSourceTest, SameFileIsOneImage) {
    std::string path = WritePng("art/a.png", 4, 4, {{0, 0, 4, 4, kRed}});
    EXPECT_EQ(ImageSource::Get(path, "art/a.png"), ImageSource::Get(path, "art/a.png"));
}

TEST_F(ImageSourceTest, TextureCacheFollowsRasterLifetime) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        TextureCache& cache = TextureCache::For(sdl);
        EXPECT_EQ(&cache, &TextureCache::For(sdl));
        auto image =
            ImageSource::Get(WritePng("art/t.png", 4, 4, {{0, 0, 4, 4, kRed}}), "art/t.png");
        auto raster = image->RasterFor(1);
        SDL_Texture* t = cache.Get(raster);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(cache.Get(raster), t);
        EXPECT_EQ(cache.Get(nullptr), nullptr);
        raster.reset();
        image.reset();
        cache.Sweep();
        EXPECT_EQ(cache.Size(), 0u);
    }
    TextureCache::Release(sdl);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// --- rasterizing only the opaque box when zoomed in --------------------------------------

// A small drawing on a 200x300 canvas: a user-space gradient, a stroke, a translucent fill.
constexpr const char* kFace =
    "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='60' y1='0' x2='110' y2='0'>"
    "<stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>"
    "</linearGradient></defs>"
    "<circle cx='80' cy='100' r='18' fill='url(#g)'/>"
    "<path d='M60 130 C70 115 95 145 110 125' fill='none' stroke='#208040' stroke-width='3'/>"
    "<rect x='70' y='70' width='30' height='8' rx='3' fill='#f0c020' fill-opacity='0.6'/>";

struct CropCase {
    const char* name;
    std::string svg;
    bool cropped;  // false: the root or the content is one a new viewBox would change
};

void PrintTo(const CropCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Svg(const std::string& rootAttrs, const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' " + rootAttrs + ">" + body + "</svg>";
}

std::vector<CropCase> CropCases() {
    const std::string face = kFace;
    return {
        {"ViewBox", Svg("width='200' height='300' viewBox='0 0 200 300'", face), true},
        {"NoViewBox", Svg("width='200' height='300'", face), true},
        {"OffsetViewBoxInOtherUnits",
         Svg("width='200' height='300' viewBox='100 50 400 600'",
             "<g transform='translate(100,50) scale(2)'>" + face + "</g>"),
         true},
        {"RootTransform",
         Svg("width='200' height='300' viewBox='0 0 200 300' transform='translate(20,10) "
             "rotate(10)'",
             face),
         true},
        // Without preserveAspectRatio the rasterizer stretches the viewBox onto the canvas.
        {"StretchedViewBox",
         Svg("width='200' height='300' viewBox='0 0 100 100'",
             "<g transform='scale(0.5 0.3333)'>" + face + "</g>"),
         true},
        {"AspectKeptWhereItMatches",
         Svg("width='200' height='300' viewBox='0 0 400 600' preserveAspectRatio='xMidYMid meet'",
             "<g transform='scale(2)'>" + face + "</g>"),
         true},
        {"ObjectBoxGradientInPercents",
         Svg("width='200' height='300'",
             "<linearGradient id='o' x1='0%' y1='0%' x2='0%' y2='100%'><stop offset='0%' "
             "stop-color='#00ff00'/><stop offset='100%' stop-color='#ff00ff'/></linearGradient>"
             "<rect x='50' y='60' width='40' height='50' fill='url(#o)'/>"),
         true},
        // The stroker grows a spike out of this cusp from about 1.5x on, far past the box the
        // nominal raster shows: the 4x raster must be whole to keep it.
        {"StrokeThatGrowsWhenZoomed",
         Svg("width='200' height='300'",
             "<path d='M52,148L168,148C168,148 168.2,150.3 167.5,146' fill='none' "
             "stroke='#986684' stroke-width='6' stroke-linejoin='round'/>"),
         false},
        {"AspectKeptWhereItDiffers",
         Svg("width='200' height='300' viewBox='0 0 200 200' preserveAspectRatio='xMidYMid meet'",
             face),
         false},
        {"PercentLengths",
         Svg("width='200' height='300' viewBox='0 0 200 300'",
             face + "<rect x='30%' y='40%' width='10%' height='5%' fill='#8040c0'/>"),
         false},
        {"NestedSvg",
         Svg("width='200' height='300'",
             "<svg width='200' height='300' viewBox='0 0 200 300'>" + face + "</svg>"),
         false},
        {"UserSpaceGradientWithoutItsEnds",
         Svg("width='200' height='300'",
             "<linearGradient id='u' gradientUnits='userSpaceOnUse' x1='60'><stop offset='0' "
             "stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/></linearGradient>"
             "<rect x='50' y='60' width='40' height='50' fill='url(#u)'/>"),
         false},
    };
}

// The largest channel difference between a raster (its trimmed part at its offset, clear
// elsewhere) and a whole raster of the same size. Colour counts only where both are clearly
// visible, since the colour of a faint edge pixel is mostly rounding.
int MaxDifference(const Raster& r, SDL_Surface* whole) {
    int worst = 0;
    for (int y = 0; y < whole->h; ++y)
        for (int x = 0; x < whole->w; ++x) {
            SDL_Color want = PixelOf(whole, x, y);
            int px = x - r.trimX, py = y - r.trimY;
            bool inside = r.pixels && px >= 0 && py >= 0 && px < r.width && py < r.height;
            SDL_Color got = inside ? PixelOf(r.pixels, px, py) : SDL_Color{0, 0, 0, 0};
            worst = std::max(worst, std::abs(got.a - want.a));
            if (got.a >= 128 && want.a >= 128)
                worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g),
                                  std::abs(got.b - want.b)});
        }
    return worst;
}

SDL_Surface* WholeRaster(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* decoded = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!decoded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return argb;
}

class ZoomedSvgTest : public RenderFixture, public ::testing::WithParamInterface<CropCase> {};

// At 4x the picture must be the whole 4x raster's, pixel for pixel within antialiasing, while
// a croppable file decodes only its box and any other file is decoded whole.
TEST_P(ZoomedSvgTest, MatchesTheWholeRaster) {
    const CropCase& c = GetParam();
    auto image = ImageSource::Get(WriteFile("art/zoom.svg", c.svg), "art/zoom.svg");
    auto raster = image->RasterFor(4.f);
    ASSERT_TRUE(raster);
    ASSERT_FALSE(raster->Empty());
    EXPECT_EQ(raster->scale, 4.f);
    SDL_Surface* whole = WholeRaster(c.svg, 800, 1200);
    ASSERT_NE(whole, nullptr) << IMG_GetError();
    EXPECT_EQ(raster->fullWidth, whole->w);
    EXPECT_EQ(raster->fullHeight, whole->h);
    EXPECT_LE(MaxDifference(*raster, whole), 6);
    int decoded = raster->decodedWidth * raster->decodedHeight;
    if (c.cropped)
        EXPECT_LT(decoded, whole->w * whole->h / 8)
            << raster->decodedWidth << "x" << raster->decodedHeight;
    else
        EXPECT_EQ(decoded, whole->w * whole->h);
    SDL_FreeSurface(whole);
    // The box came from the nominal raster, and the placement in source pixels agrees with it.
    auto box = image->OpaqueRect();
    ASSERT_TRUE(box);
    EXPECT_NEAR(raster->trimX / raster->scale, box->x, 1.f);
    EXPECT_NEAR(raster->trimY / raster->scale, box->y, 1.f);
}

INSTANTIATE_TEST_SUITE_P(Roots, ZoomedSvgTest, ::testing::ValuesIn(CropCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageSourceTest, ZoomingAnEmptySvgDecodesNothing) {
    auto image = ImageSource::Get(
        WriteFile("art/none.svg", Svg("width='200' height='300'", "<g fill='red'></g>")),
        "art/none.svg");
    auto raster = image->RasterFor(4.f);
    ASSERT_TRUE(raster);
    EXPECT_TRUE(raster->Empty());
    EXPECT_EQ(raster->fullWidth, 800);
    EXPECT_EQ(raster->decodedWidth, 0);
    EXPECT_EQ(image->OpaqueRect(), Rect{});
}

// Once a zoomed raster shows the picture reaching past its nominal box, larger sizes decode
// the widened box: cropped again, and still holding the part that grew.
TEST_F(ImageSourceTest, BoxWidenedByAZoomedStrokeServesLargerSizes) {
    std::string svg = Svg("width='200' height='300'",
                          "<path d='M52,148L168,148C168,148 168.2,150.3 167.5,146' fill='none' "
                          "stroke='#986684' stroke-width='6' stroke-linejoin='round'/>");
    auto image = ImageSource::Get(WriteFile("art/cusp.svg", svg), "art/cusp.svg");
    auto at4 = image->RasterFor(4.f);
    ASSERT_TRUE(at4);
    ASSERT_EQ(at4->decodedWidth, at4->fullWidth);  // decoded whole: the spike left the box
    auto at8 = image->RasterFor(8.f);
    ASSERT_TRUE(at8);
    EXPECT_LT(at8->decodedWidth * at8->decodedHeight, at8->fullWidth * at8->fullHeight / 4);
    SDL_Surface* whole = WholeRaster(svg, 1600, 2400);
    ASSERT_NE(whole, nullptr) << IMG_GetError();
    EXPECT_LE(MaxDifference(*at8, whole), 6);
    SDL_FreeSurface(whole);
}

// An extreme zoom is held to the side limit by the box, not the canvas: far sharper than a
// whole 200x300 canvas could be (4096 / 300 is under 14x), and still placed exactly.
TEST_F(ImageSourceTest, ExtremeZoomIsCappedByTheBoxSide) {
    std::string svg =
        Svg("width='200' height='300'", "<rect x='40' y='150' width='100' height='2' fill='red'/>");
    auto image = ImageSource::Get(WriteFile("art/line.svg", svg), "art/line.svg");
    auto raster = image->RasterFor(1000.f);
    ASSERT_TRUE(raster);
    ASSERT_FALSE(raster->Empty());
    EXPECT_LE(raster->decodedWidth, 4096);
    EXPECT_LE(raster->decodedHeight, 4096);
    EXPECT_GT(raster->scale, 30.f);
    EXPECT_LT(raster->scale, 1000.f);
    EXPECT_NEAR(raster->trimX / raster->scale, 40, 0.05);
    EXPECT_NEAR(raster->trimY / raster->scale, 150, 0.05);
    EXPECT_NEAR(raster->width / raster->scale, 100, 0.05);
    EXPECT_TRUE(SameColor(PixelOf(raster->pixels, raster->width / 2, raster->height / 2), kRed));
    // Asking again at the same zoom reuses it rather than rasterizing every frame.
    EXPECT_EQ(image->RasterFor(1000.f), raster);
}

}  // namespace
}  // namespace render_test
