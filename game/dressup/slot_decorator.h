#pragma once
// SlotDecorator: the dress-up screen's controller. It decides which item template holds which
// slot, keeps one displayed instance (a live copy) per equipped template, mirrors the outfit
// into the saved record and writes the save file after every saving change, and rebuilds the
// outfit at start-up. Its member functions live with their subject: the equip engine and the
// start-up in game/dressup/, the save file operations in game/persistence/, the panels, camera,
// tap, unlock and screenshot code in game/screen/.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/dressup/item.h"
#include "game/dressup/slot.h"
#include "game/framework/checked_behaviour.h"
#include "game/input/touch_screen.h"
#include "game/persistence/saved_properties.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"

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
    /// The entry of a template, entered at the end on first use.
    Entry& operator[](Item* itemTemplate);
    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }

  private:
    std::vector<Entry> entries_;
    std::unordered_map<const Item*, size_t> index_;
};

class SlotDecorator : public CheckedBehaviour {
    PLATFORM_COMPONENT(SlotDecorator, CheckedBehaviour)
    static void Describe(platform::FieldTable<SlotDecorator>& t);

    static constexpr const char* SaveFileName = "DressUpSaveData";

    // --- equip engine ---
    /// True if some slot holds this template.
    bool HasItemTemplateEquipped(const Item* itemTemplate) const;
    /// True if this is the current displayed instance of some template.
    bool HasDisplayedItemEquipped(const Item* displayedItem) const;
    /// Takes off whatever shares a slot with it, then gives it every needed slot and a displayed
    /// instance; with `saveToStorage` the record follows and the file is written per change.
    void EquipItemTemplate(Item* itemTemplate);
    void EquipItemTemplate(Item* itemTemplate, bool saveToStorage);
    /// Empties the slots that hold it and destroys its displayed instance.
    void UnequipItemTemplate(Item* itemTemplate);
    void UnequipItemTemplate(Item* itemTemplate, bool saveToStorage);
    /// Unequips (with saving) the first template whose displayed instance this is.
    void UnequipDisplayedItem(Item* displayedItem);
    void UnequipAllItems();
    void UnequipAllItemsWithoutSave();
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

    // --- start-up and reset ---
    /// Takes everything off, puts the default outfit on and saves it (the reset button).
    void ResetToDefaultItems();

    // --- panels and camera framing (game/screen/panels.cpp, game/screen/camera_framing.cpp) ---

    // --- tap to unequip, reset button, back key, item unlocking (game/screen/tap_to_unequip.cpp,
    // game/screen/item_unlocking.cpp) ---

    // --- screenshots and more games (game/screen/screenshots.cpp, game/more_games/) ---

    // --- save file ---
    /// Writes savedProperties to the save file (logged); the completion has run on return.
    void SaveGameStatus();
    /// The save file's full path; empty when the program has no persistent data folder.
    std::string SaveFilePath() const;

    // The essential slots: a button press never leaves them empty (scene setting).
    std::vector<Slot> slotsThatCantBeEmpty;

    // --- state (read by the other parts of the decorator, tools and tests; changed only
    // through the operations) ---
    std::array<platform::Ref<Item>, kSlotCount> itemTemplatesForSlots;
    DisplayedItemMap displayedItemsForTemplates;
    SavedProperties savedProperties;
    platform::Vec3 defaultCameraPos{0, 0, -10};
    float defaultCameraOrthoSize = 8;
    // Item panel (the panels' code fills these).
    std::vector<platform::Ref<Item>> itemsInSelectedGroup;
    std::vector<platform::Ref<platform::SceneObject>> btnItems;

  protected:
    void OnAwake() override;

    // Each subject lists its own fields and bound methods in its own file.
    static void DescribePanels(platform::FieldTable<SlotDecorator>& t);
    static void DescribeTapAndUnlock(platform::FieldTable<SlotDecorator>& t);
    static void DescribeScreenshotsAndMoreGames(platform::FieldTable<SlotDecorator>& t);

  private:
    void UnequipAllItemsSharingSlotWithItemTemplate(Item* itemTemplate, bool saveToStorage);
    void UpdateEquippedItemForSlots(const std::vector<Slot>& slots, const std::string& itemName);
    void RemoveEquippedItemForSlots(const std::vector<Slot>& slots);
    void ResetEverything();
    void LoadEquippedItemsFromSavedData();
    void EquipDefaultItemsForEssentialSlots();
    void EquipDefaultItems(bool onlyEmptySlots);
    void RefreshEquipStateOfItemsPanel();
    void SaveComplete(SaveResult result, const std::string& message);
    void LoadGameStatus();
    void LoadDone(std::optional<SavedProperties> data, SaveResult result,
                  const std::string& message);

    // Helpers of the equip engine.
    bool IsEssential(Slot slot) const;
    // Destroys a live previous instance, then makes the template's live copy at the root.
    void CreateDisplayedInstance(Item* itemTemplate);
    bool HasLiveDisplayedInstance(const Item* itemTemplate);
    // Logs an error for every NUM_OF (or other non-position) in the slot lists it uses.
    void ReportSlotsOutsideTable();

    platform::Ref<TouchScreen> touchScreen;
    platform::Ref<platform::Camera> camera;
    std::vector<platform::Ref<ItemGroupList>> itemGroupsLists;
    platform::SpritePtr btn_item;
    platform::SpritePtr btn_item_equipped;
    std::vector<platform::Ref<Item>> itemsEquippedByDefault;
    std::string developerAccountId;    // the maker's store developer account, for more games
    std::string developerAccountName;  // nothing reads it

    // --- private state: panels and camera framing ---

    // --- private state: tap to unequip and item unlocking ---

    // --- private state: screenshots ---
};

}  // namespace Quarn::SlotDecorator
