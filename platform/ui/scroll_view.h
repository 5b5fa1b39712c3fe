#pragma once
// A scroll view moves its content inside its viewport (which clips it): by dragging, by the
// mouse wheel, and by its own inertia, which carries the content on after a drag and slows it
// down. Velocity is in content units per second: a positive y velocity moves the content up
// (showing entries further down), a positive x velocity moves it right.
//
// The normalized position runs from 0 to 1 on each axis: horizontally 0 shows the content's
// left edge and 1 its right edge; vertically 0 shows its bottom and 1 its top.
//
// At the ends: Elastic lets the content be pulled past an end and springs it back over about
// `elasticity` seconds; Clamped stops it there; Unrestricted lets it go. Content smaller than
// the viewport rests where its pivot puts it (a pivot at the top keeps it at the top).
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/ui/events.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_types.h"

namespace platform {

class UiScrollView : public Component, public PointerHandler {
    PLATFORM_COMPONENT(UiScrollView, Component)
    static void Describe(FieldTable<UiScrollView>& t);

    UiRect* Content() const { return content_.Get(); }
    /// The viewport's rectangle: the one set, or the scroll view's own.
    UiRect* Viewport() const;
    /// The object whose rectangle clips the content (the viewport's).
    SceneObject* ViewportObject() const;
    bool ClipsViewport() const { return clip_; }

    bool Horizontal() const { return horizontal_; }
    bool Vertical() const { return vertical_; }
    ScrollMovement Movement() const { return movement_; }
    void SetMovement(ScrollMovement movement) { movement_ = movement; }
    /// The share of the velocity kept after one second of coasting (0 stops at once).
    float DecelerationRate() const { return decelerationRate_; }
    /// Content units moved per wheel step.
    void SetWheelStep(float units) { wheelStep_ = units; }

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 velocity);
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    /// Whether some content lies beyond the viewport towards `towards` ((-1, 0) the left,
    /// (1, 0) the right, (0, 1) the top, (0, -1) the bottom) along an axis that scrolls.
    bool HasMoreTowards(Vec2 towards) const;

    // PointerHandler
    bool TakesDrag() const override { return true; }
    bool TakesWheel() const override { return true; }
    void OnPotentialDrag(const PointerEventRecord& e) override;
    void OnBeginDrag(const PointerEventRecord& e) override;
    void OnDrag(const PointerEventRecord& e) override;
    void OnEndDrag(const PointerEventRecord& e) override;
    void OnWheel(const PointerEventRecord& e) override;

  protected:
    void OnDisable() override;
    void OnLateUpdate() override;

  private:
    // The viewport and the content's bounds in the viewport's units, and the maps between
    // those units and the content's position units (its parent's).
    struct Geometry {
        Rect view;
        Rect content;
        Vec2 contentPivot;
        Affine2 screenToView;
        Affine2 viewToParent;  // linear part only
        Affine2 parentToView;
    };
    bool Measure(Geometry& g) const;
    // The move (viewport units) that brings content moved by `delta` back within bounds.
    Vec2 Offset(const Geometry& g, Vec2 delta) const;
    void MoveBy(const Geometry& g, Vec2 viewDelta);
    float Normalized(int axis) const;
    void SetNormalized(int axis, float value);

    Ref<UiRect> content_;
    Ref<UiRect> viewport_;
    bool horizontal_ = true, vertical_ = true;
    ScrollMovement movement_ = ScrollMovement::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float wheelStep_ = 50;
    bool clip_ = true;

    Vec2 velocity_{};
    bool dragging_ = false;
    int dragPointer_ = 0;
    Vec2 dragStartPointer_{};  // viewport units
    Vec2 dragStartContent_{};  // content position
    Vec2 previousContent_{};
    bool havePrevious_ = false;
};

// Makes its object's button look disabled and take no presses while its scroll view has
// nothing more to show towards `towards` (see UiScrollView::HasMoreTowards): all items fit,
// or the strip is at that end.
class UiScrollArrow : public Component {
    PLATFORM_COMPONENT(UiScrollArrow, Component)
    static void Describe(FieldTable<UiScrollArrow>& t);

  protected:
    void OnLateUpdate() override;

  private:
    Ref<UiScrollView> scrollView_;
    Vec2 towards_{0, 0};
};

}  // namespace platform
