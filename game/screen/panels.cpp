#include "game/screen/panels.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/ads/ad_manager.h"
#include "game/framework/scene_object_util.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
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

// --- the two pools ---

Panels::Pool Panels::GroupPool() {
    return {btnItemGroups,         btnStubItemGroup,  panelItemGroups,
            scrollRectItemGroups,  "group",           "CreateNewItemGroupButton",
            "btnStubItemGroup",    "panelItemGroups", "ResetItemGroupsScrollRect",
            "scrollRectItemGroups"};
}

Panels::Pool Panels::ItemPool() {
    return {btnItems,         btnStubItem,  panelItems,
            scrollRectItems,  "item",       "CreateNewItemButton",
            "btnStubItem",    "panelItems", "ResetItemsScrollRect",
            "scrollRectItems"};
}

void Panels::ResetScrollRect(const Pool& pool) {
    UiScrollView* view = pool.scrollRect.Get();
    if (!view) {
        Log::Error(std::string("[") + pool.resetOperation + "] " + pool.scrollField +
                   " is not set");
        return;
    }
    view->SetHorizontalNormalizedPosition(0);
    view->SetVerticalNormalizedPosition(1);
}

template <class Update>
void Panels::ShowButtons(const Pool& pool, size_t count, Update update) {
    // The new button's place in the list decides which entry it shows.
    while (pool.buttons.size() < count) {
        SceneObject* stub = pool.stub.Get();
        SceneObject* panel = pool.panel.Get();
        if (!stub || !panel) {
            // No template to copy: logged once.
            Log::Error(std::string("[") + pool.createOperation + "] " +
                       (stub ? pool.panelField : pool.stubField) +
                       " is not set; no button is made");
            break;
        }
        SceneObject* copy = host_.GetEngine().Instantiate(*stub, panel);
        if (!copy) break;
        copy->SetActive(true);
        copy->SetAsLastSibling();
        pool.buttons.emplace_back(copy);
    }
    for (size_t k = 0; k < pool.buttons.size(); ++k) {
        SceneObject* button = pool.buttons[k].Get();
        if (!button) continue;
        const bool shown = k < count;
        button->SetActive(shown);
        if (shown) update(k);
    }
}

namespace {

// Marks the first `count` buttons' backgrounds: `on` where `marked(k)`, `off` elsewhere.
template <class Marked>
void MarkBackgrounds(const std::vector<Ref<SceneObject>>& buttons, size_t count,
                     const char* operation, const char* kind, Marked marked, const SpritePtr& on,
                     const SpritePtr& off) {
    for (size_t k = 0; k < count && k < buttons.size(); ++k) {
        SceneObject* button = buttons[k].Get();
        if (!button) continue;
        UiImage* background = BackgroundImage(*button, operation, kind);
        if (!background) continue;
        background->SetSprite(marked(k) ? on : off);
    }
}

}  // namespace

// --- the group panel ---

