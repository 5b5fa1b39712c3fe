#include "game/dressup/slot_decorator.h"

namespace Quarn::SlotDecorator {

using namespace platform;

void SlotDecorator::DescribeTapAndUnlock(FieldTable<SlotDecorator>& t) {}

}  // namespace Quarn::SlotDecorator
