// The item panel's equipped marks, redrawn by the equip engine after every change.
#include "game/dressup/slot_decorator.h"
#include "platform/core/log.h"
#include "platform/ui/visual.h"

namespace Quarn::SlotDecorator {

using namespace platform;

void SlotDecorator::RefreshEquipStateOfItemsPanel() {
    // With no group selected there are no items and nothing is touched.
    for (size_t k = 0; k < itemsInSelectedGroup.size() && k < btnItems.size(); ++k) {
        SceneObject* button = btnItems[k].Get();
        if (!button) continue;
        // The button's background is the image on its own object.
        UiImage* background = button->GetComponent<UiImage>();
        if (!background) {
            Log::Error("[RefreshEquipStateOfItemsPanel] item button " + button->Name() +
                       " has no image for its background");
            continue;
        }
        const bool equipped = HasItemTemplateEquipped(itemsInSelectedGroup[k].Get());
        background->SetSprite(equipped ? btn_item_equipped : btn_item);
    }
}

}  // namespace Quarn::SlotDecorator
