#pragma once
// What the gallery screenshot, the keyboard screenshot tool and the exit button need from a
// scene, and the --check lines that name whatever is missing.
#include <string>
#include <vector>

namespace platform {
class Engine;
class SceneObject;
class UiText;
}  // namespace platform

namespace Quarn::SlotDecorator {

/// The text element that shows the status message: the first UiText on the popup's own object,
/// then depth first through its switched-on descendants; null if there is none.
platform::UiText* FindStatusText(const platform::SceneObject& popup);

/// For a scene loaded without creation, one line per problem: a SlotDecorator whose
/// popupScreenshot is unset or holds no text element, or whose canvas is unset; a ButtonExit
/// with no UiButton on its object; a ScreenshotsMaker whose superSize is below 1.
std::vector<std::string> CheckScreenshotsAndExitButton(const platform::Engine& engine);

}  // namespace Quarn::SlotDecorator
