#pragma once
// UiRect: where a UI object sits inside its parent's rectangle.
//
//   anchorMin, anchorMax  corners of the parent's rectangle the object hangs from, as fractions
//                         (0, 0) bottom left to (1, 1) top right; equal corners pin a point,
//                         different ones stretch the object with the parent
//   pivot                 the point of the object (fractions of its own size) that is placed,
//                         and that it turns and scales about
//   anchoredPosition      the pivot's offset from the anchor point, in UI units
//   size                  added to the span between the anchors: with equal anchors it is the
//                         object's size
//
// On top of that layout, the scene object's local position is an extra offset and its rotation
// about z and uniform scale turn and scale the rectangle about the pivot: animations use those
// and never fight the layout. A child of a layout group is placed by the group instead.
#include <optional>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

namespace platform {

class Canvas;

class UiRect : public Component {
    PLATFORM_COMPONENT(UiRect, Component)
    static void Describe(FieldTable<UiRect>& t);

    // Setters mark the frame changed when the value changes.
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 Size() const { return size_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSize(Vec2 v);

    // --- as laid out (the canvas lays itself out first if anything changed) ---
    /// Width and height in UI units. Outside an active canvas: the span of the anchors over
    /// nothing, i.e. `size`.
    Vec2 RectSize() const;
    float Width() const { return RectSize().x; }
    float Height() const { return RectSize().y; }
    /// The rectangle in its own units, the pivot at the origin.
    Rect LocalRect() const;
    /// Bounds on the screen in pixels (bottom-left origin); none outside an active canvas.
    std::optional<Rect> ScreenRect() const;
    /// The canvas that lays this object out: the outermost canvas above it (or on it).
    Canvas* GetCanvas() const;

  private:
    friend class Canvas;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 size_{100, 100};
};

}  // namespace platform
