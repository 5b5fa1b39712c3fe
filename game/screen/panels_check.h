#pragma once
// What --check reports about the decorator's panels and camera framing in a scene that was
// loaded without starting it: unset panel fields, template buttons that lack a piece the
// panels rely on (background image, icon on the first child, the "UnlockIcon" lock mark, the
// press binding that passes the button itself), panels outside any canvas, no event system,
// and no camera on the decorator's object.
#include <string>
#include <vector>

#include "platform/loop/engine.h"

namespace Quarn::SlotDecorator {

/// One line per problem, for every SlotDecorator of the live scene; empty when all is well.
std::vector<std::string> CheckPanels(const platform::Engine& engine);

}  // namespace Quarn::SlotDecorator
