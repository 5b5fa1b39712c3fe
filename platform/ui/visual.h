#pragma once
// What a canvas draws: visuals (images and texts) on UI objects, in hierarchy order, each
// clipped by its clipping ancestors. A visual is hit-testable unless told otherwise: the event
// system and the hit testers find hit-testable visuals under a point, and a press on a visual
// that is not hit-testable goes to whatever lies behind it.
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace platform {

class UiRect;

// One laid-out UI object: its rectangle in its own units (pivot at the origin), the maps to
// canvas units and to screen pixels, and the clip that applies to what it draws.
struct UiNode {
    SceneObject* object = nullptr;
    UiRect* rect = nullptr;  // none for a plain object under the canvas
    int parent = -1;
    Rect local;
    Affine2 toCanvas;
    Affine2 toScreen;
    bool clipped = false;
    Rect clip;  // screen pixels, when clipped
};

// What a visual draws with.
struct UiPaint {
    DrawContext* target = nullptr;
    Affine2 toTarget;      // the node's own units to target pixels (top-left origin)
    float unitPixels = 1;  // target pixels per UI unit, leaving out the object's own scale
};

class UiVisual : public Component {
    PLATFORM_COMPONENT(UiVisual, Component)
    static void Describe(FieldTable<UiVisual>& t);

    // Setters mark the frame changed when the value changes.
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha);
    bool HitTestable() const { return hitTestable_; }
    void SetHitTestable(bool on);
    /// The smallest area, in canvas units, that takes presses: a small or shrunk control
    /// still takes a thumb's press over this box around its centre. (0, 0): its rectangle.
    Vec2 MinHitSize() const { return minHitSize_; }
    void SetMinHitSize(Vec2 size) { minHitSize_ = size; }
    /// A multiplier over the colour that controls apply (a pressed button's look), so that
    /// the colour the game sets is kept.
    Color Tint() const { return tint_; }
    void SetTint(Color tint);
    /// The colour drawn: colour times tint.
    Color DrawnColor() const;

    virtual void DrawUi(const UiNode& node, UiPaint& paint) = 0;
    /// Before a canvas draws, it lets each visual start making the rasters it is about to
    /// draw, so they are made side by side on the worker pool rather than one by one.
    virtual void PrepareUi(const UiNode&, const UiPaint&) {}
    /// True when it may draw beyond its rectangle (text that overflows), so it is never
    /// culled by its rectangle alone.
    virtual bool DrawsOutsideRect() const { return false; }

  protected:
    Color color_{1, 1, 1, 1};
    bool hitTestable_ = true;
    Vec2 minHitSize_{0, 0};
    Color tint_{1, 1, 1, 1};
};

// A sprite stretched over the rectangle (or fitted, keeping its aspect), tinted by the colour;
// without a sprite, the rectangle filled with the colour.
class UiImage : public UiVisual {
    PLATFORM_COMPONENT(UiImage, UiVisual)
    static void Describe(FieldTable<UiImage>& t);

    const SpritePtr& GetSprite() const { return sprite_; }
    void SetSprite(SpritePtr sprite);
    /// Shown instead of the sprite while set (a pressed button's sprite); none to go back.
    void SetOverrideSprite(SpritePtr sprite);
    const SpritePtr& DrawnSprite() const { return override_ ? override_ : sprite_; }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);

    void DrawUi(const UiNode& node, UiPaint& paint) override;
    void PrepareUi(const UiNode& node, const UiPaint& paint) override;

  private:
    // The box the sprite fills, in the node's units, and its size in target pixels.
    Rect SpriteBox(const UiNode& node, const UiPaint& paint, int& wPx, int& hPx) const;

    SpritePtr sprite_;
    SpritePtr override_;
    bool preserveAspect_ = false;
};

namespace detail {
// Draws a texture (or, without one, a flat colour) over four target-pixel corners in the order
// top-left, top-right, bottom-right, bottom-left of the picture. Upright quads take the plain
// copy path, which is the software renderer's fastest; given the texture's size, an upright
// quad within a pixel of it is copied 1:1 rather than stretched by a rounding error.
// `content` names what the texture shows (its raster's serial), so the renderer can tell a
// frame's unchanged calls from changed ones.
void DrawUiQuad(DrawContext& target, SDL_Texture* texture, uint64_t content, const Vec2 corners[4],
                Color tint, int texW = 0, int texH = 0);
}  // namespace detail

}  // namespace platform
