#pragma once
// For the program's --check mode, in a scene that was loaded without starting it: every
// SlotDecorator's parts check their own fields, and the scene-wide pieces those parts rely on
// (an event system, the gesture source, the screenshot tools, the exit button) are checked
// beside them. Each result holds one line per problem, in scene order.
#include "platform/core/result.h"

namespace platform {
class Engine;
}

namespace Quarn::SlotDecorator {

/// The panels and camera framing of every decorator, and an event system for their buttons.
platform::Result<> CheckPanels(const platform::Engine& engine);
/// The unequip question and unlock popup of every decorator; the touch gestures and the drag
/// threshold.
platform::Result<> CheckTapAndUnlock(const platform::Engine& engine);
/// The gallery screenshot of every decorator; the keyboard screenshot tool and the exit button.
platform::Result<> CheckScreenshotsAndExitButton(const platform::Engine& engine);

}  // namespace Quarn::SlotDecorator
