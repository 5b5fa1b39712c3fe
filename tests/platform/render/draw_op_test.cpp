// Where two frames' drawing calls differ: what a frame drawn in part must draw again.
#include "platform/render/draw_op.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::DrawOp;
using platform::PixelRect;

constexpr int kW = 200, kH = 200;

// A 1:1 copy of raster `content` at (x, y), w x h.
DrawOp Copy(uint64_t content, int x, int y, int w, int h) {
    DrawOp op;
    op.kind = DrawOp::Kind::Copy;
    // There is no real texture behind this address. It is derived from the content so that
    // different rasters get different textures, and must never be drawn from.
    op.texture = reinterpret_cast<SDL_Texture*>(content * 16);
    op.content = content;
    // Texture and destination sizes are equal, which is what makes the copy 1:1; the tests change
    // one of them to get a scaled copy.
    op.texW = w, op.texH = h;
    op.dst = {x, y, w, h};
    return op;
}

// The same copy scaled from a smaller texture: cut by a clip it would sample differently.
DrawOp Scaled(uint64_t content, float x, float y, float w, float h) {
    DrawOp op = Copy(content, 0, 0, 10, 10);
    // From here dstF gives the place; the dst that Copy filled in is left over.
    op.floatDst = true;
    op.dstF = {x, y, w, h};
    return op;
}

// Covers the whole target without blending, so nothing drawn before it shows through.
DrawOp Clear() {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.dst = {0, 0, kW, kH};
    op.blend = false;
    return op;
}

struct Case {
    std::string name;
    std::vector<DrawOp> before, now;
    std::vector<PixelRect> want;
};

