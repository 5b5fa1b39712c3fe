#pragma once
// Components of the UI demo scene (content/scenes/ui_demo.json): they fill a list from a
// pooled template button and log what the UI does, so a window test can check it.
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"

namespace platform {

// Logs each press bound to it: "[ui-demo] pressed <object name>".
class UiDemoReporter : public Component {
    PLATFORM_COMPONENT(UiDemoReporter, Component)
    static void Describe(FieldTable<UiDemoReporter>& t);
    void Pressed(SceneObject* button);
};

// Makes `count` copies of the switched-off `stub` button under `panel`, named "Item 1"...,
// with the first text in each copy showing its name.
class UiDemoPool : public Component {
    PLATFORM_COMPONENT(UiDemoPool, Component)
    static void Describe(FieldTable<UiDemoPool>& t);
    Ref<SceneObject> stub;
    Ref<SceneObject> panel;
    int32_t count = 10;

  protected:
    void OnStart() override;
};

// Logs each drag of a scroll view with how far it moved the content, and shows the view's
// vertical position on a slider (0 at the top).
class UiDemoScrollWatch : public Component {
    PLATFORM_COMPONENT(UiDemoScrollWatch, Component)
    static void Describe(FieldTable<UiDemoScrollWatch>& t);
    Ref<UiScrollView> scrollView;
    Ref<UiSlider> progress;

  protected:
    void OnLateUpdate() override;

  private:
    bool wasDragging_ = false;
    float startY_ = 0;
};

void RegisterUiDemoComponents();

}  // namespace platform
