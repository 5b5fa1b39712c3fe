#include "platform/ui/ui.h"

#include "platform/ui/ui_demo.h"

namespace platform {

void RegisterUiComponents() {
    RegisterComponent<Canvas>();
    RegisterComponent<UiHitTester>();
    RegisterComponent<UiClip>();
    RegisterComponent<UiSafeArea>();
    RegisterComponent<UiRect>();
    RegisterComponent<UiVisual>();
    RegisterComponent<UiImage>();
    RegisterComponent<UiText>();
    RegisterComponent<UiButton>();
    RegisterComponent<UiSelectGroup>();
    RegisterComponent<UiSlider>();
    RegisterComponent<UiScrollView>();
    RegisterComponent<UiScrollArrow>();
    RegisterComponent<UiLayoutGroup>();
    RegisterComponent<UiStackLayout>();
    RegisterComponent<UiGridLayout>();
    RegisterComponent<UiEvents>();
    RegisterUiDemoComponents();
}

}  // namespace platform
