#pragma once
// What the gallery screenshot, the keyboard screenshot tool and the exit button need from a
// scene, and the --check lines that name whatever is missing. The decorator's own screenshot
// fields are checked by its part (Screenshots::Check) with the same tag.
#include <string>

#include "platform/core/result.h"

namespace platform {
class SceneObject;
class UiText;
}  // namespace platform

namespace Quarn::SlotDecorator {

/// The tag that starts every line of this inspection.
inline constexpr const char* kScreenshotsTag = "[CheckScreenshotsAndExitButton] ";

/// The text element that shows the status message: the first UiText on the popup's own object,
/// then depth first through its switched-on descendants; null if there is none.
platform::UiText* FindStatusText(const platform::SceneObject& popup);

/// For a scene loaded without creation, one line per problem on this object (not its children):
/// a ButtonExit with no UiButton on its object; a ScreenshotsMaker whose superSize is below 1.
platform::Result<> CheckScreenshotTools(const platform::SceneObject& o);

}  // namespace Quarn::SlotDecorator
