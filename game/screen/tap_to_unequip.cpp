// SlotDecorator's tap to unequip: a touch-down on an equipped item of the figure asks whether
// to take it off; also the reset button and the back key.
#include "game/ads/ad_manager.h"
#include "game/dressup/slot_decorator.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics2d.h"

namespace Quarn::SlotDecorator {

using namespace platform;

void SlotDecorator::DescribeTapAndUnlock(FieldTable<SlotDecorator>& t) {
    t.PrivateField("popupUnequipQ", &SlotDecorator::popupUnequipQ);
    t.PrivateField("imgItemToUnequip", &SlotDecorator::imgItemToUnequip);
    t.PrivateField("popupUnlockTemplate", &SlotDecorator::popupUnlockTemplate);
    t.Method("OnUnequipItemAYes", &SlotDecorator::OnUnequipItemAYes);
    t.Method("OnUnequipItemANo", &SlotDecorator::OnUnequipItemANo);
    t.Method("OnBtnResetPressed", &SlotDecorator::OnBtnResetPressed);
    t.Method("PlayUnlockFx", &SlotDecorator::PlayUnlockFx);
    t.Method("UnlockAllItemsWithAnimation", &SlotDecorator::UnlockAllItemsWithAnimation);
}

// --- listening ------------------------------------------------------------------------------

void SlotDecorator::OnEnable() {
    // A missing gesture source was reported when it was linked.
    TouchScreen* source = touchScreen.Get();
    if (!source || touchDownSource_.Get() == source) return;
    OnDisable();
    touchDownSource_ = source;
    touchDownSubscription_ =
        source->OnTouchDownEvent.Subscribe([this](Vec3 tapPos) { HandleOnTouchDownEvent(tapPos); });
}

void SlotDecorator::OnDisable() {
    if (TouchScreen* source = touchDownSource_.Get())
        source->OnTouchDownEvent.Unsubscribe(touchDownSubscription_);
    touchDownSource_ = nullptr;
    touchDownSubscription_ = 0;
}

void SlotDecorator::OnUpdate() {
    // The back key (Escape on a keyboard) leaves at once: no question, nothing extra saved.
    const Input* input = GetEngine().GetModule<Input>();
    if (input && input->KeyWentDown(Key::Escape)) GetEngine().Quit();
}

// --- the question ---------------------------------------------------------------------------

bool SlotDecorator::CanOfferToUnequip(const Item* item) const {
    if (!item) return false;
    if (!HasDisplayedItemEquipped(item) && !HasItemTemplateEquipped(item)) return false;
    return CanUnequipItemWithoutReplacement(item);
}

void SlotDecorator::HandleOnTouchDownEvent(Vec3 tapPos) {
    SpriteRenderer* sprite = GetFrontmostSpriteAtTapPos(tapPos);
    Item* item = Item::GetEquippableItemToWhichSpriteBelongs(sprite);
    // Replaced on every touch-down, whether or not the question opens.
    displayedItemToUnequip = item;
    if (!CanOfferToUnequip(item)) return;

    SceneObject* popup = popupUnequipQ.Get();
    if (!popup) {
        Log::Error("[HandleOnTouchDownEvent] popupUnequipQ is not set on " + Object().Path() +
                   "; the unequip question cannot open");
        return;
    }
    popup->SetActive(true);
    SpritePtr icon;
    Color tint{1, 1, 1, 1};
    item->GetIcon(icon, tint);
    UiImage* image = imgItemToUnequip.Get();
    if (!image) {
        Log::Error("[HandleOnTouchDownEvent] imgItemToUnequip is not set on " + Object().Path() +
                   "; the unequip question shows no item");
        return;
    }
    image->SetSprite(icon);
    image->SetColor(tint);
}

SpriteRenderer* SlotDecorator::GetFrontmostSpriteAtTapPos(Vec3 tapPos) {
    Camera* view = camera.Get();
    if (!view) {
        Log::Error("[GetFrontmostSpriteAtTapPos] camera is not set on " + Object().Path() +
                   "; a touch finds no sprite");
        return nullptr;
    }
    const Vec3 world = view->ScreenToWorld(tapPos);
    return GetFrontmostSpriteFromColliders(Physics2D::OverlapPointAll(GetEngine(), world.XY()));
}

SpriteRenderer* SlotDecorator::GetFrontmostSpriteFromColliders(
    const std::vector<Collider*>& colliders) {
    SpriteRenderer* best = nullptr;
    for (Collider* collider : colliders) {
        if (!collider || !collider->IsAlive()) continue;
        SpriteRenderer* renderer = collider->Object().GetComponent<SpriteRenderer>();
        if (!renderer) continue;
        // Only the order counts, not the sorting layer; a tie keeps the earlier one.
        if (!best || renderer->SortingOrder() > best->SortingOrder()) best = renderer;
    }
    return best;
}

void SlotDecorator::OnUnequipItemA(bool wantsToUnequip) {
    if (SceneObject* popup = popupUnequipQ.Get()) popup->SetActive(false);
    Item* target = displayedItemToUnequip.Get();
    // The offer is checked again: a later touch or a button press may have changed things.
    if (!wantsToUnequip || !CanOfferToUnequip(target)) {
        displayedItemToUnequip = nullptr;
        return;
    }
    Item* itemTemplate = nullptr;
    for (const auto& entry : displayedItemsForTemplates.Entries())
        if (entry.displayed.Get() == target) {
            itemTemplate = entry.itemTemplate.Get();
            break;
        }
    if (!itemTemplate && displayedItemsForTemplates.Find(target)) itemTemplate = target;

    if (itemTemplate)
        UnequipItemTemplate(itemTemplate, true);
    else
        UnequipDisplayedItem(target);
    RefreshEquipStateOfItemsPanel();
    displayedItemToUnequip = nullptr;
}

void SlotDecorator::OnBtnResetPressed() {
    ResetToDefaultItems();
    if (AdManager* ads = AdManager::Instance(); ads && !ads->IsRemoveAds()) ads->ShowInterstitial();
}

}  // namespace Quarn::SlotDecorator
