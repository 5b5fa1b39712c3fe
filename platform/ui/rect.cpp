/*
 * Keeps a UI object's anchor layout and reports where it ended up. Setters write a field and mark
 * the frame changed, while the laid-out rectangles are read back from the node that the object's
 * canvas holds for it.
 */
#include "platform/ui/rect.h"

#include "platform/ui/canvas.h"

namespace platform {

void UiRect::Describe(FieldTable<UiRect>& t) {
    t.Field("anchorMin", &UiRect::anchorMin_);
    t.Field("anchorMax", &UiRect::anchorMax_);
    t.Field("pivot", &UiRect::pivot_);
    t.Field("anchoredPosition", &UiRect::anchoredPosition_);
    t.Field("size", &UiRect::size_);
}

namespace {
void SetAndMark(UiRect& r, Vec2& field, Vec2 v) {
    if (field == v) return;
    field = v;
    // An object that is not alive takes the value without touching the engine.
    if (r.IsAlive()) r.GetEngine().MarkChanged();
}
}  // namespace

void UiRect::SetAnchorMin(Vec2 v) {
    SetAndMark(*this, anchorMin_, v);
}
void UiRect::SetAnchorMax(Vec2 v) {
    SetAndMark(*this, anchorMax_, v);
}
void UiRect::SetAnchors(Vec2 min, Vec2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}
void UiRect::SetPivot(Vec2 v) {
    SetAndMark(*this, pivot_, v);
}
void UiRect::SetAnchoredPosition(Vec2 v) {
    SetAndMark(*this, anchoredPosition_, v);
}
void UiRect::SetSize(Vec2 v) {
    SetAndMark(*this, size_, v);
}

Canvas* UiRect::GetCanvas() const {
    return Canvas::Of(Object());
}

Rect UiRect::LocalRect() const {
    if (Canvas* c = GetCanvas())
        if (const UiNode* n = c->FindNode(Object())) return n->local;
    // Without a node the size stands alone, placed about the pivot: size (100, 40) with pivot
    // (0.5, 1) gives (-50, -40, 100, 40).
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

Vec2 UiRect::RectSize() const {
    Rect r = LocalRect();
    return {r.w, r.h};
}

std::optional<Rect> UiRect::ScreenRect() const {
    Canvas* c = GetCanvas();
    if (!c) return std::nullopt;
    const UiNode* n = c->FindNode(Object());
    if (!n) return std::nullopt;
    return UiBounds(n->toScreen, n->local);
}

}  // namespace platform