void Panels::ViewItemGroupList(int32_t index) {
    const auto& itemGroupsLists = outfit_.itemGroupsLists;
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

void Panels::ViewItemGroupListOf(SceneObject* itemGroupList) {
    const auto& itemGroupsLists = outfit_.itemGroupsLists;
    ItemGroupList* wanted = itemGroupList ? itemGroupList->GetComponent<ItemGroupList>() : nullptr;
    for (size_t i = 0; wanted && i < itemGroupsLists.size(); ++i)
        if (itemGroupsLists[i].Get() == wanted) return ViewItemGroupList(static_cast<int32_t>(i));
    Log::Error("[ViewItemGroupList] " +
               (itemGroupList ? NameOf(*itemGroupList) : std::string("no object")) +
               " carries none of the lists in itemGroupsLists; nothing is shown");
}

void Panels::PopulateItemGroupsButtons() {
    const Pool pool = GroupPool();
    ResetScrollRect(pool);
    if (SceneObject* stub = btnStubItemGroup.Get()) stub->SetActive(false);
    ShowButtons(pool, viewedItemGroups.size(), [this](size_t k) { UpdateItemGroupBtnImage(k); });
}

void Panels::UpdateItemGroupBtnImage(size_t k) {
    SceneObject* button = btnItemGroups[k].Get();
    if (!button) return;
    UiImage* icon = IconImage(*button, "UpdateItemGroupBtnImage", "group");
    if (!icon) return;
    // The tint stays as the template has it.
    const ItemGroup* group = viewedItemGroups[k].Get();
    icon->SetSprite(group ? group->icon : nullptr);
    // A template with a "Label" text names the group under its icon, so groups whose icons
    // look alike at phone size are told apart: the group's object name is its label.
    if (UiText* label = Velmora::SceneObjectUtil::FindComponentByName<UiText>(button, "Label"))
        label->SetText(group ? group->Object().Name() : std::string());
}

void Panels::SelectItemGroup(int32_t groupIndex) {
    selectedItemGroupIndex = groupIndex;
    itemsInSelectedGroup.clear();
    const ItemGroup* group = viewedItemGroups[static_cast<size_t>(groupIndex)].Get();
    if (group) itemsInSelectedGroup = group->items;
    RefreshSelectedStateOfItemGroupsPanel();
    PopulateItemsButtons();
    framing_.FrameItemGroup(group);
}

void Panels::OnItemGroupBtnPressed(SceneObject* btnItemGroup) {
    const int32_t k = PositionIn(btnItemGroups, btnItemGroup);
    // Only active buttons can be pressed, but a binding can be run by hand: stay in range.
    if (k < 0 || static_cast<size_t>(k) >= viewedItemGroups.size()) return;
    SelectItemGroup(k);
}

void Panels::RefreshSelectedStateOfItemGroupsPanel() {
    MarkBackgrounds(
        btnItemGroups, viewedItemGroups.size(), "RefreshSelectedStateOfItemGroupsPanel", "group",
        [&](size_t k) { return static_cast<int32_t>(k) == selectedItemGroupIndex; },
        btn_item_group_selected, btn_item_group);
}

// --- the item panel ---

void Panels::PopulateItemsButtons() {
    // A mark still flying off (the unlock-all animation, or an unlock just granted) would be
    // left moved and doubled over a button that now shows another item.
    unlocking_.SettleUnlockFx();
    const Pool pool = ItemPool();
    if (SceneObject* stub = btnStubItem.Get()) stub->SetActive(false);
    ResetScrollRect(pool);
    ShowButtons(pool, itemsInSelectedGroup.size(), [this](size_t k) { UpdateItemBtnImage(k); });
    RefreshEquipStateOfItemsPanel();
}

bool Panels::ShowsLockMark(const Item* item) const {
    // Cheapest test first: most items carry no lock, and they never need the ad manager.
    return item && item->defaultLock && !unlocking_.IsUnlockedItem(item) && !AdsRemoved();
}

void Panels::UpdateItemBtnIcon(size_t k) {
    SceneObject* button = btnItems[k].Get();
    if (!button) return;
    const Item* item = itemsInSelectedGroup[k].Get();
    if (UiImage* icon = IconImage(*button, "UpdateItemBtnImage", "item")) {
        // An item that offers no icon shows no sprite, in opaque white.
        SpritePtr sprite;
        Color tint{1, 1, 1, 1};
        if (item) item->GetIcon(sprite, tint);
        if (item && iconFor) sprite = iconFor(*item, sprite);
        icon->SetSprite(sprite);
        icon->SetColor(tint);
    }
}

void Panels::RefreshItemIcons() {
    for (size_t k = 0; k < btnItems.size() && k < itemsInSelectedGroup.size(); ++k)
        UpdateItemBtnIcon(k);
}

void Panels::UpdateItemBtnImage(size_t k) {
    SceneObject* button = btnItems[k].Get();
    if (!button) return;
    const Item* item = itemsInSelectedGroup[k].Get();
    UpdateItemBtnIcon(k);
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

void Panels::RefreshEquipStateOfItemsPanel() {
    // With no group selected there are no items and nothing is touched.
    MarkBackgrounds(
        btnItems, itemsInSelectedGroup.size(), "RefreshEquipStateOfItemsPanel", "item",
        [&](size_t k) { return outfit_.HasItemTemplateEquipped(itemsInSelectedGroup[k].Get()); },
        btn_item_equipped, btn_item);
}

void Panels::OnItemBtnPressed(SceneObject* btnItem) {
    const int32_t k = PositionIn(btnItems, btnItem);
    if (k < 0 || static_cast<size_t>(k) >= itemsInSelectedGroup.size()) return;
    Item* item = itemsInSelectedGroup[static_cast<size_t>(k)].Get();
    if (!item) return;
    if (item->defaultLock && !unlocking_.IsUnlockedItem(item)) {
        // The press that unlocks does not equip: a later press does.
        if (AdsRemoved()) {
            unlocking_.UnlockItem(item);
            PlayUnlockFx(btnItem);
            return;
        }
        // The action runs when the rewarded ad has been watched, maybe much later: it keeps
        // the item and the button of this press, whatever that button shows by then. The
        // panels live as long as their host component.
        Ref<Component> host(&host_);
        Panels* self = this;
        Ref<Item> unlocked(item);
        Ref<SceneObject> pressed(btnItem);
        const bool opens = !unlocking_.cachePopupUnlock;
        unlocking_.ShowUnlockPopup([host, self, unlocked, pressed] {
            if (!host.Get()) return;
            if (const Item* i = unlocked.Get()) self->unlocking_.UnlockItem(i);
            self->PlayUnlockFx(pressed.Get());
        });
        // The new popup pictures what it offers; a press ignored by an open popup changes
        // nothing in it.
        if (Velmora::UnlockPopupUI* popup = unlocking_.cachePopupUnlock.Get(); opens && popup) {
            SpritePtr sprite;
            Color tint{1, 1, 1, 1};
            item->GetIcon(sprite, tint);
            if (iconFor) sprite = iconFor(*item, sprite);
            popup->ShowItemIcon(sprite, tint);
        }
        return;
    }
    outfit_.ToggleItemEquippedState(item);
}

// --- unlock effects on the item buttons ---

void Panels::PlayUnlockFx(SceneObject* btnItem) {
    if (PositionIn(btnItems, btnItem) < 0) return;
    unlocking_.PlayLockMarkFx(*btnItem);
}

void Panels::UnlockAllItemsWithAnimation() {
    host_.StartRoutine(UnlockAllItemsRoutine());
}

Routine Panels::UnlockAllItemsRoutine() {
    double delay = 0;
    // The counts are read again on every step: the panel may change during a wait.
    for (size_t k = 0; k < btnItems.size(); ++k) {
        SceneObject* button = btnItems[k].Get();
        if (k >= itemsInSelectedGroup.size() || !button || !button->ActiveSelf()) continue;
        const Item* item = itemsInSelectedGroup[k].Get();
        if (!item || !item->defaultLock || unlocking_.IsUnlockedItem(item)) continue;
        co_await WaitSeconds(delay);
        if (k < btnItems.size()) PlayUnlockFx(btnItems[k].Get());
        delay = 0.1;
    }
    co_await WaitSeconds(1.5);
    // The last mark is still in flight; the refill settles it and shows the marks of the items
    // that are still locked again.
    PopulateItemsButtons();
}

// --- the scroll buttons ---

namespace {

void CorrectScrollPosToWorkAroundEngineBugFor(UiScrollView* scrollRect) {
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

}  // namespace

void Panels::Scroll(List list, Direction direction) {
    struct Way {
        const char* name;
        Vec2 velocity;
    };
    static const std::array<Way, 4> kWays = {{
        {"Up", {0, -500}},
        {"Down", {0, 500}},
        {"Left", {500, 0}},
        {"Right", {-500, 0}},
    }};
    const Way& way = kWays[static_cast<size_t>(direction)];
    const bool groups = list == List::ItemGroups;
    UiScrollView* scrollRect = (groups ? scrollRectItemGroups : scrollRectItems).Get();
    // The operation's name, as its scroll button's binding calls it.
    const std::string operation =
        std::string("Scroll") + way.name + (groups ? "ItemGroupsList" : "ItemsList");
    if (!scrollRect) {
        Log::Error("[" + operation + "] " + (groups ? "scrollRectItemGroups" : "scrollRectItems") +
                   " is not set");
        return;
    }
    CorrectScrollPosToWorkAroundEngineBugFor(scrollRect);
    // Repeated presses add up.
    scrollRect->SetVelocity(scrollRect->Velocity() + way.velocity);
}

}  // namespace Quarn::SlotDecorator
