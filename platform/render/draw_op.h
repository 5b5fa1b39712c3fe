#pragma once
// One drawing call of a frame, kept as data: the renderer lists a frame's calls (its sprites'
// and its overlays'), compares the list with the last frame's and draws again only the region
// where the two differ (see "Partial redraws" in docs/ARCHITECTURE.md).
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class OverlayDrawer;

// A rectangle of target pixels (top-left origin); empty when w or h is not positive.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelRect&) const = default;
    PixelRect Intersect(const PixelRect& o) const;
    PixelRect Union(
        const PixelRect& o) const;  // the bounding box of both (an empty one adds nothing)
    bool Contains(const PixelRect& o) const;
    bool Overlaps(const PixelRect& o) const { return !Intersect(o).Empty(); }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(w) * h; }
};

struct DrawVertex {
    float x = 0, y = 0;  // target pixels
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
    bool operator==(const DrawVertex&) const = default;
};

struct DrawOp {
    enum class Kind : uint8_t {
        Copy,      // a texture's `src` (or all of it) onto `dst`
        Fill,      // `dst` filled with the colour
        Geometry,  // triangles over `vertices` (with `indices`, or three by three)
        Overlay,   // an overlay that draws itself: the frame cannot be drawn in part
        // `pixels` (ARGB8888, texW x texH, `pitch` bytes a row) scaled by the engine into the
        // frame's own pixels: its corner at (scaledX, scaledY), `scale` target pixels a pixel
        // (a stand-in or a composed picture on the software renderer's headless frame).
        Scaled,
    };
    Kind kind = Kind::Copy;
    SDL_Texture* texture = nullptr;
    // What the texture shows (its raster's serial): two calls with the same content and
    // placement give the same pixels even if the texture was made again in between.
    uint64_t content = 0;
    bool wholeSrc = true;
    PixelRect src;
    int texW = 0, texH = 0;  // the texture's size: a copy of all of it at that size is 1:1
    // Copy and Fill: an integer destination, or (floatDst) a fractional one.
    bool floatDst = false;
    PixelRect dst;
    Rect dstF;
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    uint8_t r = 255, g = 255, b = 255, a = 255;  // colour and alpha mod, or the fill colour
    bool blend = true;                           // false: the pixels are replaced
    bool clipped = false;
    PixelRect clip;
    OverlayDrawer* overlay = nullptr;  // Kind::Overlay
    const uint32_t* pixels = nullptr;  // Kind::Scaled
    int pitch = 0;
    double scaledX = 0, scaledY = 0, scale = 1;

    // Every target pixel the call may change, within its clip.
    PixelRect Bounds(int targetW, int targetH) const;
    // True when drawing it through any clip gives exactly its unclipped pixels inside that clip
    // (1:1 copies and fills). A scaled copy or a triangle may sample differently once cut, so
    // a region that touches one must take it whole.
    bool ExactUnderClip() const;
    // The same call on the same pixels: everything but the texture's handle.
    bool SameAs(const DrawOp& o) const;
    // True when it sets every pixel of `area` without reading it (a fill or a 1:1 copy, not
    // blended, unclipped there): whatever was drawn under it there is never seen.
    bool Replaces(const PixelRect& area) const;
};

// Where drawing `area` may start within ops[begin, end): the last call that replaces every
// pixel of it, or `begin` when none does. A call that draws itself is never passed over.
size_t FirstSeenCall(const std::vector<DrawOp>& ops, const PixelRect& area, size_t begin,
                     size_t end);

// Draws one call (not its clip, which the caller sets; nothing for Kind::Overlay and
// Kind::Scaled, which the renderer draws itself).
void Execute(SDL_Renderer* sdl, const DrawOp& op);

// Where two frames' lists of calls can differ, as a few rectangles: the bounds of every call
// of either list outside their longest common subsequence, each rectangle grown until every
// inexact call it touches lies inside it whole, overlapping ones joined. Empty when the lists
// draw the same; the whole target when they are too different to be worth comparing.
std::vector<PixelRect> ChangedRegion(const std::vector<DrawOp>& before,
                                     const std::vector<DrawOp>& now, int targetW, int targetH);

}  // namespace platform
