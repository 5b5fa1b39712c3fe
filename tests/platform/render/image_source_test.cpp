#include "platform/render/image_source.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/render/worker_pool.h"
#include "platform/storage/paths.h"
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
        // A nested root sets the size again for the rasterizer; the last one wins.
        SvgSizeCase{"<svg width='40' height='40'><svg width='64' height='32'></svg>", Vec2{64, 32}},
        SvgSizeCase{"<svg width='40' height='40'><g><svg viewBox='0 0 10 30' height='90'>"
                    "</svg></g>",
                    Vec2{40, 90}},
        // A comment ends at its first '>' for the rasterizer: the <svg> after it is the root.
        SvgSizeCase{"<!-- a > <svg width='12' height='34'> --><svg viewBox='0 0 50 60'>",
                    Vec2{12, 34}},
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

// An icon box asks for its exact size; the raster made for it must be found again at the next
// redraw rather than made anew (the rasterizer fits the picture inside the box, so the raster
// can come out a little smaller than the box).
TEST_F(ImageSourceTest, IconBoxFindsItsRasterAgain) {
    Start();
    auto sprite =
        Sprite::FromFile(WriteFile("art/icon.svg",
                                   "<svg xmlns='http://www.w3.org/2000/svg' width='720' "
                                   "height='1280'><rect x='10' y='10' width='700' height='1260' "
                                   "fill='#00ff00'/></svg>"),
                         "art/icon.svg");
    for (auto [w, h] : {std::pair{119, 211}, std::pair{118, 211}, std::pair{40, 71}}) {
        SpriteTexture first = sprite->TextureAt(renderer_->Sdl(), w, h);
        ASSERT_NE(first.texture, nullptr);
        size_t kept = sprite->Source().Rasters().size();
        for (int redraw = 0; redraw < 3; ++redraw)
            EXPECT_EQ(sprite->TextureAt(renderer_->Sdl(), w, h).texture, first.texture)
                << w << "x" << h;
        EXPECT_EQ(sprite->Source().Rasters().size(), kept) << w << "x" << h;
    }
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

// --- cutting a raster to what shows ------------------------------------------------------

// A small drawing on a 200x300 canvas: a user-space gradient, a stroke, a translucent fill.
constexpr const char* kFace =
    "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='60' y1='0' x2='110' y2='0'>"
    "<stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>"
    "</linearGradient></defs>"
    "<circle cx='80' cy='100' r='18' fill='url(#g)'/>"
    "<path d='M60 130 C70 115 95 145 110 125' fill='none' stroke='#208040' stroke-width='3'/>"
    "<rect x='70' y='70' width='30' height='8' rx='3' fill='#f0c020' fill-opacity='0.6'/>";

std::string Svg(const std::string& rootAttrs, const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' " + rootAttrs + ">" + body + "</svg>";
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

struct CutCase {
    const char* name;
    std::string svg;
    float scale;
    Rect part;  // what shows, as shares of the whole raster (top-left origin)
    bool cut;   // false: a picture a new viewBox could change in more than the region
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name << " at " << c.scale;
}

std::string ReadArt(const std::string& rel) {
    Result<std::string> text =
        ReadWholeFile(std::string(DRESSUP_SOURCE_DIR) + "/content/art/" + rel);
    EXPECT_TRUE(text) << rel;
    return text.value_or("");
}

std::vector<CutCase> CutCases() {
    const std::string face = kFace;
    // An edge on the rasterizer's sampling grid: a cut whose origin is not a whole number of
    // user units moves it (at 2.3 and 3.7; at 2 and 4 any origin happens to be exact).
    const std::string star =
        Svg("width='200' height='200'", "<path d='M100 15 L150 175 L120 175 Z' fill='#102030'/>");
    // Too thin to show at the nominal size, beside a larger shape: visible only when zoomed.
    const std::string thin = Svg("width='200' height='200'",
                                 "<rect x='20' y='20' width='30' height='30' fill='#3050f0'/>"
                                 "<rect x='80' y='80.31' width='10' height='0.18' fill='#000'/>");
    const std::string thinAlone =
        Svg("width='200' height='200'", "<rect x='80' y='80.31' width='10' height='0.18'/>");
    const Rect middle{0.2f, 0.25f, 0.55f, 0.5f};
    std::vector<CutCase> cases;
    for (float s : {2.3f, 3.7f}) {
        cases.push_back({"EdgeOnTheGrid", star, s, middle, true});
        cases.push_back({"ThinBesideLarger", thin, s, {0.05f, 0.05f, 0.5f, 0.5f}, true});
        cases.push_back({"ThinAlone", thinAlone, s, {0.3f, 0.3f, 0.3f, 0.3f}, true});
        cases.push_back({"Face",
                         Svg("width='200' height='300' viewBox='0 0 200 300'", face),
                         s,
                         {0.3f, 0.2f, 0.3f, 0.25f},
                         true});
        cases.push_back({"OffsetViewBox",
                         Svg("width='200' height='300' viewBox='-40 10 200 300'",
                             "<g transform='translate(-40,10)'>" + face + "</g>"),
                         s,
                         {0.3f, 0.2f, 0.3f, 0.25f},
                         true});
        cases.push_back(
            {"NestedRoot",
             Svg("width='200' height='300'",
                 "<svg width='200' height='300' viewBox='0 0 200 300'>" + face + "</svg>"),
             s, middle, false});
        cases.push_back({"StretchedViewBox",
                         Svg("width='200' height='300' viewBox='0 0 100 100'",
                             "<g transform='scale(0.5 0.3333)'>" + face + "</g>"),
                         s, middle, false});
        // Our own art: the face close-up of the eyes and of the room.
        cases.push_back({"EyesArt",
                         ReadArt("items/eyes/eyes_almond_eyes.svg"),
                         s,
                         {0.35f, 0.12f, 0.3f, 0.12f},
                         true});
        cases.push_back(
            {"SkyArt", ReadArt("sky/sky_day.svg"), s, {0.25f, 0.1f, 0.4f, 0.35f}, true});
    }
    return cases;
}

class CutTest : public RenderFixture, public ::testing::WithParamInterface<CutCase> {};

// A cut raster holds exactly the whole raster's pixels over its region: same colour, same
// alpha, every pixel, at scales that are not whole numbers.
TEST_P(CutTest, HoldsTheWholeRastersPixels) {
    const CutCase& c = GetParam();
    auto image = ImageSource::Get(WriteFile("art/cut.svg", c.svg), "art/cut.svg");
    RasterKey key = image->KeyFor(c.scale);
    ASSERT_GT(key.width, 0);
    EXPECT_NEAR(image->ScaleOf(key), c.scale, c.scale * 0.004f) << "the size strays too far";
    SDL_Surface* whole = WholeRaster(c.svg, key.width, key.height);
    ASSERT_NE(whole, nullptr) << IMG_GetError();
    int vx0 = static_cast<int>(c.part.x * whole->w), vy0 = static_cast<int>(c.part.y * whole->h);
    int vx1 = static_cast<int>((c.part.x + c.part.w) * whole->w);
    int vy1 = static_cast<int>((c.part.y + c.part.h) * whole->h);
    image->Cut(key, vx0, vy0, vx1, vy1);
    auto raster = image->Pick(key, ImageSource::Need::Now).raster;
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->fullWidth, whole->w);
    EXPECT_EQ(raster->fullHeight, whole->h);
    // It covers what shows...
    EXPECT_LE(key.x0, vx0);
    EXPECT_LE(key.y0, vy0);
    EXPECT_GE(key.x1, vx1);
    EXPECT_GE(key.y1, vy1);
    if (c.cut) {
        // ...and not much more: a step of the exact-cut lattice on each side at most.
        int step = key.width / std::gcd(key.width, static_cast<int>(image->NaturalSize()->x));
        EXPECT_LE(key.x1 - key.x0, vx1 - vx0 + 2 * step);
        EXPECT_LE(key.y1 - key.y0, vy1 - vy0 + 2 * step);
        EXPECT_LT((key.x1 - key.x0) * (key.y1 - key.y0), whole->w * whole->h / 2);
    } else {
        EXPECT_EQ(raster->decodedWidth * raster->decodedHeight, whole->w * whole->h);
    }
    int wrong = 0, visible = 0, worstAlpha = 0, worstColour = 0;
    for (int y = std::max(0, key.y0); y < std::min(whole->h, key.y1); ++y)
        for (int x = std::max(0, key.x0); x < std::min(whole->w, key.x1); ++x) {
            SDL_Color want = PixelOf(whole, x, y);
            int px = x - raster->trimX, py = y - raster->trimY;
            bool inside =
                raster->pixels && px >= 0 && py >= 0 && px < raster->width && py < raster->height;
            SDL_Color got = inside ? PixelOf(raster->pixels, px, py) : SDL_Color{0, 0, 0, 0};
            if (want.a) ++visible;
            worstAlpha = std::max(worstAlpha, std::abs(got.a - want.a));
            if (want.a)
                worstColour = std::max({worstColour, std::abs(got.r - want.r),
                                        std::abs(got.g - want.g), std::abs(got.b - want.b)});
            if (got.a != want.a ||
                (want.a && (got.r != want.r || got.g != want.g || got.b != want.b)))
                ++wrong;
        }
    SDL_FreeSurface(whole);
    EXPECT_GT(visible, 0) << "the region shows nothing: the case tests nothing";
    EXPECT_EQ(wrong, 0) << "alpha off by up to " << worstAlpha << ", colour by up to "
                        << worstColour;
}

INSTANTIATE_TEST_SUITE_P(Pictures, CutTest, ::testing::ValuesIn(CutCases()), [](const auto& info) {
    return std::string(info.param.name) + (info.param.scale < 3 ? "_2_3" : "_3_7");
});

// Zoomed far past what a whole raster could hold, the cut is still placed exactly.
TEST_F(ImageSourceTest, ExtremeZoomCutsToWhatShows) {
    std::string svg = Svg("width='200' height='300'",
                          "<rect x='40' y='150' width='100' height='0.5' fill='red'/>");
    auto image = ImageSource::Get(WriteFile("art/line.svg", svg), "art/line.svg");
    RasterKey key = image->KeyFor(1000.f);
    float s = image->ScaleOf(key);
    EXPECT_NEAR(s, 1000.f, 3.f);
    // A 720x1280 screen over the line's left end.
    int x0 = static_cast<int>(40 * s) - 360, y0 = static_cast<int>(150.25 * s) - 640;
    image->Cut(key, x0, y0, x0 + 720, y0 + 1280);
    auto raster = image->Pick(key, ImageSource::Need::Now).raster;
    ASSERT_TRUE(raster);
    ASSERT_FALSE(raster->Empty());
    int step = key.width / std::gcd(key.width, 200);
    EXPECT_LE(key.x1 - key.x0, 720 + 2 * step);
    EXPECT_LE(key.y1 - key.y0, 1280 + 2 * step);
    EXPECT_LE(double(raster->decodedWidth) * raster->decodedHeight, 6.0 * 1024 * 1024);
    EXPECT_NEAR(raster->trimX / s, 40, 0.01);
    EXPECT_NEAR(raster->trimY / s, 150, 0.01);
    EXPECT_NEAR(raster->height / s, 0.5, 0.01);
    EXPECT_TRUE(SameColor(PixelOf(raster->pixels, 10, raster->height / 2), kRed));
    // Asked again for the same view, it is found rather than made again.
    EXPECT_EQ(image->Pick(key, ImageSource::Need::Look).raster, raster);
    EXPECT_TRUE(image->Pick(key, ImageSource::Need::Look).sharp);
}

// A whole raster larger than memory should hold, asked for uncut, is made of its top-left
// part at the asked scale, not the whole picture squeezed into that part.
TEST_F(ImageSourceTest, AnOversizedWholeRasterIsItsTopLeftPartAtItsScale) {
    std::string svg = Svg("width='100' height='100'",
                          "<rect width='20' height='100' fill='red'/>"
                          "<rect x='20' width='80' height='100' fill='#00ff00'/>");
    auto image = ImageSource::Get(WriteFile("art/huge.svg", svg), "art/huge.svg");
    RasterKey key = image->KeyFor(55.f);
    ASSERT_GT(double(key.width) * key.height, 24.0 * 1024 * 1024);
    float s = image->ScaleOf(key);
    auto raster = image->Pick(key, ImageSource::Need::Now).raster;
    ASSERT_TRUE(raster);
    ASSERT_GT(raster->width, static_cast<int>(20 * s) + 100);
    EXPECT_TRUE(SameColor(PixelOf(raster->pixels, static_cast<int>(20 * s) - 100, 10), kRed));
    EXPECT_TRUE(SameColor(PixelOf(raster->pixels, static_cast<int>(20 * s) + 100, 10), kGreen));
}

// A raster started for a frame and not started yet is dropped once a frame no longer asks for
// it (a size a zoom passed through); one asked again is made.
TEST_F(ImageSourceTest, AJobNoFrameAsksForAnyMoreIsNotRun) {
    WorkerPool& pool = WorkerPool::Shared();
    pool.SetThreads(0);  // jobs stay queued until run here
    auto image = ImageSource::Get(WriteSquareSvg("art/q.svg", 40, "red"), "art/q.svg");
    RasterKey passed = image->KeyFor(2.f), kept = image->KeyFor(3.f);
    ImageSource::BeginDrawPass();
    image->Pick(passed, ImageSource::Need::Prepare);
    image->Pick(kept, ImageSource::Need::Ahead);
    ImageSource::EndDrawPass();
    EXPECT_TRUE(image->Busy()) << "asked for in the frame just drawn";
    ImageSource::BeginDrawPass();
    image->Pick(kept, ImageSource::Need::Ahead);
    ImageSource::EndDrawPass();
    EXPECT_EQ(pool.RunFor(1), 1) << "only the one still asked for";
    EXPECT_TRUE(image->Pick(kept, ImageSource::Need::Look).sharp);
    EXPECT_FALSE(image->Pick(passed, ImageSource::Need::Look).sharp);
    EXPECT_FALSE(image->Busy());
    pool.SetThreads(WorkerPool::DefaultThreads());
}

// Under pressure the budget gives up what was drawn longest ago, but small rasters (icons:
// cheap to hold, as dear to make again as a large one) only after the large ones, while they
// hold no more than their share; the renderer's picture kept at rest goes by its last use,
// before a raster drawn since.
TEST_F(ImageSourceTest, TheBudgetKeepsIconsLongestAndGivesUpTheRestPictureByItsLastUse) {
    auto svg = [&](const std::string& name, int side) {
        return ImageSource::Get(WriteSquareSvg("art/" + name + ".svg", side, "red"),
                                "art/" + name + ".svg");
    };
    // One draw pass that draws `images` (their whole raster at scale 1).
    auto draw = [](std::initializer_list<ImageSource*> images) {
        ImageSource::BeginDrawPass();
        for (ImageSource* i : images)
            ASSERT_TRUE(i->Pick(i->KeyFor(1), ImageSource::Need::Now).raster);
        ImageSource::EndDrawPass();
    };
    auto kept = [](ImageSource* i) { return i->Pick(i->KeyFor(1), ImageSource::Need::Look).sharp; };
    // A budget whose kept share is just short of what is kept now: something must go, and the
    // smallest raster would be enough.
    auto squeeze = [] {
        ImageSource::BeginDrawPass();  // nothing is drawn in this pass
        ImageSource::SetBudget((ImageSource::KeptBytes() - 64) * 4 / 3);
    };
    const size_t budget = ImageSource::Budget();

    auto icon = svg("icon", 40), large1 = svg("large1", 200), large2 = svg("large2", 200);
    draw({icon.get()});
    draw({large1.get()});
    draw({large2.get()});
    squeeze();
    EXPECT_TRUE(kept(icon.get())) << "the icon, drawn first, outlasts the large rasters";
    EXPECT_FALSE(kept(large1.get()));
    EXPECT_TRUE(kept(large2.get()));

    // Past their share, small rasters go as the others do, least recently drawn first.
    ImageSource::SetBudget(budget);
    std::vector<std::shared_ptr<ImageSource>> many;
    for (int i = 0; i < 6; ++i) many.push_back(svg("many" + std::to_string(i), 60));
    for (auto& m : many) draw({m.get()});
    draw({large1.get(), large2.get()});
    icon.reset();
    squeeze();
    ASSERT_LT(ImageSource::Budget() / 8, 6u * 60 * 60 * 4) << "the small ones pass their share";
    EXPECT_FALSE(kept(many[0].get()));
    for (int i = 1; i < 6; ++i) EXPECT_TRUE(kept(many[i].get())) << i;
    EXPECT_TRUE(kept(large1.get()) && kept(large2.get()));

    // The picture made after large1 was drawn and before large2 was.
    ImageSource::SetBudget(budget);
    many.clear();
    bool pictureDropped = false;
    const size_t picture = 100 * 1024;
    draw({large1.get()});
    ImageSource::BeginDrawPass();
    ImageSource::SetComposedBytes(picture);
    ImageSource::SetDroppableComposed(picture, ImageSource::DrawPass(), [&] {
        pictureDropped = true;
        ImageSource::SetComposedBytes(0);
    });
    ImageSource::EndDrawPass();
    draw({large2.get()});
    squeeze();
    EXPECT_FALSE(kept(large1.get()));
    EXPECT_FALSE(pictureDropped) << "the older raster went first";
    squeeze();
    EXPECT_TRUE(pictureDropped);
    EXPECT_TRUE(kept(large2.get())) << "drawn after the picture was made";
    ImageSource::SetDroppableComposed(0, 0, nullptr);
    ImageSource::SetComposedBytes(0);
    ImageSource::SetBudget(budget);
}

}  // namespace
}  // namespace render_test
