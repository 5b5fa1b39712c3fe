#pragma once
// The group and item panels: pooled buttons copied from two hidden template buttons, the
// selected-group, equipped and lock marks, the scroll buttons and the item press. The item press
// goes to the outfit, or to unlocking for a locked item; selecting a group frames the camera.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/dressup/item.h"
#include "game/dressup/outfit.h"
#include "game/screen/camera_framing.h"
#include "game/screen/item_unlocking.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/render/sprite.h"
#include "platform/scene/routine.h"
#include "platform/ui/scroll_view.h"

namespace Quarn::SlotDecorator {

class Panels {
  public:
    Panels(platform::Component& host, Outfit& outfit, ItemUnlocking& unlocking,
           CameraFraming& framing)
        : host_(host), outfit_(outfit), unlocking_(unlocking), framing_(framing) {}

    /// Shows list `index` of the outfit's itemGroupsLists in the group panel and selects its
    /// first group; asks for an interstitial first unless ads are removed. An index outside the
    /// lists is logged and ignored.
    void ViewItemGroupList(int32_t index);
    /// The same for the list whose ItemGroupList sits on `itemGroupList`.
    void ViewItemGroupListOf(platform::SceneObject* itemGroupList);
    /// Selects the group shown by that pooled button; any other object is ignored.
    void OnItemGroupBtnPressed(platform::SceneObject* btnItemGroup);
    /// Equips or unequips the item shown by that pooled button, or starts unlocking it when it
    /// is locked; any other object is ignored.
    void OnItemBtnPressed(platform::SceneObject* btnItem);

    enum class List { ItemGroups, Items };
    enum class Direction { Up, Down, Left, Right };
    /// The scroll buttons: nudge the list's scroll view off its ends, then add 500 units a second
    /// of velocity in that direction (Up shows the entries above, Left those on the left).
    void Scroll(List list, Direction direction);

    /// Fills the item panel again for the selected group.
    void PopulateItemsButtons();
    /// Redraws the equipped backgrounds of the item buttons.
    void RefreshEquipStateOfItemsPanel();
    /// Redraws the icons of the item buttons (after an item's colour changed).
    void RefreshItemIcons();
    /// The icon the item buttons and the unlock and unequip popups show for an item, given its own
    /// (the chosen colour); unset: the item's own.
    std::function<platform::SpritePtr(const Item& item, platform::SpritePtr icon)> iconFor;
    /// The lock-mark effect on one of the item buttons; any other object is ignored.
    void PlayUnlockFx(platform::SceneObject* btnItem);
    /// Plays the lock-mark effect on every locked item of the selected group in turn, then
    /// fills the item panel again. Unlocks nothing.
    void UnlockAllItemsWithAnimation();
    /// For a scene that was not started: the panel fields and template buttons.
    platform::Result<> Check(const std::string& where) const;

    // Set by the scene's author.
    platform::Ref<platform::SceneObject> panelItemGroups;
    platform::Ref<platform::SceneObject> btnStubItemGroup;
    platform::Ref<platform::SceneObject> panelItems;
    platform::Ref<platform::SceneObject> btnStubItem;
    platform::Ref<platform::UiScrollView> scrollRectItemGroups;
    platform::Ref<platform::UiScrollView> scrollRectItems;
    platform::SpritePtr btn_item_group;
    platform::SpritePtr btn_item_group_selected;
    platform::SpritePtr btn_item;
    platform::SpritePtr btn_item_equipped;

    // Panel state, changed only through the operations above. Button k of a list shows entry
    // k of the viewed groups (of the selected group's items) and is active while k is below
    // their count; the lists only grow.
    int32_t viewedItemGroupListIndex = 0;
    std::vector<platform::Ref<ItemGroup>> viewedItemGroups;
    int32_t selectedItemGroupIndex = -1;
    std::vector<platform::Ref<platform::SceneObject>> btnItemGroups;
    std::vector<platform::Ref<Item>> itemsInSelectedGroup;
    std::vector<platform::Ref<platform::SceneObject>> btnItems;

  private:
    // One of the two panels: what its shared code needs, and the names its log lines use.
    struct Pool {
        std::vector<platform::Ref<platform::SceneObject>>& buttons;
        const platform::Ref<platform::SceneObject>& stub;
        const platform::Ref<platform::SceneObject>& panel;
        const platform::Ref<platform::UiScrollView>& scrollRect;
        const char* kind;  // "group", "item"
        const char* createOperation;
        const char* stubField;
        const char* panelField;
        const char* resetOperation;
        const char* scrollField;
    };
    Pool GroupPool();
    Pool ItemPool();

    void PopulateItemGroupsButtons();
    void SelectItemGroup(int32_t groupIndex);
    void UpdateItemGroupBtnImage(size_t k);
    void RefreshSelectedStateOfItemGroupsPanel();
    void UpdateItemBtnImage(size_t k);
    void UpdateItemBtnIcon(size_t k);
    bool ShowsLockMark(const Item* item) const;
    // Shared by both panels.
    void ResetScrollRect(const Pool& pool);
    // Grows the pool to `count` buttons (copies of the template), then shows the first `count`,
    // drawing each with `update`, and hides the rest.
    template <class Update>
    void ShowButtons(const Pool& pool, size_t count, Update update);
    platform::Routine UnlockAllItemsRoutine();

    platform::Component& host_;
    Outfit& outfit_;
    ItemUnlocking& unlocking_;
    CameraFraming& framing_;
};

}  // namespace Quarn::SlotDecorator
