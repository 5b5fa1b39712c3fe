#include "game/dressup/slot_decorator.h"

namespace Quarn::SlotDecorator {

using namespace platform;

void SlotDecorator::DescribeScreenshotsAndMoreGames(FieldTable<SlotDecorator>& t) {}

}  // namespace Quarn::SlotDecorator
