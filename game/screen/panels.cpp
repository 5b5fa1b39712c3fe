// SlotDecorator's group and item panels: pooled buttons copied from two hidden template
// buttons, the selected-group, equipped and lock marks, the scroll buttons and the item press.
#include <algorithm>
#include <string>

#include "game/ads/ad_manager.h"
#include "game/dressup/slot_decorator.h"
#include "game/framework/scene_object_util.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/core/log.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"
#include "platform/ui/visual.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

// Where a button sits in its pool; -1 when it is not one of them (a template, a stranger).
int32_t PositionIn(const std::vector<Ref<SceneObject>>& buttons, const SceneObject* button) {
    if (!button) return -1;
    for (size_t k = 0; k < buttons.size(); ++k)
        if (buttons[k].Get() == button) return static_cast<int32_t>(k);
    return -1;
}

std::string NameOf(const SceneObject& o) {
    return o.Name() + " (" + o.Path() + ")";
}

// The image on a button's first child (its icon); logs what is missing.
UiImage* IconImage(SceneObject& button, const char* operation, const char* kind) {
    std::vector<SceneObject*> children = button.Children();
    UiImage* icon = children.empty() ? nullptr : children.front()->GetComponent<UiImage>();
    if (!icon)
        Log::Error(std::string("[") + operation + "] " + kind + " button " + NameOf(button) +
                   (children.empty() ? " has no first child for its icon"
                                     : " has no image on its first child (the icon)"));
    return icon;
}

UiImage* BackgroundImage(SceneObject& button, const char* operation, const char* kind) {
    UiImage* background = button.GetComponent<UiImage>();
    if (!background)
        Log::Error(std::string("[") + operation + "] " + kind + " button " + NameOf(button) +
                   " has no image for its background");
    return background;
}

bool AdsRemoved() {
    AdManager* ads = AdManager::Instance();
    return ads && ads->IsRemoveAds();
}

// The scroll view's own rectangle, which decides the axis the correction works on.
UiRect* OwnRect(UiScrollView& scrollRect) {
    return scrollRect.Object().GetComponent<UiRect>();
}

}  // namespace

void SlotDecorator::DescribePanels(FieldTable<SlotDecorator>& t) {
    t.PrivateField("panelItemGroups", &SlotDecorator::panelItemGroups);
    t.PrivateField("btnStubItemGroup", &SlotDecorator::btnStubItemGroup);
    t.PrivateField("panelItems", &SlotDecorator::panelItems);
    t.PrivateField("btnStubItem", &SlotDecorator::btnStubItem);
    t.PrivateField("scrollRectItemGroups", &SlotDecorator::scrollRectItemGroups);
    t.PrivateField("scrollRectItems", &SlotDecorator::scrollRectItems);
    t.PrivateField("btn_item_group", &SlotDecorator::btn_item_group);
    t.PrivateField("btn_item_group_selected", &SlotDecorator::btn_item_group_selected);
    t.PrivateField("cameraTransitionDurationSec", &SlotDecorator::cameraTransitionDurationSec);
    t.Method("ViewItemGroupList", &SlotDecorator::ViewItemGroupListOf);
    t.Method("OnItemGroupBtnPressed", &SlotDecorator::OnItemGroupBtnPressed);
    t.Method("OnItemBtnPressed", &SlotDecorator::OnItemBtnPressed);
    t.Method("ScrollUpItemGroupsList", &SlotDecorator::ScrollUpItemGroupsList);
    t.Method("ScrollDownItemGroupsList", &SlotDecorator::ScrollDownItemGroupsList);
    t.Method("ScrollLeftItemGroupsList", &SlotDecorator::ScrollLeftItemGroupsList);
    t.Method("ScrollRightItemGroupsList", &SlotDecorator::ScrollRightItemGroupsList);
    t.Method("ScrollUpItemsList", &SlotDecorator::ScrollUpItemsList);
    t.Method("ScrollDownItemsList", &SlotDecorator::ScrollDownItemsList);
    t.Method("ScrollLeftItemsList", &SlotDecorator::ScrollLeftItemsList);
    t.Method("ScrollRightItemsList", &SlotDecorator::ScrollRightItemsList);
}

// --- the group panel ---

void SlotDecorator::ViewItemGroupList(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= itemGroupsLists.size()) {
        Log::Error("[ViewItemGroupList] index " + std::to_string(index) +
                   " is outside itemGroupsLists (" + std::to_string(itemGroupsLists.size()) +
                   " lists); nothing is shown");
        return;
    }
    // Every list change asks for an interstitial, the one at start-up included; the ad
    // manager deals with none being ready, so the change goes on at once.
    if (AdManager* ads = AdManager::Instance(); ads && !ads->IsRemoveAds()) ads->ShowInterstitial();

    viewedItemGroupListIndex = index;
    viewedItemGroups.clear();
    if (ItemGroupList* list = itemGroupsLists[static_cast<size_t>(index)].Get())
        viewedItemGroups = list->groups;
    PopulateItemGroupsButtons();
    // A list without groups leaves the selection, the item panel and the camera as they were.
    if (!viewedItemGroups.empty()) SelectItemGroup(0);
}

