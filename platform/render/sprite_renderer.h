#pragma once
// Draws a sprite at its object's world transform (position, rotation about z, scale down the
// parent chain), tinted. Drawn while enabled, active and in the live scene, ordered by sorting
// layer, then sorting order, then scene order (depth first through the live tree).
#include <optional>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/render/sprite.h"

namespace platform {

class SpriteRenderer : public Component {
    PLATFORM_COMPONENT(SpriteRenderer, Component)
    static void Describe(FieldTable<SpriteRenderer>& t);

    // Setters mark the frame changed when the value changes.
    const SpritePtr& GetSprite() const { return sprite_; }
    void SetSprite(SpritePtr sprite);
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    int32_t SortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int32_t layer);
    int32_t SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int32_t order);

    // World-space bounds (axis-aligned) of what it shows: the sprite's non-transparent part.
    // None without a sprite, for an undecodable or fully transparent image.
    std::optional<Rect> WorldBounds() const;
    // The same for the sprite's whole rectangle, transparent borders included.
    std::optional<Rect> FullWorldBounds() const;
    // WorldBounds in screen pixels (bottom-left origin) through the main camera; none when it
    // is not drawn or there is no camera.
    std::optional<Rect> ScreenBounds() const;

  private:
    SpritePtr sprite_;
    Color color_{1, 1, 1, 1};
    int32_t sortingLayer_ = 0;
    int32_t sortingOrder_ = 0;
};

// Bounds of a local rectangle under an affine transform.
Rect TransformBounds(const Affine2& m, const Rect& local);

}  // namespace platform
