/*
 * Keeps a component's sprite, colour and sorting values, and measures where the sprite lands. Each
 * setter compares, stores, then marks the engine changed, so writing an equal value costs no new
 * frame mark. The bounds build on one another: a local rectangle from the sprite passes through
 * the object's world matrix, and ScreenBounds projects that world result through the main camera.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>

#include "platform/render/camera.h"

namespace platform {

void SpriteRenderer::Describe(FieldTable<SpriteRenderer>& t) {
    t.PrivateField("sprite", &SpriteRenderer::sprite_);
    t.PrivateField("color", &SpriteRenderer::color_);
    t.PrivateField("sortingLayer", &SpriteRenderer::sortingLayer_);
    t.PrivateField("sortingOrder", &SpriteRenderer::sortingOrder_);
}

void SpriteRenderer::SetSprite(SpritePtr sprite) {
    // Comparing pointers is enough, as sprites of the same file and parameters are one shared
    // object.
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    GetEngine().MarkChanged();
}

void SpriteRenderer::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    GetEngine().MarkChanged();
}

void SpriteRenderer::SetSortingLayer(int32_t layer) {
    if (layer == sortingLayer_) return;
    sortingLayer_ = layer;
    GetEngine().MarkChanged();
}

void SpriteRenderer::SetSortingOrder(int32_t order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    GetEngine().MarkChanged();
}

Rect TransformBounds(const Affine2& m, const Rect& r) {
    // Under rotation or negative scale any corner can be the extreme, so all four are compared. A
    // 2 x 2 square centred on the origin and turned 45 degrees gives about {-1.41, -1.41, 2.83,
    // 2.83}.
    Vec2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}),
                       m.Apply({r.x + r.w, r.y + r.h}), m.Apply({r.x, r.y + r.h})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<Rect> SpriteRenderer::WorldBounds() const {
    if (!sprite_) return std::nullopt;
    auto local = sprite_->LocalOpaqueRect();
    if (!local) return std::nullopt;
    return TransformBounds(Object().WorldMatrix(), *local);
}

std::optional<Rect> SpriteRenderer::FullWorldBounds() const {
    // LocalRect has no way to report failure, so an unreadable image is ruled out first.
    if (!sprite_ || !sprite_->Loadable()) return std::nullopt;
    return TransformBounds(Object().WorldMatrix(), sprite_->LocalRect());
}

std::optional<Rect> SpriteRenderer::ScreenBounds() const {
    if (!IsActiveAndEnabled()) return std::nullopt;
    Camera* camera = Camera::Main(GetEngine());
    if (!camera || camera->OrthographicSize() <= 0) return std::nullopt;
    auto world = WorldBounds();
    if (!world) return std::nullopt;
    Vec3 a = camera->WorldToScreen({world->x, world->y, 0});
    Vec3 b = camera->WorldToScreen({world->x + world->w, world->y + world->h, 0});
    return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace platform
