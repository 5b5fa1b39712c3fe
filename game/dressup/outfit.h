#pragma once
// The outfit: which item template holds which slot, one displayed instance (a live copy) per
// equipped template, and the saved record's slot list kept in step with both. It knows nothing
// of the panels, ads or links: whoever shows the equipped state passes a redraw hook.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/dressup/item.h"
#include "game/dressup/slot.h"
#include "game/persistence/save_game_status.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"

namespace platform {
class Component;
}

namespace Quarn::SlotDecorator {

// Template → displayed instance, enumerated in the order templates were first entered. Keys
// are never removed; an unequipped template keeps an empty value.
class DisplayedItemMap {
  public:
    struct Entry {
        platform::Ref<Item> itemTemplate;
        platform::Ref<Item> displayed;
    };
    /// The entry of a template, or null if it was never entered.
    Entry* Find(const Item* itemTemplate);
    const Entry* Find(const Item* itemTemplate) const {
        return const_cast<DisplayedItemMap*>(this)->Find(itemTemplate);
    }
    /// The entry of a template, entered at the end on first use.
    Entry& operator[](Item* itemTemplate);
    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }

  private:
    std::vector<Entry> entries_;
    std::unordered_map<const Item*, size_t> index_;
};

class Outfit {
  public:
    /// `host` makes and destroys the displayed instances (in its engine) and names the outfit in
    /// log lines; `store` holds the record and writes it.
    Outfit(const platform::Component& host, RecordStore& store) : host_(host), store_(store) {}

    /// True if some slot holds this template.
    bool HasItemTemplateEquipped(const Item* itemTemplate) const;
    /// True if this is the current displayed instance of some template.
    bool HasDisplayedItemEquipped(const Item* displayedItem) const;
    /// Takes off whatever shares a slot with it, then gives it every needed slot and a displayed
    /// instance; with `saveToStorage` the record follows and the file is written per change.
    void EquipItemTemplate(Item* itemTemplate, bool saveToStorage);
    /// Empties the slots that hold it and destroys its displayed instance.
    void UnequipItemTemplate(Item* itemTemplate, bool saveToStorage);
    /// Unequips (with saving) the first template whose displayed instance this is.
    void UnequipDisplayedItem(Item* displayedItem);
    /// Slot by slot, unequips every held template.
    void UnequipAllItems(bool saveToStorage);
    /// The item buttons' action: equip, or take off (an essential slot gets its default back).
    void ToggleItemEquippedState(Item* item);
    /// True when none of the item's slots is essential.
    bool CanUnequipItemWithoutReplacement(const Item* item) const;
    /// A template by object name (surrounding white space ignored), defaults first, then the
    /// catalogue pages; every step is logged.
    Item* FindItemByName(const std::string& itemName);
    /// Held slot → holder's object name, in slot order.
    std::map<Slot, std::string> GetAllEquippedItems() const;
    /// Rebuilds the record's slot list from the slots, in slot order, and writes the file.
    void RefreshSavedPropertiesAndSave();

    // Start-up and reset.
    /// Puts the saved record's outfit on: each named template holds exactly the slots named for
    /// it, without displacing anything and without saving.
    void LoadEquippedItemsFromSavedData();
    /// Fills the empty essential slots from the default outfit (not saved).
    void EquipDefaultItemsForEssentialSlots();
    /// Puts the default outfit on: into empty slots only, or displacing their holders.
    void EquipDefaultItems(bool onlyEmptySlots);
    /// Takes everything off, puts the default outfit on and saves it (the reset button).
    void ResetToDefaultItems();
    /// Logs an error for every NUM_OF (or other non-position) in the slot lists it uses.
    void ReportSlotsOutsideTable() const;

    /// Called after every change the item panel shows (its equipped marks).
    std::function<void()> onEquipStateChanged;
    /// Called when a template's displayed instance has been made (its layers on screen).
    std::function<void(const Item& itemTemplate, Item& displayed)> onDisplayedInstanceCreated;

    // Set by the scene's author.
    std::vector<Slot> slotsThatCantBeEmpty;  // the essential slots
    std::vector<platform::Ref<Item>> itemsEquippedByDefault;
    std::vector<platform::Ref<ItemGroupList>> itemGroupsLists;  // the catalogue pages

    // The state, changed only through the operations above.
    std::array<platform::Ref<Item>, kSlotCount> itemTemplatesForSlots;
    DisplayedItemMap displayedItemsForTemplates;

  private:
    void UnequipAllItemsSharingSlotWithItemTemplate(Item* itemTemplate, bool saveToStorage);
    void UpdateEquippedItemForSlots(const std::vector<Slot>& slots, const std::string& itemName);
    void RemoveEquippedItemForSlots(const std::vector<Slot>& slots);
    bool IsEssential(Slot slot) const;
    // Destroys a live previous instance, then makes the template's live copy at the root.
    void CreateDisplayedInstance(Item* itemTemplate);
    bool HasLiveDisplayedInstance(const Item* itemTemplate);
    void EquipStateChanged() {
        if (onEquipStateChanged) onEquipStateChanged();
    }

    const platform::Component& host_;
    RecordStore& store_;
};

}  // namespace Quarn::SlotDecorator
