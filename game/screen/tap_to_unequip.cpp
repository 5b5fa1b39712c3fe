/*
 * Turns a touch on the figure into a yes-or-no question about taking an item off, and carries out
 * the answer. A touch-down goes from screen point to colliders, to the frontmost sprite, to its
 * item, which is stored as the target before the popup opens. OnUnequipItemA later reads that
 * target, so the two share displayedItemToUnequip across frames. The outfit decides what may come
 * off, and the items panel is refreshed after the change.
 */
#include "game/screen/tap_to_unequip.h"

#include "game/ads/ad_manager.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics2d.h"

namespace Quarn::SlotDecorator {

using namespace platform;

// --- listening ------------------------------------------------------------------------------

void TapToUnequip::Listen(TouchScreen* source) {
    // A missing gesture source was reported when it was linked.
    if (!source || touchDownSource_.Get() == source) return;
    // Only one source and one id are stored. Overwriting them without unsubscribing first would
    // leave the old handler attached with no id to remove it by.
    StopListening();
    touchDownSource_ = source;
    // The handler captures a bare `this`, so StopListening has to run before this object goes away
    // while the source lives on.
    touchDownSubscription_ =
        source->OnTouchDownEvent.Subscribe([this](Vec3 tapPos) { HandleOnTouchDownEvent(tapPos); });
}

// With no source left, this only clears the two fields, so repeated calls do no harm.
void TapToUnequip::StopListening() {
    if (TouchScreen* source = touchDownSource_.Get())
        source->OnTouchDownEvent.Unsubscribe(touchDownSubscription_);
    touchDownSource_ = nullptr;
    touchDownSubscription_ = 0;
}

void TapToUnequip::HandleBackKey() {
    const Input* input = host_.GetEngine().GetModule<Input>();
    if (input && input->KeyWentDown(Key::Escape)) host_.GetEngine().Quit();
}

void TapToUnequip::CloseQuestion() {
    if (SceneObject* popup = popupUnequipQ.Get()) popup->SetActive(false);
}

// --- the question ---------------------------------------------------------------------------

bool TapToUnequip::CanOfferToUnequip(const Item* item) const {
    if (!item) return false;
    // The item may be the instance shown on the figure or the template it came from; either counts
    // as equipped.
    if (!outfit_.HasDisplayedItemEquipped(item) && !outfit_.HasItemTemplateEquipped(item))
        return false;
    return outfit_.CanUnequipItemWithoutReplacement(item);
}

void TapToUnequip::HandleOnTouchDownEvent(Vec3 tapPos) {
    SpriteRenderer* sprite = GetFrontmostSpriteAtTapPos(tapPos);
    Item* item = Item::GetEquippableItemToWhichSpriteBelongs(sprite);
    // Replaced on every touch-down, whether or not the question opens.
    displayedItemToUnequip = item;
    if (!CanOfferToUnequip(item)) return;

    SceneObject* popup = popupUnequipQ.Get();
    if (!popup) {
        Log::Error("[HandleOnTouchDownEvent] popupUnequipQ is not set on " + host_.Object().Path() +
                   "; the unequip question cannot open");
        return;
    }
    // The popup opens before the image is looked up, so a missing image costs only the picture and
    // the question can still be answered.
    popup->SetActive(true);
    SpritePtr icon;
    // Opaque white is the neutral tint, which leaves a sprite's own colours as they are.
    Color tint{1, 1, 1, 1};
    item->GetIcon(icon, tint);
    // The question pictures the item as worn, in its chosen colour.
    if (panels_.iconFor) icon = panels_.iconFor(*item, icon);
    UiImage* image = imgItemToUnequip.Get();
    if (!image) {
        Log::Error("[HandleOnTouchDownEvent] imgItemToUnequip is not set on " +
                   host_.Object().Path() + "; the unequip question shows no item");
        return;
    }
    image->SetSprite(icon);
    image->SetColor(tint);
}

SpriteRenderer* TapToUnequip::GetFrontmostSpriteAtTapPos(Vec3 tapPos) {
    Camera* view = camera_.Get();
    if (!view) {
        Log::Error("[GetFrontmostSpriteAtTapPos] camera is not set on " + host_.Object().Path() +
                   "; a touch finds no sprite");
        return nullptr;
    }
    const Vec3 world = view->ScreenToWorld(tapPos);
    return GetFrontmostSpriteFromColliders(
        Physics2D::OverlapPointAll(host_.GetEngine(), world.XY()));
}

SpriteRenderer* TapToUnequip::GetFrontmostSpriteFromColliders(
    const std::vector<Collider*>& colliders) {
    // Sorting orders 3, 7, 7 make the 3 best, then the first 7; the second 7 is not greater, so
    // the first is returned. An empty list gives null.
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

void TapToUnequip::OnUnequipItemA(bool wantsToUnequip) {
    if (SceneObject* popup = popupUnequipQ.Get()) popup->SetActive(false);
    Item* target = displayedItemToUnequip.Get();
    // The offer is checked again: a later touch or a button press may have changed things.
    if (!wantsToUnequip || !CanOfferToUnequip(target)) {
        displayedItemToUnequip = nullptr;
        return;
    }
    // The outfit has separate calls for templates and displayed instances, so the target's
    // template is sought first, by matching the displayed side of each entry.
    Item* itemTemplate = nullptr;
    for (const auto& entry : outfit_.displayedItemsForTemplates.Entries())
        if (entry.displayed.Get() == target) {
            itemTemplate = entry.itemTemplate.Get();
            break;
        }
    // The target may itself be a template with an entry in the map, in which case it is its own
    // answer. If both searches fail, it is taken off as a displayed item.
    if (!itemTemplate && outfit_.displayedItemsForTemplates.Find(target)) itemTemplate = target;

    if (itemTemplate)
        outfit_.UnequipItemTemplate(itemTemplate, true);
    else
        outfit_.UnequipDisplayedItem(target);
    // This follows the removal so that the panel is refreshed from the outfit's new state.
    panels_.RefreshEquipStateOfItemsPanel();
    // With the target cleared, a second yes for the same question fails CanOfferToUnequip and
    // takes nothing off.
    displayedItemToUnequip = nullptr;
}

void TapToUnequip::OnBtnResetPressed() {
    outfit_.ResetToDefaultItems();
    if (AdManager* ads = AdManager::Instance(); ads && !ads->IsRemoveAds()) ads->ShowInterstitial();
}

}  // namespace Quarn::SlotDecorator
