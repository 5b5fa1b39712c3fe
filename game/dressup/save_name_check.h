#pragma once
// For the program's --check mode: item template names that the save file cannot bring back.
// The file is 7-bit ASCII, so a name with any other character is stored with "?" in its place
// and matches no template at the next start.
#include "platform/core/result.h"

namespace platform {
class Engine;
}

namespace Quarn::SlotDecorator {

/// One warning line per stored template object carrying an Item whose name holds a byte
/// outside 7-bit ASCII, in template order (depth first).
platform::Result<> CheckSavedItemNames(const platform::Engine& engine);

}  // namespace Quarn::SlotDecorator
