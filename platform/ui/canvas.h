#pragma once
// Canvas: a screen-space UI root drawn over the scene (an overlay of the renderer), with a
// scale factor from UI units to screen pixels. The canvas's rectangle is the whole screen in
// UI units; its UI objects hang from it through their UiRects (platform/ui/rect.h).
//
// With scaleMode ScaleWithScreen the factor follows the screen: the ratio of the screen's width
// to referenceResolution's width blended with the same ratio of the heights, geometrically, by
// `match` (0 the width only, 1 the height only). With Expand it is the largest factor at which
// the whole reference resolution fits, so the canvas is never smaller than it in either
// direction. With Constant it is `scaleFactor`.
//
// Several canvases may exist: they draw by sortingOrder (then in the order they were enabled)
// and each has its own hit tester (UiHitTester on the canvas's object). A canvas inside another
// canvas is part of the outer one. Without a renderer (tests, tools) a canvas still lays out and
// hit-tests. Switching the canvas's object off hides its UI and makes it unhittable.
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/render/renderer.h"
#include "platform/ui/events.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/visual.h"

namespace platform {

class UiRect;

class Canvas : public Component, public OverlayDrawer {
    PLATFORM_COMPONENT(Canvas, Component)
    static void Describe(FieldTable<Canvas>& t);

    /// The canvas that lays `object` out: the outermost one on it or above it; none if none.
    static Canvas* Of(const SceneObject& object);

    /// Screen pixels per UI unit, for the screen's present size.
    float ScaleFactor() const;
    /// The canvas's rectangle in UI units (the screen divided by the scale factor).
    Vec2 Size() const;
    int32_t SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int32_t order);

    /// Lays the UI out again if anything in the scene or the screen's size changed since the
    /// last time. Everything below calls it first.
    void EnsureLayout() const;
    /// The laid-out node of an active object under this canvas; none otherwise.
    const UiNode* FindNode(const SceneObject& object) const;
    const std::vector<UiNode>& Nodes() const;
    /// Every hit-testable visual under a screen point, front first; appended to `out`.
    void HitTest(Vec2 screenPosition, std::vector<UiHit>& out) const;
    /// Where an object shows on the screen: its rectangle's bounds in screen pixels within its
    /// clip; none if it is not laid out here or shows nowhere.
    std::optional<Rect> VisibleScreenRect(const SceneObject& object) const;
    /// Screen pixels to this canvas's units (origin bottom left).
    Vec2 ScreenToCanvas(Vec2 screen) const;

    // OverlayDrawer
    void DrawOverlay(DrawContext& context) override;
    bool IsUi() const override { return true; }
    int OverlayOrder() const override { return sortingOrder_; }
    bool RecordsDraws() const override { return true; }

    uint64_t EnableSequence() const { return enableSequence_; }
    /// Times the UI was laid out (for tests and benchmarks: an idle frame lays nothing out).
    uint64_t LayoutCount() const { return layoutCount_; }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

  private:
    struct DrawItem {
        UiVisual* visual;
        int node;
    };
    bool IsRoot() const;
    void Register();
    void Layout() const;
    void Visit(SceneObject* object, int parent, const Rect* placed, bool clipped, Rect clip) const;
    void UpdateFit(SceneObject& object, Vec2 parentSize) const;
    Vec2 SizeIn(SceneObject& object, Vec2 parentSize) const;
    bool Clips(const SceneObject& object) const;

    CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreen;
    float scaleFactor_ = 1;
    Vec2 referenceResolution_{720, 1280};
    float match_ = 0.5f;
    int32_t sortingOrder_ = 0;

    Renderer* overlayOn_ = nullptr;
    uint64_t enableSequence_ = 0;

    // The layout, kept until the scene's change count or the screen's size moves.
    mutable std::vector<UiNode> nodes_;
    mutable std::vector<DrawItem> draws_;
    mutable std::unordered_map<const SceneObject*, int> index_;
    mutable std::unordered_set<const SceneObject*> clipObjects_;
    mutable bool laidOut_ = false;
    mutable uint64_t laidOutChange_ = 0;
    mutable int laidOutWidth_ = 0, laidOutHeight_ = 0;
    mutable float scale_ = 1;
    mutable Vec2 size_{};
    mutable uint64_t layoutCount_ = 0;
};

// The hit tester of the canvas on its object: finds the canvas's hit-testable visuals under a
// point. The event system tests through every enabled one; a canvas without one shows but
// takes no pointer events.
class UiHitTester : public Component {
    PLATFORM_COMPONENT(UiHitTester, Component)
    static void Describe(FieldTable<UiHitTester>& t);

    /// Every hit-testable visual of this canvas under `record.position`, front first;
    /// appended to `out`.
    void HitTest(const PointerEventRecord& record, std::vector<UiHit>& out) const;
    Canvas* GetCanvas() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Clips the drawing and hit testing of everything below its object to the object's rectangle
// (a scroll view's viewport clips on its own).
class UiClip : public Component {
    PLATFORM_COMPONENT(UiClip, Component)
};

// Lays its object out in its parent's rectangle less the screen's covered edges (an ad banner
// while it shows), so what hangs from it moves into the space the banner leaves.
class UiSafeArea : public Component {
    PLATFORM_COMPONENT(UiSafeArea, Component)
};

}  // namespace platform
