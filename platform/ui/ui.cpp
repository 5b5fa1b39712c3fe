/*
 * Registers the toolkit's component kinds, abstract bases such as UiVisual included, through
 * RegisterComponent so that scene files can name them; a kind missing from this list is not
 * registered here, so new ones need a line.
 */
#include "platform/ui/ui.h"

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
}

}  // namespace platform
