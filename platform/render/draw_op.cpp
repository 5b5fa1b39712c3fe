/*
 * Describes one frame as a list of draw calls, replays single calls through SDL, and works out
 * which pixels differ between two such lists. ChangedRegion pairs equal calls with SameAs,
 * collects the Bounds of the unpaired ones and merges them into a few rectangles. ExactUnderClip
 * tells it which calls a rectangle may cut, and FirstSeenCall tells where drawing for an area can
 * start. Overlay calls have unknown content, so they force a whole redraw and stop the search for
 * hidden calls.
 */
#include "platform/render/draw_op.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Beyond this many calls on each side of the part that differs, comparing costs more than
// drawing: the whole frame is drawn.
constexpr size_t kMostCompared = 160;
// A changed region is drawn as at most this many rectangles, each its own pass over the calls.
constexpr size_t kMostRects = 6;
// Two rectangles whose bounding box adds no more than this many pixels are drawn as one.
constexpr long long kMergeSlack = 4096;

// The clamp keeps the cast to int defined for huge coordinates. At 1e9 it also leaves room for the
// extra pixel and for a width of x1 - x0, about 2e9, within a 32-bit int.
int FloorInt(double v) {
    return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9));
}
int CeilInt(double v) {
    return static_cast<int>(std::clamp(std::ceil(v), -1e9, 1e9));
}

}  // namespace