void SlotDecorator::ViewItemGroupListOf(SceneObject* itemGroupList) {
    ItemGroupList* wanted = itemGroupList ? itemGroupList->GetComponent<ItemGroupList>() : nullptr;
    for (size_t i = 0; wanted && i < itemGroupsLists.size(); ++i)
        if (itemGroupsLists[i].Get() == wanted) return ViewItemGroupList(static_cast<int32_t>(i));
    Log::Error("[ViewItemGroupList] " +
               (itemGroupList ? NameOf(*itemGroupList) : std::string("no object")) +
               " carries none of the lists in itemGroupsLists; nothing is shown");
}

void SlotDecorator::PopulateItemGroupsButtons() {
    ResetItemGroupsScrollRect();
    if (SceneObject* stub = btnStubItemGroup.Get()) stub->SetActive(false);
    if (btnItemGroups.size() < viewedItemGroups.size()) CreateNewItemGroupsButtons();
    for (size_t k = 0; k < btnItemGroups.size(); ++k) {
        SceneObject* button = btnItemGroups[k].Get();
        if (!button) continue;
        const bool shown = k < viewedItemGroups.size();
        button->SetActive(shown);
        if (shown) UpdateItemGroupBtnImage(static_cast<int32_t>(k));
    }
}

void SlotDecorator::ResetItemGroupsScrollRect() {
    UiScrollView* view = scrollRectItemGroups.Get();
    if (!view) {
        Log::Error("[ResetItemGroupsScrollRect] scrollRectItemGroups is not set");
        return;
    }
    view->SetHorizontalNormalizedPosition(0);
    view->SetVerticalNormalizedPosition(1);
}

void SlotDecorator::CreateNewItemGroupsButtons() {
    for (size_t k = btnItemGroups.size(); k < viewedItemGroups.size(); ++k) {
        const size_t before = btnItemGroups.size();
        CreateNewItemGroupButton(static_cast<int32_t>(k));
        if (btnItemGroups.size() == before) return;  // no template to copy: logged once
    }
}

void SlotDecorator::CreateNewItemGroupButton(int32_t) {
    // The new button's place in the list decides which group it shows.
    if (SceneObject* button =
            CreatePooledButton(btnStubItemGroup.Get(), panelItemGroups.Get(),
                               "CreateNewItemGroupButton", "btnStubItemGroup", "panelItemGroups"))
        btnItemGroups.emplace_back(button);
}

SceneObject* SlotDecorator::CreatePooledButton(SceneObject* stub, SceneObject* panel,
                                               const char* operation, const char* stubField,
                                               const char* panelField) {
    if (!stub || !panel) {
        Log::Error(std::string("[") + operation + "] " + (stub ? panelField : stubField) +
                   " is not set; no button is made");
        return nullptr;
    }
    SceneObject* copy = GetEngine().Instantiate(*stub, panel);
    if (!copy) return nullptr;
    copy->SetActive(true);
    copy->SetAsLastSibling();
    return copy;
}

void SlotDecorator::UpdateItemGroupBtnImage(int32_t itemGroupIndex) {
    const size_t k = static_cast<size_t>(itemGroupIndex);
    SceneObject* button = btnItemGroups[k].Get();
    if (!button) return;
    UiImage* icon = IconImage(*button, "UpdateItemGroupBtnImage", "group");
    if (!icon) return;
    // The tint stays as the template has it.
    const ItemGroup* group = viewedItemGroups[k].Get();
    icon->SetSprite(group ? group->icon : nullptr);
    // A template with a "Label" text names the group under its icon, so groups whose icons
    // look alike at phone size are told apart: the group's object name is its label.
    if (UiText* label =
            Velmora::SceneObjectUtil::FindComponentByName<UiText>(button, "Label"))
        label->SetText(group ? group->Object().Name() : std::string());
}

void SlotDecorator::SelectItemGroup(int32_t groupIndex) {
    selectedItemGroupIndex = groupIndex;
    itemsInSelectedGroup.clear();
    if (const ItemGroup* group = viewedItemGroups[static_cast<size_t>(groupIndex)].Get())
        itemsInSelectedGroup = group->items;
    RefreshSelectedStateOfItemGroupsPanel();
    PopulateItemsButtons();
    SetCameraParamsForItemGroup(groupIndex);
}

