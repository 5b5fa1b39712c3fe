#include "platform/render/image_source.h"

#include <optional>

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

}  // namespace
}  // namespace render_test