// Right and bottom edges are exclusive, so rectangles that only touch have no intersection: x 0 to
// 10 against x 10 to 15 gives x0 = x1 = 10 and an empty result.
PixelRect PixelRect::Intersect(const PixelRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::Union(const PixelRect& o) const {
    // Empty rectangles are sorted out first, since their origin would otherwise stretch the box,
    // for example to the corner at (0, 0).
    if (o.Empty()) return *this;
    if (Empty()) return o;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool PixelRect::Contains(const PixelRect& o) const {
    if (o.Empty()) return true;
    return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
}

// The target pixels this call may touch, cut to the target and to its clip. It may be too large
// but must not be too small, because ChangedRegion treats everything outside it as untouched.
PixelRect DrawOp::Bounds(int targetW, int targetH) const {
    PixelRect whole{0, 0, targetW, targetH};
    PixelRect b;
    switch (kind) {
        case Kind::Copy:
        case Kind::Fill:
            if (floatDst) {
                // A pixel more on each side: the scaler's rounding of a fractional edge.
                int x0 = FloorInt(dstF.x) - 1, y0 = FloorInt(dstF.y) - 1;
                // For dstF.x = 10.5 and dstF.w = 4 the left edge is 10 - 1 = 9 and the right edge
                // 15 + 1 = 16, so the box is 7 pixels wide. The sum is taken in double to avoid
                // float rounding at the edge.
                int x1 = CeilInt(double(dstF.x) + dstF.w) + 1,
                    y1 = CeilInt(double(dstF.y) + dstF.h) + 1;
                b = {x0, y0, x1 - x0, y1 - y0};
            } else {
                b = dst;
            }
            break;
        case Kind::Geometry: {
            if (vertices.empty()) return {};
            // Every vertex counts, whether or not an index uses it.
            double x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
            for (const DrawVertex& v : vertices) {
                x0 = std::min<double>(x0, v.x), x1 = std::max<double>(x1, v.x);
                y0 = std::min<double>(y0, v.y), y1 = std::max<double>(y1, v.y);
            }
            int ix0 = FloorInt(x0) - 1, iy0 = FloorInt(y0) - 1;
            int ix1 = CeilInt(x1) + 1, iy1 = CeilInt(y1) + 1;
            b = {ix0, iy0, ix1 - ix0, iy1 - iy0};
            break;
        }
        // Returns before the clip is applied, so an overlay claims the full target even when
        // clipped.
        case Kind::Overlay:
            return whole;
        case Kind::Scaled: {
            int x0 = FloorInt(scaledX), y0 = FloorInt(scaledY);
            int x1 = CeilInt(scaledX + texW * scale), y1 = CeilInt(scaledY + texH * scale);
            b = {x0, y0, x1 - x0, y1 - y0};
            break;
        }
    }
    b = b.Intersect(whole);
    return clipped ? b.Intersect(clip) : b;
}

// True when drawing only part of the call gives the same pixels as drawing it whole. For a copy
// that means one source pixel per target pixel: 64 x 64 onto 64 x 64 passes, onto 32 x 32 does
// not.
bool DrawOp::ExactUnderClip() const {
    if (kind == Kind::Fill) return !floatDst;
    if (kind == Kind::Scaled) return true;  // each pixel samples the same, cut or not
    if (kind != Kind::Copy || floatDst) return false;
    int w = wholeSrc ? texW : src.w, h = wholeSrc ? texH : src.h;
    return w == dst.w && h == dst.h;
}

// True when the call overwrites each pixel of the area, so that nothing drawn earlier shows there.
// Blending must be off, and a clip must not hold back part of the area.
bool DrawOp::Replaces(const PixelRect& area) const {
    if (blend || floatDst || !ExactUnderClip()) return false;
    // A copy without a texture draws nothing in Execute, so it can hide nothing. Kinds other than
    // Copy and Fill do not qualify.
    if (kind == Kind::Copy ? texture == nullptr : kind != Kind::Fill) return false;
    if (clipped && !clip.Contains(area)) return false;
    return dst.Contains(area);
}

// Gives the index of the last call that replaces the whole area, so drawing can begin there; with
// none it gives `begin`. For a fill, a sprite and a second unblended fill over the area, the
// answer is 2.
size_t FirstSeenCall(const std::vector<DrawOp>& ops, const PixelRect& area, size_t begin,
                     size_t end) {
    size_t start = begin;
    for (size_t i = begin; i < std::min(end, ops.size()); ++i) {
        // A call after an overlay must not become the start, since the overlay itself would then
        // be skipped.
        if (ops[i].kind == DrawOp::Kind::Overlay) break;
        if (ops[i].Replaces(area)) start = i;
    }
    return start;
}

bool DrawOp::SameAs(const DrawOp& o) const {
    // Textures are compared through `content` and by whether one is set, not by pointer. Two calls
    // with different texture objects can therefore be equal.
    if (kind != o.kind || content != o.content || (texture == nullptr) != (o.texture == nullptr) ||
        r != o.r || g != o.g || b != o.b || a != o.a || blend != o.blend || clipped != o.clipped ||
        overlay != o.overlay)
        return false;
    if (clipped && !(clip == o.clip)) return false;
    switch (kind) {
        case Kind::Copy:
        case Kind::Fill:
            if (wholeSrc != o.wholeSrc || floatDst != o.floatDst || texW != o.texW ||
                texH != o.texH)
                return false;
            // With wholeSrc set, the src rectangle is ignored here just as it is in Execute.
            if (!wholeSrc && !(src == o.src)) return false;
            if (floatDst)
                return dstF.x == o.dstF.x && dstF.y == o.dstF.y && dstF.w == o.dstF.w &&
                       dstF.h == o.dstF.h;
            return dst == o.dst;
        case Kind::Geometry:
            return vertices == o.vertices && indices == o.indices;
        case Kind::Overlay:
            return false;  // what it draws is not known
        case Kind::Scaled:
            return pixels == o.pixels && texW == o.texW && texH == o.texH && scaledX == o.scaledX &&
                   scaledY == o.scaledY && scale == o.scale;
    }
    return false;
}

void Execute(SDL_Renderer* sdl, const DrawOp& op) {
    SDL_BlendMode mode = op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    switch (op.kind) {
        case DrawOp::Kind::Copy: {
            if (!op.texture) return;
            // Colour, alpha and blend mode stay on the texture between calls, so each copy sets
            // all three instead of relying on the previous user.
            SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b);
            SDL_SetTextureAlphaMod(op.texture, op.a);
            SDL_SetTextureBlendMode(op.texture, mode);
            SDL_Rect src{op.src.x, op.src.y, op.src.w, op.src.h};
            const SDL_Rect* from = op.wholeSrc ? nullptr : &src;
            if (op.floatDst) {
                SDL_FRect dst{op.dstF.x, op.dstF.y, op.dstF.w, op.dstF.h};
                SDL_RenderCopyF(sdl, op.texture, from, &dst);
            } else {
                SDL_Rect dst{op.dst.x, op.dst.y, op.dst.w, op.dst.h};
                SDL_RenderCopy(sdl, op.texture, from, &dst);
            }
            SDL_SetTextureBlendMode(op.texture, SDL_BLENDMODE_BLEND);  // as others expect it
            return;
        }
        case DrawOp::Kind::Fill: {
            SDL_SetRenderDrawBlendMode(sdl, mode);
            SDL_SetRenderDrawColor(sdl, op.r, op.g, op.b, op.a);
            if (op.floatDst) {
                SDL_FRect dst{op.dstF.x, op.dstF.y, op.dstF.w, op.dstF.h};
                SDL_RenderFillRectF(sdl, &dst);
            } else {
                SDL_Rect dst{op.dst.x, op.dst.y, op.dst.w, op.dst.h};
                SDL_RenderFillRect(sdl, &dst);
            }
            return;
        }
        case DrawOp::Kind::Geometry: {
            if (op.texture) {
                // The vertices carry the colours, so any tint left by an earlier copy of this
                // texture has to be reset first.
                SDL_SetTextureColorMod(op.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(op.texture, 255);
                SDL_SetTextureBlendMode(op.texture, SDL_BLENDMODE_BLEND);
            } else {
                // Without a texture SDL takes the blend mode from the renderer, where an earlier
                // fill may have turned it off.
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            }
            std::vector<SDL_Vertex> v;
            v.reserve(op.vertices.size());
            for (const DrawVertex& d : op.vertices)
                v.push_back({{d.x, d.y}, {d.r, d.g, d.b, d.a}, {d.u, d.v}});
            // With null indices SDL takes the vertices in order, three to a triangle.
            SDL_RenderGeometry(sdl, op.texture, v.data(), static_cast<int>(v.size()),
                               op.indices.empty() ? nullptr : op.indices.data(),
                               static_cast<int>(op.indices.size()));
            return;
        }
        case DrawOp::Kind::Overlay:
        case DrawOp::Kind::Scaled:
            return;  // the renderer draws these itself
    }
}

// Trims the equal start and end of both lists, aligns what remains, and turns the calls left over
// into rectangles. Redrawing `now` inside these brings the old frame up to date. Equal lists give
// no rectangles.
std::vector<PixelRect> ChangedRegion(const std::vector<DrawOp>& before,
                                     const std::vector<DrawOp>& now, int targetW, int targetH) {
    const PixelRect whole{0, 0, targetW, targetH};
    for (const auto* list : {&before, &now})
        for (const DrawOp& op : *list)
            if (op.kind == DrawOp::Kind::Overlay) return {whole};
    size_t n = before.size(), m = now.size();
    size_t p = 0;
    while (p < n && p < m && before[p].SameAs(now[p])) ++p;
    // Limiting s to n - p and m - p keeps a call from counting in both the start and the end. For
    // A B C D against A X C D, p = 1 and s = 2, leaving only B and X.
    size_t s = 0;
    while (s < n - p && s < m - p && before[n - 1 - s].SameAs(now[m - 1 - s])) ++s;
    size_t a = n - p - s, b = m - p - s;
    if (a > kMostCompared || b > kMostCompared) return {whole};
    // The longest common subsequence of the two middles: a call kept in it draws the same
    // pixels in the same order relative to every other kept call, so outside the bounds of
    // the rest nothing changed.
    std::vector<uint16_t> len((a + 1) * (b + 1), 0);
    // at(i, j) is the length of the best match between the middles from i and j onwards. The extra
    // last row and column stay 0, so filling backwards can read i + 1 and j + 1 without a bounds
    // check.
    auto at = [&](size_t i, size_t j) -> uint16_t& { return len[i * (b + 1) + j]; };
    for (size_t i = a; i-- > 0;)
        for (size_t j = b; j-- > 0;)
            at(i, j) = before[p + i].SameAs(now[p + j])
                           ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                           : std::max(at(i + 1, j), at(i, j + 1));
    std::vector<PixelRect> rects;
    auto add = [&](const PixelRect& r) {
        if (!r.Empty()) rects.push_back(r);
    };
    size_t i = 0, j = 0;
    // Equal calls are kept; otherwise the side whose removal keeps the longer match gives up a
    // call. For A B against B C, at(1, 0) = 1 beats at(0, 1) = 0, so A is added, B is kept and C
    // is added.
    while (i < a || j < b) {
        if (i < a && j < b && before[p + i].SameAs(now[p + j])) {
            ++i, ++j;
        } else if (j >= b || (i < a && at(i + 1, j) >= at(i, j + 1))) {
            add(before[p + i].Bounds(targetW, targetH));
            ++i;
        } else {
            add(now[p + j].Bounds(targetW, targetH));
            ++j;
        }
    }
    // Above 48 rectangles a single box replaces them, which bounds the pairwise work below.
    if (rects.size() > kMostRects * 8) {
        PixelRect all;
        for (const PixelRect& r : rects) all = all.Union(r);
        rects = {all};
    }
    // Only the calls in `now` are drawn again, so a cut through a call in `before` does not
    // matter.
    std::vector<const DrawOp*> inexact;
    for (const DrawOp& op : now)
        if (!op.ExactUnderClip()) inexact.push_back(&op);
    // Each step can undo the other: a grown rectangle may overlap its neighbour, and a merged one
    // may cut another call. The loop repeats until a pass changes nothing, and it ends because
    // rectangles only grow within the target or become fewer.
    for (bool changed = true; changed;) {
        changed = false;
        // A scaled copy or a triangle a rectangle cuts would sample differently: the
        // rectangle takes it whole.
        for (PixelRect& r : rects)
            for (const DrawOp* op : inexact) {
                PixelRect bounds = op->Bounds(targetW, targetH);
                if (!bounds.Overlaps(r) || r.Contains(bounds)) continue;
                r = r.Union(bounds);
                changed = true;
            }
        // Rectangles that overlap, or nearly touch, are drawn as one; so are the closest
        // pairs beyond a handful.
        for (size_t x = 0; x < rects.size(); ++x)
            for (size_t y = x + 1; y < rects.size(); ++y) {
                // Two 10 x 10 rectangles at x = 0 and x = 100 have a box of 1100 pixels against
                // 200 of their own. The extra 900 is within the slack, so they merge.
                PixelRect u = rects[x].Union(rects[y]);
                if (!rects[x].Overlaps(rects[y]) &&
                    u.Area() > rects[x].Area() + rects[y].Area() + kMergeSlack)
                    continue;
                rects[x] = u;
                rects.erase(rects.begin() + static_cast<long>(y));
                // The ++y that follows restarts at x + 1, so the grown rectangle is compared again
                // with all later ones.
                y = x;
                changed = true;
            }
        while (rects.size() > kMostRects) {
            size_t bx = 0, by = 1;
            long long least = -1;
            for (size_t x = 0; x < rects.size(); ++x)
                for (size_t y = x + 1; y < rects.size(); ++y) {
                    // The pair whose common box adds the fewest pixels is merged, one pair per
                    // round, until kMostRects remain.
                    long long waste =
                        rects[x].Union(rects[y]).Area() - rects[x].Area() - rects[y].Area();
                    if (least < 0 || waste < least) least = waste, bx = x, by = y;
                }
            rects[bx] = rects[bx].Union(rects[by]);
            rects.erase(rects.begin() + static_cast<long>(by));
            changed = true;
        }
    }
    for (PixelRect& r : rects) r = r.Intersect(whole);
    std::erase_if(rects, [](const PixelRect& r) { return r.Empty(); });
    return rects;
}

}  // namespace platform
