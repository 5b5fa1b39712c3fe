#include "game/dressup/slot_decorator.h"

namespace Quarn::SlotDecorator {

using namespace platform;

void SlotDecorator::DescribePanels(FieldTable<SlotDecorator>& t) {}

}  // namespace Quarn::SlotDecorator
