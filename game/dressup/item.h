#pragma once
// The catalogue. An Item is something the player can put on; it occupies the slots it needs.
// Items sit on stored templates (never drawn); equipping one makes a live copy, its displayed
// instance. An ItemGroup is one group button's worth of items, an ItemGroupList one page of
// group buttons.
#include <vector>

#include "game/dressup/slot.h"
#include "game/framework/checked_behaviour.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/sprite.h"

namespace platform {
class SpriteRenderer;
}

namespace Quarn::SlotDecorator {

class Item : public CheckedBehaviour {
    PLATFORM_COMPONENT(Item, CheckedBehaviour)
    static void Describe(platform::FieldTable<Item>& t);

    std::vector<Slot> neededSlots;
    platform::SpritePtr iconSprite;
    platform::Color iconColor{1, 1, 1, 1};
    platform::SpritePtr customBtnBg;  // carried for the scene author; nothing reads it
    bool defaultLock = false;

    /// The icon to show for this item: iconSprite and iconColor when the sprite is set, else the
    /// sprite and colour of the first sprite renderer in its active tree; with neither, both
    /// outputs keep what the caller put in them.
    void GetIcon(platform::SpritePtr& outSprite, platform::Color& outColor) const;
    /// The nearest Item on the renderer's object or above it; none for none.
    static Item* GetEquippableItemToWhichSpriteBelongs(const platform::SpriteRenderer* spr);
};

class ItemGroup : public CheckedBehaviour {
    PLATFORM_COMPONENT(ItemGroup, CheckedBehaviour)
    static void Describe(platform::FieldTable<ItemGroup>& t);

    platform::SpritePtr icon;  // the group button's picture
    std::vector<platform::Ref<Item>> items;
    platform::SpritePtr customBtnBg;  // carried for the scene author; nothing reads it
};

class ItemGroupList : public CheckedBehaviour {
    PLATFORM_COMPONENT(ItemGroupList, CheckedBehaviour)
    static void Describe(platform::FieldTable<ItemGroupList>& t);

    platform::SpritePtr icon;  // nothing reads it
    std::vector<platform::Ref<ItemGroup>> groups;
};

}  // namespace Quarn::SlotDecorator