void SlotDecorator::OnItemGroupBtnPressed(SceneObject* btnItemGroup) {
    const int32_t k = PositionIn(btnItemGroups, btnItemGroup);
    // Only active buttons can be pressed, but a binding can be run by hand: stay in range.
    if (k < 0 || static_cast<size_t>(k) >= viewedItemGroups.size()) return;
    SelectItemGroup(k);
}

void SlotDecorator::RefreshSelectedStateOfItemGroupsPanel() {
    for (size_t k = 0; k < viewedItemGroups.size() && k < btnItemGroups.size(); ++k) {
        SceneObject* button = btnItemGroups[k].Get();
        if (!button) continue;
        UiImage* background =
            BackgroundImage(*button, "RefreshSelectedStateOfItemGroupsPanel", "group");
        if (!background) continue;
        const bool selected = static_cast<int32_t>(k) == selectedItemGroupIndex;
        background->SetSprite(selected ? btn_item_group_selected : btn_item_group);
    }
}

// --- the item panel ---

void SlotDecorator::PopulateItemsButtons() {
    // A mark still flying off (the unlock-all animation, or an unlock just granted) would be
    // left moved and doubled over a button that now shows another item.
    SettleUnlockFx();
    if (SceneObject* stub = btnStubItem.Get()) stub->SetActive(false);
    ResetItemsScrollRect();
    if (btnItems.size() < itemsInSelectedGroup.size()) CreateNewItemsButtons();
    for (size_t k = 0; k < btnItems.size(); ++k) {
        SceneObject* button = btnItems[k].Get();
        if (!button) continue;
        const bool shown = k < itemsInSelectedGroup.size();
        button->SetActive(shown);
        if (shown) UpdateItemBtnImage(static_cast<int32_t>(k));
    }
    RefreshEquipStateOfItemsPanel();
}

void SlotDecorator::CreateNewItemsButtons() {
    for (size_t k = btnItems.size(); k < itemsInSelectedGroup.size(); ++k) {
        const size_t before = btnItems.size();
        CreateNewItemButton(static_cast<int32_t>(k));
        if (btnItems.size() == before) return;  // no template to copy: logged once
    }
}

void SlotDecorator::CreateNewItemButton(int32_t) {
    if (SceneObject* button =
            CreatePooledButton(btnStubItem.Get(), panelItems.Get(), "CreateNewItemButton",
                               "btnStubItem", "panelItems"))
        btnItems.emplace_back(button);
}

bool SlotDecorator::ShowsLockMark(const Item* item) {
    // Cheapest test first: most items carry no lock, and they never need the ad manager.
    return item && item->defaultLock && !IsUnlockedItem(item) && !AdsRemoved();
}

void SlotDecorator::UpdateItemBtnImage(int32_t itemIndex) {
    const size_t k = static_cast<size_t>(itemIndex);
    SceneObject* button = btnItems[k].Get();
    if (!button) return;
    const Item* item = itemsInSelectedGroup[k].Get();
    if (UiImage* icon = IconImage(*button, "UpdateItemBtnImage", "item")) {
        // An item that offers no icon shows no sprite, in opaque white.
        SpritePtr sprite;
        Color tint{1, 1, 1, 1};
        if (item) item->GetIcon(sprite, tint);
        icon->SetSprite(sprite);
        icon->SetColor(tint);
    }
    UiImage* lockMark =
        Velmora::SceneObjectUtil::FindComponentByName<UiImage>(button, "UnlockIcon");
    if (!lockMark) {
        Log::Error("[UpdateItemBtnImage] item button " + NameOf(*button) +
                   " has no object named \"UnlockIcon\" with an image (the lock mark)");
        return;
    }
    // Undoes what an unlock animation left behind; the rotation is left alone.
    SceneObject& mark = lockMark->Object();
    mark.SetLocalPosition({0, 0, 0});
    mark.SetLocalScale({1, 1, 1});
    mark.SetActive(ShowsLockMark(item));
}

void SlotDecorator::RefreshEquipStateOfItemsPanel() {
    // With no group selected there are no items and nothing is touched.
    for (size_t k = 0; k < itemsInSelectedGroup.size() && k < btnItems.size(); ++k) {
        SceneObject* button = btnItems[k].Get();
        if (!button) continue;
        UiImage* background = BackgroundImage(*button, "RefreshEquipStateOfItemsPanel", "item");
        if (!background) continue;
        const bool equipped = HasItemTemplateEquipped(itemsInSelectedGroup[k].Get());
        background->SetSprite(equipped ? btn_item_equipped : btn_item);
    }
}

void SlotDecorator::ResetItemsScrollRect() {
    UiScrollView* view = scrollRectItems.Get();
    if (!view) {
        Log::Error("[ResetItemsScrollRect] scrollRectItems is not set");
        return;
    }
    view->SetHorizontalNormalizedPosition(0);
    view->SetVerticalNormalizedPosition(1);
}

