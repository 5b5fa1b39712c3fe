/*
 * Fills a panel with copies of one button, logs presses, and logs how far each drag moved a scroll
 * view. The three components work independently, on objects set through the fields and the method
 * that their Describe functions expose.
 */
#include "app/ui_demo.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/ui/text.h"

namespace platform {

void UiDemoReporter::Describe(FieldTable<UiDemoReporter>& t) {
    t.Method("Pressed", &UiDemoReporter::Pressed);
}

void UiDemoReporter::Pressed(SceneObject* button) {
    Log::Info("[ui-demo] pressed " + (button ? button->Name() : std::string("(nothing)")));
}

void UiDemoPool::Describe(FieldTable<UiDemoPool>& t) {
    t.Field("stub", &UiDemoPool::stub);
    t.Field("panel", &UiDemoPool::panel);
    t.Field("count", &UiDemoPool::count);
}

void UiDemoPool::OnStart() {
    SceneObject* s = stub.Get();
    SceneObject* p = panel.Get();
    if (!s || !p) {
        Log::Error("[ui-demo] " + Object().Path() + ": the pool needs a stub and a panel");
        return;
    }
    // Switched off before copying, so the template itself stays hidden; each copy is switched on
    // once it has its name.
    s->SetActive(false);
    for (int i = 1; i <= count; ++i) {
        SceneObject* copy = GetEngine().Instantiate(*s, p);
        copy->SetName("Item " + std::to_string(i));
        copy->SetActive(true);
        // Moves each copy behind the children already there, which keeps the items in counting
        // order.
        copy->SetAsLastSibling();
        if (auto* label = copy->GetComponentInTree<UiText>(true)) label->SetText(copy->Name());
    }
    Log::Info("[ui-demo] pool filled with " + std::to_string(count) + " buttons");
}

void UiDemoScrollWatch::Describe(FieldTable<UiDemoScrollWatch>& t) {
    t.Field("scrollView", &UiDemoScrollWatch::scrollView);
    t.Field("progress", &UiDemoScrollWatch::progress);
}

void UiDemoScrollWatch::OnLateUpdate() {
    UiScrollView* view = scrollView.Get();
    if (!view || !view->Content()) return;
    bool dragging = view->IsDragging();
    float y = view->Content()->AnchoredPosition().y;
    // The position is noted on the first dragged frame and compared on the first frame after
    // release: from 100 to 339.6 logs "up by 240".
    if (dragging && !wasDragging_) startY_ = y;
    if (!dragging && wasDragging_) {
        float moved = y - startY_;
        Log::Info("[ui-demo] " + view->Object().Name() + " dragged: content moved " +
                  (moved >= 0 ? "up" : "down") + " by " +
                  std::to_string(static_cast<int>(std::lround(std::fabs(moved)))) + " units");
    }
    // Must follow both tests above, which need the previous frame's value to see a drag begin or
    // end.
    wasDragging_ = dragging;
    if (UiSlider* s = progress.Get()) s->SetValue(1 - view->VerticalNormalizedPosition());
}

void RegisterUiDemoComponents() {
    RegisterComponent<UiDemoReporter>();
    RegisterComponent<UiDemoPool>();
    RegisterComponent<UiDemoScrollWatch>();
}

}  // namespace platform
