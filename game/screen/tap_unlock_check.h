#pragma once
// For the program's --check mode: what the touch gestures and the drag threshold need from a
// scene and do not find there. The decorator's question popup and unlock popup are checked by
// their own parts (TapToUnequip::Check, ItemUnlocking::Check) with the same tag.
#include <string>

#include "platform/core/result.h"

namespace platform {
class SceneObject;
}

namespace Quarn::SlotDecorator {

/// The tag that starts every line of this inspection.
inline constexpr const char* kTapAndUnlockTag = "[CheckTapAndUnlock] ";

/// One line per missing piece on this object (its components only, not its children): a gesture
/// source's root canvas and its hit tester, and an event system in the scene
/// (`anyEventSystem`); a drag-threshold component's event system and canvas.
platform::Result<> CheckTouchInput(const platform::SceneObject& o, bool anyEventSystem);

}  // namespace Quarn::SlotDecorator
