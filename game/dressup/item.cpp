/*
 * Lists the catalogue's fields for the scene, and works out which picture stands for an item and
 * which item a sprite belongs to.
 */
#include "game/dressup/item.h"

#include "platform/render/sprite_renderer.h"

namespace Quarn::SlotDecorator {

using namespace platform;

void Item::Describe(FieldTable<Item>& t) {
    t.Field("neededSlots", &Item::neededSlots);
    // May be null because GetIcon then falls back to a renderer's sprite.
    t.Field("iconSprite", &Item::iconSprite).Mark<CanBeNull>();
    t.Field("iconColor", &Item::iconColor);
    t.Field("customBtnBg", &Item::customBtnBg).Mark<CanBeNull>();
    t.Field("defaultLock", &Item::defaultLock);
}

void Item::GetIcon(SpritePtr& outSprite, Color& outColor) const {
    if (iconSprite) {
        outSprite = iconSprite;
        outColor = iconColor;
        return;
    }
    if (const SpriteRenderer* r = Object().GetComponentInTree<SpriteRenderer>(false)) {
        outSprite = r->GetSprite();
        outColor = r->GetColor();
    }
}

Item* Item::GetEquippableItemToWhichSpriteBelongs(const SpriteRenderer* spr) {
    // Liveness is tested before Object() is used.
    if (!spr || !spr->IsAlive()) return nullptr;
    // Starts at the sprite's own object and climbs. For a sleeve sprite under a shirt that carries
    // the Item, the sleeve has none and its parent answers.
    for (const SceneObject* o = &spr->Object(); o; o = o->Parent())
        if (Item* item = o->GetComponent<Item>()) return item;
    return nullptr;
}

void ItemGroup::Describe(FieldTable<ItemGroup>& t) {
    t.Field("icon", &ItemGroup::icon);
    t.Field("items", &ItemGroup::items).Mark<CanBeEmpty>();
    t.Field("customBtnBg", &ItemGroup::customBtnBg).Mark<CanBeNull>();
}

void ItemGroupList::Describe(FieldTable<ItemGroupList>& t) {
    t.Field("icon", &ItemGroupList::icon);
    t.Field("groups", &ItemGroupList::groups).Mark<CanBeEmpty>();
}

}  // namespace Quarn::SlotDecorator
