#pragma once
// A slider: a value from 0 to 1 shown by a fill (its rectangle's anchors along the direction
// are set to cover that share of its parent's rectangle) and by a handle placed at the value.
// When interactable, a press or a drag over its fill area sets the value.
#include <functional>
#include <utility>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/ui/events.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_types.h"

namespace platform {

class UiSlider : public Component, public PointerHandler {
    PLATFORM_COMPONENT(UiSlider, Component)
    static void Describe(FieldTable<UiSlider>& t);

    float Value() const { return value_; }
    /// Clamped into [0, 1]; a value that is not a number is refused with a warning.
    void SetValue(float value);
    /// Listeners hear every change of the value, with the new value.
    int AddListener(std::function<void(float)> listener);
    void RemoveListener(int id);

    UiRect* FillRect() const { return fill_.Get(); }
    UiRect* HandleRect() const { return handle_.Get(); }
    SliderDirection Direction() const { return direction_; }
    void SetDirection(SliderDirection direction);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }

    // PointerHandler: only while interactable.
    bool TakesPress() const override { return interactable_; }
    bool TakesDrag() const override { return interactable_; }
    void OnPointerDown(const PointerEventRecord& e) override;
    void OnDrag(const PointerEventRecord& e) override;

  protected:
    void OnCreate() override;

  private:
    void ShowValue();
    void SetFromPointer(Vec2 screen);

    float value_ = 0;
    Ref<UiRect> fill_;
    Ref<UiRect> handle_;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    bool interactable_ = true;

    std::vector<std::pair<int, std::function<void(float)>>> listeners_;
    int nextListener_ = 1;
};

}  // namespace platform
