/*
 * Turns a visual's colour, tint and sprite into draw operations. A change that affects the picture
 * marks the engine changed. PrepareUi and DrawUi both take their pixel size from SpriteBox, so the
 * raster started early is the one drawn later. DrawUi then maps the box's corners to target
 * pixels, and DrawUiQuad submits a copy, a fill or a pair of triangles.
 */
#include "platform/ui/visual.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/render/texture_cache.h"

namespace platform {

namespace {
// Clamps before scaling, so colours outside [0, 1] cannot wrap around; 0.5 gives 127.5, which
// rounds to 128.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

// The tint is not a field here: controls set it at run time, and it should not mix with the stored
// colour.
void UiVisual::Describe(FieldTable<UiVisual>& t) {
    t.Field("color", &UiVisual::color_);
    t.Field("hitTestable", &UiVisual::hitTestable_);
    t.Field("minHitSize", &UiVisual::minHitSize_);
}

void UiVisual::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    // The colour is stored even when the component is not alive; only the engine call needs a live
    // one.
    if (IsAlive()) GetEngine().MarkChanged();
}

void UiVisual::SetAlpha(float alpha) {
    Color c = color_;
    c.a = std::clamp(alpha, 0.f, 1.f);
    SetColor(c);
}

// Marks nothing changed, as drawing does not read this flag.
void UiVisual::SetHitTestable(bool on) {
    hitTestable_ = on;
}

void UiVisual::SetTint(Color tint) {
    if (tint == tint_) return;
    tint_ = tint;
    if (IsAlive()) GetEngine().MarkChanged();
}

Color UiVisual::DrawnColor() const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

void UiImage::Describe(FieldTable<UiImage>& t) {
    t.Field("sprite", &UiImage::sprite_);
    t.Field("preserveAspect", &UiImage::preserveAspect_);
}

void UiImage::SetSprite(SpritePtr sprite) {
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    GetEngine().MarkChanged();
}

// Passing null makes DrawnSprite fall back to the sprite set by SetSprite, which is untouched
// meanwhile.
void UiImage::SetOverrideSprite(SpritePtr sprite) {
    if (sprite == override_) return;
    override_ = std::move(sprite);
    GetEngine().MarkChanged();
}

void UiImage::SetPreserveAspect(bool on) {
    if (on == preserveAspect_) return;
    preserveAspect_ = on;
    GetEngine().MarkChanged();
}

// With preserveAspect, the smaller of the two ratios is used so the whole sprite fits, centred. A
// 50x50 sprite in a 200x100 box gets fit = min(4, 2) = 2, so it is 100x100 with 50 units free on
// each side.
Rect UiImage::SpriteBox(const UiNode& node, const UiPaint& paint, int& wPx, int& hPx) const {
    Rect box = node.local;
    const SpritePtr& sprite = DrawnSprite();
    Vec2 natural = sprite ? sprite->PixelSize() : Vec2{};
    if (sprite && preserveAspect_ && natural.x > 0 && natural.y > 0) {
        float fit = std::min(box.w / natural.x, box.h / natural.y);
        float w = natural.x * fit, h = natural.y * fit;
        box = {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
    }
    // Rasterized for the box as it shows on the target, the object's own scale included.
    const Affine2& m = paint.toTarget;
    // Lengths of the mapped unit axes, so a rotation does not change the raster size.
    float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    // At least one pixel, because DrawUi divides by these sizes.
    wPx = std::max(1, static_cast<int>(std::lround(box.w * sx)));
    hPx = std::max(1, static_cast<int>(std::lround(box.h * sy)));
    return box;
}

void UiImage::PrepareUi(const UiNode& node, const UiPaint& paint) {
    const SpritePtr& sprite = DrawnSprite();
    // Skips what DrawUi would not draw either, so no raster is made for nothing.
    if (!sprite || DrawnColor().a <= 0 || node.local.w <= 0 || node.local.h <= 0) return;
    int wPx, hPx;
    SpriteBox(node, paint, wPx, hPx);
    sprite->PrepareAt(wPx, hPx);
}

void UiImage::DrawUi(const UiNode& node, UiPaint& paint) {
    Color tint = DrawnColor();
    if (tint.a <= 0 || node.local.w <= 0 || node.local.h <= 0) return;
    const SpritePtr& sprite = DrawnSprite();
    int wPx = 0, hPx = 0;
    Rect box = sprite ? SpriteBox(node, paint, wPx, hPx) : node.local;
    const Affine2& m = paint.toTarget;
    // Local y points up and target y down, so the picture's top edge is at r.y + r.h.
    auto corners = [&](const Rect& r, Vec2 out[4]) {
        out[0] = m.Apply({r.x, r.y + r.h});
        out[1] = m.Apply({r.x + r.w, r.y + r.h});
        out[2] = m.Apply({r.x + r.w, r.y});
        out[3] = m.Apply({r.x, r.y});
    };
    Vec2 quad[4];
    if (!sprite) {
        corners(box, quad);
        detail::DrawUiQuad(*paint.target, nullptr, 0, quad, tint);
        return;
    }
    SpriteTexture tex = sprite->TextureAt(paint.target->sdl, wPx, hPx);
    // With no texture to show, nothing is drawn, not even the flat colour.
    if (!tex.texture) return;
    // The trimmed part's place in the box, from box pixels (top-left origin) to local units.
    float ux = box.w / wPx, uy = box.h / hPx;
    // For a 100x50 box at the origin rastered at 200x100, ux and uy are 0.5; a placement of {20,
    // 10, 60, 40} becomes x 10, y 50 - 50 * 0.5 = 25, size 30x20.
    Rect part{box.x + tex.placement.x * ux,
              box.y + box.h - (tex.placement.y + tex.placement.h) * uy, tex.placement.w * ux,
              tex.placement.h * uy};
    corners(part, quad);
    detail::DrawUiQuad(*paint.target, tex.texture, tex.content, quad, tint, tex.width, tex.height);
}

namespace detail {

void DrawUiQuad(DrawContext& target, SDL_Texture* texture, uint64_t content, const Vec2 c[4],
                Color tint, int texW, int texH) {
    Uint8 r = ToByte(tint.r), g = ToByte(tint.g), b = ToByte(tint.b), a = ToByte(tint.a);
    // Tested after rounding, so an alpha below about 0.002 also draws nothing.
    if (a == 0) return;
    constexpr float kEps = 1e-3f;
    // Rotated, skewed or mirrored quads fail this test and go out as triangles, since a plain
    // integer rectangle cannot express them.
    bool upright = std::fabs(c[0].y - c[1].y) < kEps && std::fabs(c[1].x - c[2].x) < kEps &&
                   c[1].x > c[0].x && c[2].y > c[1].y;
    DrawOp op;
    op.texture = texture;
    op.content = content;
    if (upright) {
        // Edges rounded one by one, so that neighbouring rectangles neither overlap nor gap.
        int x0 = static_cast<int>(std::lround(c[0].x)), y0 = static_cast<int>(std::lround(c[0].y));
        int x1 = static_cast<int>(std::lround(c[2].x)), y1 = static_cast<int>(std::lround(c[2].y));
        // Edges at 10.4 and 20.6 round to 10 and 21, which is 11 pixels; a texture 10 wide is
        // within a pixel of the true 10.2, so x1 becomes 20 and no column is stretched.
        if (texW > 0 && std::fabs(c[1].x - c[0].x - texW) < 1) x1 = x0 + texW;
        if (texH > 0 && std::fabs(c[2].y - c[1].y - texH) < 1) y1 = y0 + texH;
        if (x1 <= x0 || y1 <= y0) return;
        op.dst = {x0, y0, x1 - x0, y1 - y0};
        op.r = r, op.g = g, op.b = b, op.a = a;
        if (texture) {
            op.kind = DrawOp::Kind::Copy;
            op.texW = texW;
            op.texH = texH;
            // Stretched to another shape than its raster's (the raster keeps the picture's
            // aspect): stretched once, then copied 1:1 on every frame.
            if (content && texW > 0 && texH > 0 && (op.dst.w != texW || op.dst.h != texH))
                if (SDL_Texture* s = TextureCache::For(target.sdl)
                                         .Stretched(texture, content, op.dst.w, op.dst.h)) {
                    // The sizes must follow the swapped texture; when Stretched returns null, the
                    // original and its own size stay in place.
                    op.texture = s;
                    op.texW = op.dst.w;
                    op.texH = op.dst.h;
                }
        } else {
            op.kind = DrawOp::Kind::Fill;
            // An opaque fill has nothing to mix with what lies below it.
            op.blend = a != 255;
        }
        target.Submit(std::move(op));
        return;
    }
    op.kind = DrawOp::Kind::Geometry;
    op.vertices = {{c[0].x, c[0].y, r, g, b, a, 0, 0},
                   {c[1].x, c[1].y, r, g, b, a, 1, 0},
                   {c[2].x, c[2].y, r, g, b, a, 1, 1},
                   {c[3].x, c[3].y, r, g, b, a, 0, 1}};
    // Two triangles sharing the diagonal from top-left to bottom-right; the order matches the
    // corner order of c.
    op.indices = {0, 1, 2, 0, 2, 3};
    target.Submit(std::move(op));
}

}  // namespace detail

}  // namespace platform