void SlotDecorator::OnItemBtnPressed(SceneObject* btnItem) {
    const int32_t k = PositionIn(btnItems, btnItem);
    if (k < 0 || static_cast<size_t>(k) >= itemsInSelectedGroup.size()) return;
    Item* item = itemsInSelectedGroup[static_cast<size_t>(k)].Get();
    if (!item) return;
    if (item->defaultLock && !IsUnlockedItem(item)) {
        // The press that unlocks does not equip: a later press does.
        if (AdsRemoved()) {
            UnlockItem(item);
            PlayUnlockFx(btnItem);
            return;
        }
        // The action runs when the rewarded ad has been watched, maybe much later: it keeps
        // the item and the button of this press, whatever that button shows by then.
        Ref<SlotDecorator> self(this);
        Ref<Item> unlocked(item);
        Ref<SceneObject> pressed(btnItem);
        const bool opens = !cachePopupUnlock;
        ShowUnlockPopup([self, unlocked, pressed] {
            SlotDecorator* d = self.Get();
            if (!d) return;
            if (const Item* i = unlocked.Get()) d->UnlockItem(i);
            d->PlayUnlockFx(pressed.Get());
        });
        // The new popup pictures what it offers; a press ignored by an open popup changes
        // nothing in it.
        if (Velmora::UnlockPopupUI* popup = cachePopupUnlock.Get(); opens && popup) {
            SpritePtr sprite;
            Color tint{1, 1, 1, 1};
            item->GetIcon(sprite, tint);
            popup->ShowItemIcon(sprite, tint);
        }
        return;
    }
    ToggleItemEquippedState(item);
}

// --- the scroll buttons ---

void SlotDecorator::CorrectScrollPosToWorkAroundEngineBugFor(UiScrollView* scrollRect) {
    UiRect* rect = OwnRect(*scrollRect);
    if (!rect) {
        Log::Error("[CorrectScrollPosToWorkAroundEngineBugFor] scroll view " +
                   NameOf(scrollRect->Object()) + " has no rectangle");
        return;
    }
    // A velocity added while the content rests exactly at an end would be lost; a square view
    // counts as vertical.
    const Vec2 size = rect->RectSize();
    if (size.x > size.y)
        scrollRect->SetHorizontalNormalizedPosition(
            std::clamp(scrollRect->HorizontalNormalizedPosition(), 0.0001f, 0.9999f));
    else
        scrollRect->SetVerticalNormalizedPosition(
            std::clamp(scrollRect->VerticalNormalizedPosition(), 0.0001f, 0.9999f));
}

void SlotDecorator::KickScrollView(UiScrollView* scrollRect, Vec2 velocity, const char* operation,
                                   const char* field) {
    if (!scrollRect) {
        Log::Error(std::string("[") + operation + "] " + field + " is not set");
        return;
    }
    CorrectScrollPosToWorkAroundEngineBugFor(scrollRect);
    // Repeated presses add up.
    scrollRect->SetVelocity(scrollRect->Velocity() + velocity);
}

void SlotDecorator::ScrollUpItemGroupsList() {
    KickScrollView(scrollRectItemGroups.Get(), {0, -500}, "ScrollUpItemGroupsList",
                   "scrollRectItemGroups");
}
void SlotDecorator::ScrollDownItemGroupsList() {
    KickScrollView(scrollRectItemGroups.Get(), {0, 500}, "ScrollDownItemGroupsList",
                   "scrollRectItemGroups");
}
void SlotDecorator::ScrollLeftItemGroupsList() {
    KickScrollView(scrollRectItemGroups.Get(), {500, 0}, "ScrollLeftItemGroupsList",
                   "scrollRectItemGroups");
}
void SlotDecorator::ScrollRightItemGroupsList() {
    KickScrollView(scrollRectItemGroups.Get(), {-500, 0}, "ScrollRightItemGroupsList",
                   "scrollRectItemGroups");
}
void SlotDecorator::ScrollUpItemsList() {
    KickScrollView(scrollRectItems.Get(), {0, -500}, "ScrollUpItemsList", "scrollRectItems");
}
void SlotDecorator::ScrollDownItemsList() {
    KickScrollView(scrollRectItems.Get(), {0, 500}, "ScrollDownItemsList", "scrollRectItems");
}
void SlotDecorator::ScrollLeftItemsList() {
    KickScrollView(scrollRectItems.Get(), {500, 0}, "ScrollLeftItemsList", "scrollRectItems");
}
void SlotDecorator::ScrollRightItemsList() {
    KickScrollView(scrollRectItems.Get(), {-500, 0}, "ScrollRightItemsList", "scrollRectItems");
}

}  // namespace Quarn::SlotDecorator
