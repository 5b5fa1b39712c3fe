#include "platform/render/soft_scale.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using platform::DrawScaled;
using platform::PixelView;
using platform::ScaledCopy;

struct Pixels {
    int width, height;
    std::vector<uint32_t> data;
    Pixels(int w, int h, uint32_t fill) : width(w), height(h), data(size_t(w) * h, fill) {}
    PixelView View() { return {data.data(), width * 4, width, height}; }
    uint32_t At(int x, int y) const { return data[size_t(y) * width + x]; }
};

// A fractional scale with the picture poking out of the target's top-left: a target pixel
// takes the source pixel under its centre, and pixels whose centre lies outside the scaled
// picture are left alone.
TEST(SoftScale, EachTargetPixelTakesTheSourcePixelUnderItsCentre) {
    Pixels src(3, 2, 0);
    const uint32_t c[2][3] = {{0xff100000, 0xff200000, 0xff300000},
                              {0xff000010, 0xff000020, 0xff000030}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) src.data[y * 3 + x] = c[y][x];
    const uint32_t S = 0xff555555;  // untouched
    Pixels dst(8, 8, S);
    // Columns: source 0 spans [-1.3, 1.2), 1 [1.2, 3.7), 2 [3.7, 6.2); rows: 0 spans [0.7, 3.2),
    // 1 [3.2, 5.7).
    DrawScaled(src.View(), dst.View(), ScaledCopy{-1.3, 0.7, 2.5, 255, 255, 255, 255, false});
    const int col[8] = {0, 1, 1, 1, 2, 2, -1, -1};
    const int row[8] = {-1, 0, 0, 1, 1, 1, -1, -1};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t want = row[y] < 0 || col[x] < 0 ? S : c[row[y]][col[x]];
            EXPECT_EQ(dst.At(x, y), want) << "at " << x << "," << y;
        }
}

// A frame drawn in part redraws a clipped region: inside it the pixels are exactly the
// unclipped draw's, outside nothing changes.
TEST(SoftScale, AClippedDrawIsTheWholeDrawInsideTheClipAndNothingOutside) {
    Pixels src(5, 4, 0);
    for (size_t i = 0; i < src.data.size(); ++i)
        src.data[i] = uint32_t(40 + i * 9) << 24 | uint32_t(i * 37 & 255) << 16 | 0x3070;
    const uint32_t S = 0xff204060;
    Pixels whole(16, 16, S);
    ScaledCopy copy{-0.7, 1.4, 3.3};
    DrawScaled(src.View(), whole.View(), copy);
    Pixels part(16, 16, S);
    copy.clipX = 3, copy.clipY = 2, copy.clipW = 7, copy.clipH = 20;
    DrawScaled(src.View(), part.View(), copy);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 3 && x < 10 && y >= 2;
            EXPECT_EQ(part.At(x, y), inside ? whole.At(x, y) : S) << "at " << x << "," << y;
        }
}

TEST(SoftScale, APictureOffTheTargetOrDegenerateDrawsNothing) {
    Pixels src(4, 4, 0xffff0000);
    for (ScaledCopy copy : {ScaledCopy{8.6, 0, 1.5}, ScaledCopy{-7, 0, 1.5},
                            ScaledCopy{0, -6.2, 1.5}, ScaledCopy{0, 0, 0}, ScaledCopy{0, 0, -2},
                            ScaledCopy{0, 0, std::numeric_limits<double>::infinity()}}) {
        Pixels dst(8, 8, 0xff000000);
        DrawScaled(src.View(), dst.View(), copy);
        for (uint32_t p : dst.data) ASSERT_EQ(p, 0xff000000u) << copy.x0 << "," << copy.y0;
    }
}

// At a whole scale from a whole origin SDL's own nearest scaled blit samples the same source
// pixels, so the two must agree exactly: blending, modulation and copying as SDL does them.
TEST(SoftScale, BlendsAndModulatesAsSdlsScaledBlit) {
    struct Case {
        const char* name;
        Uint8 r, g, b, a;
        bool blend;
    };
    const Case cases[] = {
        {"blend", 255, 255, 255, 255, true},        {"blend, colour", 200, 90, 255, 255, true},
        {"blend, alpha", 255, 255, 255, 130, true}, {"blend, both", 10, 250, 128, 77, true},
        {"copy", 255, 255, 255, 255, false},        {"copy, colour", 200, 90, 30, 255, false}};
    // Every alpha level against a varied background.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src);
    auto* sp = static_cast<uint32_t*>(src->pixels);
    for (int i = 0; i < 256; ++i)
        sp[i] = uint32_t(i) << 24 | uint32_t(255 - i) << 16 | uint32_t(i * 7 & 255) << 8 |
                uint32_t(i * 13 & 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(want);
        auto* wp = static_cast<uint32_t*>(want->pixels);
        for (int i = 0; i < 40 * 40; ++i)
            wp[i] = uint32_t(i * 5 & 255) << 24 | uint32_t(i & 255) << 16 |
                    uint32_t(i * 3 & 255) << 8 | uint32_t(255 - (i & 255));
        std::vector<uint32_t> got(wp, wp + 40 * 40);
        SDL_SetSurfaceBlendMode(src, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetSurfaceColorMod(src, c.r, c.g, c.b);
        SDL_SetSurfaceAlphaMod(src, c.a);
        SDL_Rect to{3, 5, 32, 32};
        ASSERT_EQ(SDL_BlitScaled(src, nullptr, want, &to), 0) << SDL_GetError();
        DrawScaled({sp, src->pitch, 16, 16}, {got.data(), 40 * 4, 40, 40},
                   ScaledCopy{3, 5, 2, c.r, c.g, c.b, c.a, c.blend});
        int differ = 0;
        for (int i = 0; i < 40 * 40; ++i) differ += got[i] != wp[i];
        EXPECT_EQ(differ, 0);
        SDL_FreeSurface(want);
    }
    SDL_FreeSurface(src);
}

}  // namespace