TEST(ChangedRegion, IsWhereTheCallsDiffer) {
    // a spans 10 to 30 and c lies inside it at 15 to 25, so their order matters; b is well apart
    // from both.
    DrawOp a = Copy(1, 10, 10, 20, 20), b = Copy(2, 100, 100, 30, 30), c = Copy(3, 15, 15, 10, 10);
    // The move takes a to x 14 to 34 and y 12 to 32; joined with the old place that is x 10 to 34,
    // y 10 to 32, hence 24 x 22.
    DrawOp aMoved = Copy(1, 14, 12, 20, 20), aTinted = a, aRemade = a, aOther = a;
    aTinted.r = 128;
    aRemade.texture = reinterpret_cast<SDL_Texture*>(0x999);  // made again, same pixels
    // The texture stays the same here and only the content differs, the reverse of aRemade: the
    // content decides whether pixels changed.
    aOther.content = 7;
    DrawOp overlay;
    overlay.kind = DrawOp::Kind::Overlay;
    // The expected rectangles are compared in order. The touched scaled copy covers 0.5 to 40.5,
    // and its region runs to 42, a pixel beyond the last one it reaches. An overlay makes the
    // whole target change even when both lists are equal, as its own drawing is not in the list.
    const std::vector<Case> cases = {
        {"nothing changed", {Clear(), a, b}, {Clear(), a, b}, {}},
        {"a texture made again for the same raster", {Clear(), a, b}, {Clear(), aRemade, b}, {}},
        {"a moved picture: old and new place as one",
         {Clear(), a, b},
         {Clear(), aMoved, b},
         {{10, 10, 24, 22}}},
        {"a tint", {Clear(), a, b}, {Clear(), aTinted, b}, {{10, 10, 20, 20}}},
        {"another raster at the same place",
         {Clear(), a, b},
         {Clear(), aOther, b},
         {{10, 10, 20, 20}}},
        {"a picture added between others", {Clear(), a, b}, {Clear(), a, c, b}, {{15, 15, 10, 10}}},
        {"a picture taken away", {Clear(), a, c, b}, {Clear(), a, b}, {{15, 15, 10, 10}}},
        {"two pictures swapped in order",
         {Clear(), a, c, b},
         {Clear(), c, a, b},
         {{10, 10, 20, 20}}},
        {"changes far apart stay apart",
         {Clear(), a, b},
         {Clear(), aTinted, Copy(9, 100, 100, 30, 30)},
         {{10, 10, 20, 20}, {100, 100, 30, 30}}},
        {"a scaled copy the change touches is taken whole",
         {Clear(), Scaled(5, 0.5f, 0.5f, 40.f, 40.f), a},
         {Clear(), Scaled(5, 0.5f, 0.5f, 40.f, 40.f), aTinted},
         {{0, 0, 42, 42}}},
        {"a scaled copy apart from the change is left alone",
         {Clear(), Scaled(5, 150.5f, 150.5f, 40.f, 40.f), a},
         {Clear(), Scaled(5, 150.5f, 150.5f, 40.f, 40.f), aTinted},
         {{10, 10, 20, 20}}},
        {"a change past the target's edge is cut to it",
         {Clear(), Copy(4, 190, 190, 30, 30)},
         {Clear()},
         {{190, 190, 10, 10}}},
        {"an overlay that draws itself",
         {Clear(), a, overlay},
         {Clear(), a, overlay},
         {{0, 0, kW, kH}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ChangedRegion(c.before, c.now, kW, kH), c.want) << c.name;
}

TEST(ChangedRegion, ManyScatteredChangesComeToAFewRectangles) {
    std::vector<DrawOp> before{Clear()}, now{Clear()};
    for (int i = 0; i < 20; ++i) {
        // A grid of five columns and four rows, 40 pixels apart. The contents run from 10 to 29
        // before and from 100 to 119 now, so every picture changes.
        before.push_back(Copy(10 + i, (i % 5) * 40, (i / 5) * 40, 8, 8));
        now.push_back(Copy(100 + i, (i % 5) * 40, (i / 5) * 40, 8, 8));
    }
    auto region = platform::ChangedRegion(before, now, kW, kH);
    ASSERT_FALSE(region.empty());
    EXPECT_LE(region.size(), 6u);
    // Every changed picture is inside one of them.
    for (size_t i = 1; i < now.size(); ++i) {
        bool inside = false;
        // One rectangle must hold the whole picture; being covered by two together is not enough.
        for (const PixelRect& r : region) inside = inside || r.Contains(now[i].dst);
        EXPECT_TRUE(inside) << i;
    }
}

// Drawing a rectangle starts at the last call that sets all of it without reading it.
TEST(FirstSeenCall, IsTheLastCallThatReplacesTheWholeArea) {
    DrawOp background = Copy(1, 0, 0, kW, kH);
    background.blend = false;  // an opaque raster is copied
    // The variants are copied after blending is turned off, so that each fails or passes for its
    // own reason alone.
    DrawOp blended = Copy(2, 0, 0, kW, kH), small = background, clippedAway = background,
           clippedAround = background, stretched = background;
    small.dst = {0, 0, 30, 30};
    // The texture shrinks along with the destination, so the copy stays 1:1 and is refused only
    // for ending at 30 while the area reaches 50.
    small.texW = small.texH = 30;
    clippedAway.clipped = clippedAround.clipped = true;
    // The clip stops at 20 inside an area of 10 to 50; the other clip, up to 100, leaves the area
    // fully covered.
    clippedAway.clip = {0, 0, 20, 20};
    clippedAround.clip = {0, 0, 100, 100};
    stretched.texW = 100;  // not 1:1: the scaler's rounding
    DrawOp overlay;
    overlay.kind = DrawOp::Kind::Overlay;
    const DrawOp sprite = Copy(3, 40, 40, 30, 30);
    const PixelRect area{10, 10, 40, 40};
    struct StartCase {
        const char* name;
        std::vector<DrawOp> ops;
        size_t want;
    };
    // The wanted value is an index into ops. An overlay has to run, so the start may not pass it:
    // with the overlay at 1 and an opaque cover at 2, drawing still starts from the clear at 0.
    const StartCase cases[] = {
        {"the clear alone", {Clear(), sprite}, 0},
        {"an opaque background over the clear", {Clear(), background, sprite}, 1},
        {"the last of two", {Clear(), background, sprite, background, sprite}, 3},
        {"a blended picture reads what is under it", {Clear(), blended, sprite}, 0},
        {"a picture smaller than the area", {Clear(), small, sprite}, 0},
        {"clipped short of the area", {Clear(), clippedAway, sprite}, 0},
        {"clipped around the area", {Clear(), clippedAround, sprite}, 1},
        {"a scaled copy", {Clear(), stretched, sprite}, 0},
        {"never past a call that draws itself", {Clear(), background, overlay, sprite}, 1},
        {"an overlay before the cover is drawn", {Clear(), overlay, background, sprite}, 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::FirstSeenCall(c.ops, area, 0, c.ops.size()), c.want);
    }
    // Only within [begin, end): a later cover does not count, an earlier start is kept.
    const std::vector<DrawOp> ops = {Clear(), sprite, background, sprite};
    // The background at index 2 is outside [0, 2), so the clear at 0 is found. [3, 4) holds only
    // the sprite, which covers too little, so the given begin comes back.
    EXPECT_EQ(platform::FirstSeenCall(ops, area, 0, 2), 0u);
    EXPECT_EQ(platform::FirstSeenCall(ops, area, 3, 4), 3u);
}

}  // namespace
