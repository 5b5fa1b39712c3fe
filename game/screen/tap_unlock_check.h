#pragma once
// For the program's --check mode: what the touch gestures, the drag threshold, the unequip
// question and the unlock popup need from a scene and do not find there.
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace Quarn::SlotDecorator {

/// One line per missing piece, in scene order (switched-off objects included): the decorator's
/// question popup, its image, the unlock popup template and its named parts; the gesture
/// source's root canvas and its hit tester, and an event system; the drag-threshold
/// component's event system and canvas. Reads a scene loaded without creation.
std::vector<std::string> CheckTapAndUnlock(const platform::Engine& engine);

}  // namespace Quarn::SlotDecorator
