/*
 * Keeps a value from 0 to 1 and shows it through the anchors of two other rectangles. A press or
 * drag is mapped from the screen into the fill's parent area and becomes a value; SetValue clamps
 * it, redraws through ShowValue and then tells the listeners, so they find the rectangles already
 * updated.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/ui/canvas.h"

namespace platform {

void UiSlider::Describe(FieldTable<UiSlider>& t) {
    t.Field("value", &UiSlider::value_);
    t.Field("fillRect", &UiSlider::fill_);
    t.Field("handleRect", &UiSlider::handle_);
    t.Field("direction", &UiSlider::direction_);
    t.Field("interactable", &UiSlider::interactable_);
}

void UiSlider::OnCreate() {
    // A described value may be out of range or not a number; it is put right without telling
    // listeners.
    value_ = std::isfinite(value_) ? std::clamp(value_, 0.f, 1.f) : 0.f;
    ShowValue();
}

void UiSlider::SetValue(float value) {
    if (!std::isfinite(value)) {
        Log::Warning("[ui] slider " + Object().Path() + ": value " + std::to_string(value) +
                     " is not a number; kept " + std::to_string(value_));
        return;
    }
    value = std::clamp(value, 0.f, 1.f);
    if (value == value_) return;
    value_ = value;
    ShowValue();
    // The copy keeps the loop valid when a listener adds or removes listeners. One removed during
    // the round is still called in it.
    auto listeners = listeners_;
    for (auto& [id, l] : listeners) l(value_);
}

int UiSlider::AddListener(std::function<void(float)> listener) {
    int id = nextListener_++;
    // An empty function is not stored but still uses up an id.
    if (listener) listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UiSlider::RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void UiSlider::SetDirection(SliderDirection direction) {
    direction_ = direction;
    ShowValue();
}

void UiSlider::ShowValue() {
    bool vertical =
        direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
    bool reversed =
        direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
    // Replaces only the coordinate along the slider, so the anchors across it keep their setting.
    auto along = [vertical](Vec2 v, float x) {
        (vertical ? v.y : v.x) = x;
        return v;
    };
    if (UiRect* f = fill_.Get()) {
        // Value 0.3 covers 0 to 0.3 of the parent, or 0.7 to 1 when reversed.
        float lo = reversed ? 1 - value_ : 0, hi = reversed ? 1 : value_;
        f->SetAnchors(along(f->AnchorMin(), lo), along(f->AnchorMax(), hi));
    }
    if (UiRect* h = handle_.Get()) {
        float at = reversed ? 1 - value_ : value_;
        h->SetAnchors(along(h->AnchorMin(), at), along(h->AnchorMax(), at));
    }
}

void UiSlider::SetFromPointer(Vec2 screen) {
    // The area the fill spans: its parent's rectangle, or the slider's own.
    SceneObject* area = &Object();
    // The fill's own rectangle would not do, as it changes with the value.
    if (UiRect* f = fill_.Get(); f && f->Object().Parent()) area = f->Object().Parent();
    Canvas* canvas = Canvas::Of(*area);
    if (!canvas) return;
    const UiNode* n = canvas->FindNode(*area);
    if (!n || n->local.w <= 0 || n->local.h <= 0) return;
    Vec2 p = n->toScreen.Inverse().Apply(screen);
    bool vertical =
        direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
    float t = vertical ? (p.y - n->local.y) / n->local.h : (p.x - n->local.x) / n->local.w;
    if (direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom)
        t = 1 - t;
    // A pointer dragged beyond the area gives a share outside 0 to 1, which SetValue clamps.
    SetValue(t);
}

void UiSlider::OnPointerDown(const PointerEventRecord& e) {
    if (interactable_) SetFromPointer(e.position);
}

void UiSlider::OnDrag(const PointerEventRecord& e) {
    if (interactable_) SetFromPointer(e.position);
}

}  // namespace platform
