#pragma once
// SlotDecorator: the dress-up screen's component, the one the scene binds to. It holds the
// fields the scene's author sets and offers the screen's operations; the work is done by one
// part per subject, each in its own folder, which the operations forward to:
//   Outfit (game/dressup)            slots, displayed instances, the record mirror
//   GameStatusStore (persistence)    the save record's reading and writing
//   Panels, CameraFraming, TapToUnequip, ItemUnlocking, Screenshots (game/screen)
//   MoreGamesLinks (game/more_games) the maker's other games
// The component wires them at construction and runs the start-up that needs them all.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/dressup/item.h"
#include "game/dressup/outfit.h"
#include "game/dressup/slot.h"
#include "game/framework/checked_behaviour.h"
#include "game/input/touch_screen.h"
#include "game/looks_screen/item_colours.h"
#include "game/more_games/more_games_links.h"
#include "game/persistence/save_game_status.h"
#include "game/screen/camera_framing.h"
#include "game/screen/item_unlocking.h"
#include "game/screen/panels.h"
#include "game/screen/screenshots.h"
#include "game/screen/tap_to_unequip.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/camera.h"

namespace Quarn::SlotDecorator {

class SlotDecorator : public CheckedBehaviour {
    PLATFORM_COMPONENT(SlotDecorator, CheckedBehaviour)
    static void Describe(platform::FieldTable<SlotDecorator>& t);

    static constexpr const char* SaveFileName = GameStatusStore::SaveFileName;
    static constexpr const char* ANDROID_PICTURES_FOLDER = Screenshots::ANDROID_PICTURES_FOLDER;

    SlotDecorator();
    SlotDecorator(const SlotDecorator&) = delete;
    SlotDecorator& operator=(const SlotDecorator&) = delete;

    // --- the outfit (Outfit) ---
    bool HasItemTemplateEquipped(const Item* itemTemplate) const {
        return outfit_.HasItemTemplateEquipped(itemTemplate);
    }
    bool HasDisplayedItemEquipped(const Item* displayedItem) const {
        return outfit_.HasDisplayedItemEquipped(displayedItem);
    }
    void EquipItemTemplate(Item* itemTemplate) { outfit_.EquipItemTemplate(itemTemplate, true); }
    void EquipItemTemplate(Item* itemTemplate, bool saveToStorage) {
        outfit_.EquipItemTemplate(itemTemplate, saveToStorage);
    }
    void UnequipItemTemplate(Item* itemTemplate) {
        outfit_.UnequipItemTemplate(itemTemplate, true);
    }
    void UnequipItemTemplate(Item* itemTemplate, bool saveToStorage) {
        outfit_.UnequipItemTemplate(itemTemplate, saveToStorage);
    }
    void UnequipDisplayedItem(Item* displayedItem) { outfit_.UnequipDisplayedItem(displayedItem); }
    void UnequipAllItems() { outfit_.UnequipAllItems(true); }
    void UnequipAllItemsWithoutSave() { outfit_.UnequipAllItems(false); }
    void UnequipAllItems(bool saveToStorage) { outfit_.UnequipAllItems(saveToStorage); }
    void ToggleItemEquippedState(Item* item) { outfit_.ToggleItemEquippedState(item); }
    bool CanUnequipItemWithoutReplacement(const Item* item) const {
        return outfit_.CanUnequipItemWithoutReplacement(item);
    }
    Item* FindItemByName(const std::string& itemName) { return outfit_.FindItemByName(itemName); }
    std::map<Slot, std::string> GetAllEquippedItems() const {
        return outfit_.GetAllEquippedItems();
    }
    void RefreshSavedPropertiesAndSave() { outfit_.RefreshSavedPropertiesAndSave(); }
    /// Takes everything off, puts the default outfit on and saves it (the reset button's first
    /// step).
    void ResetToDefaultItems() { outfit_.ResetToDefaultItems(); }

    // --- the save file (GameStatusStore) ---
    void SaveGameStatus() { store_.SaveGameStatus(); }
    std::string SaveFilePath() const { return store_.SaveFilePath(); }

    // --- panels and camera framing (Panels, CameraFraming) ---
    void ViewItemGroupList(int32_t index) { panels_.ViewItemGroupList(index); }
    /// The press binding's form: the list whose ItemGroupList sits on `itemGroupList`.
    void ViewItemGroupListOf(platform::SceneObject* itemGroupList) {
        panels_.ViewItemGroupListOf(itemGroupList);
    }
    void OnItemGroupBtnPressed(platform::SceneObject* btnItemGroup) {
        panels_.OnItemGroupBtnPressed(btnItemGroup);
    }
    void OnItemBtnPressed(platform::SceneObject* btnItem) {
        colours_.OnItemPressed(btnItem);
        panels_.OnItemBtnPressed(btnItem);
    }
    void ScrollUpItemGroupsList() {
        panels_.Scroll(Panels::List::ItemGroups, Panels::Direction::Up);
    }
    void ScrollDownItemGroupsList() {
        panels_.Scroll(Panels::List::ItemGroups, Panels::Direction::Down);
    }
    void ScrollLeftItemGroupsList() {
        panels_.Scroll(Panels::List::ItemGroups, Panels::Direction::Left);
    }
    void ScrollRightItemGroupsList() {
        panels_.Scroll(Panels::List::ItemGroups, Panels::Direction::Right);
    }
    void ScrollUpItemsList() { panels_.Scroll(Panels::List::Items, Panels::Direction::Up); }
    void ScrollDownItemsList() { panels_.Scroll(Panels::List::Items, Panels::Direction::Down); }
    void ScrollLeftItemsList() { panels_.Scroll(Panels::List::Items, Panels::Direction::Left); }
    void ScrollRightItemsList() { panels_.Scroll(Panels::List::Items, Panels::Direction::Right); }

    // --- tap to unequip, reset button, back key (TapToUnequip) ---
    void HandleOnTouchDownEvent(platform::Vec3 tapPos) { tap_.HandleOnTouchDownEvent(tapPos); }
    platform::SpriteRenderer* GetFrontmostSpriteAtTapPos(platform::Vec3 tapPos) {
        return tap_.GetFrontmostSpriteAtTapPos(tapPos);
    }
    static platform::SpriteRenderer* GetFrontmostSpriteFromColliders(
        const std::vector<platform::Collider*>& colliders) {
        return TapToUnequip::GetFrontmostSpriteFromColliders(colliders);
    }
    void OnUnequipItemA(bool wantsToUnequip) { tap_.OnUnequipItemA(wantsToUnequip); }
    void OnBtnResetPressed() { tap_.OnBtnResetPressed(); }

    // --- item unlocking (ItemUnlocking; the effects on the item buttons through Panels) ---
    bool IsUnlockedItem(const Item* item) const { return unlocking_.IsUnlockedItem(item); }
    void UnlockItem(const Item* item) { unlocking_.UnlockItem(item); }
    void ShowUnlockPopup(std::function<void()> onComplete) {
        unlocking_.ShowUnlockPopup(std::move(onComplete));
    }
    void PlayUnlockFx(platform::SceneObject* btnItem) { panels_.PlayUnlockFx(btnItem); }
    void UnlockAllItemsWithAnimation() { panels_.UnlockAllItemsWithAnimation(); }

    // --- screenshots (Screenshots) ---
    void MakeScreenshotToGallery() { screenshots_.MakeScreenshotToGallery(); }
    void ShowScreenshotStatusPopup(const std::string& msg) {
        screenshots_.ShowScreenshotStatusPopup(msg);
    }
    void CloseScreenshotStatusPopup() { screenshots_.CloseScreenshotStatusPopup(); }
    void HideCanvas() { screenshots_.HideCanvas(); }
    void ShowCanvas() { screenshots_.ShowCanvas(); }

    // --- colours (ItemColours) ---
    void OnColourSwatchPressed(platform::SceneObject* swatch) { colours_.OnSwatchPressed(swatch); }

    // --- more games (MoreGamesLinks) ---
    void InitializeMoreGames() { links_.InitializeMoreGames(); }
    void OpenDeveloperGamesPage() { links_.OpenDeveloperGamesPage(); }
    void OpenGameStore(const std::string& packageName) { links_.OpenGameStore(packageName); }
    Velmora::MoreGamesManager::GameList GetRegisteredGames() { return links_.GetRegisteredGames(); }

    // The parts, for the --check inspection, tools and tests that set up a state directly.
    Outfit& GetOutfit() { return outfit_; }
    Panels& GetPanels() { return panels_; }
    const Outfit& GetOutfit() const { return outfit_; }
    const Panels& GetPanels() const { return panels_; }
    const CameraFraming& GetCameraFraming() const { return framing_; }
    const TapToUnequip& GetTapToUnequip() const { return tap_; }
    const ItemUnlocking& GetItemUnlocking() const { return unlocking_; }
    const Screenshots& GetScreenshots() const { return screenshots_; }
    ItemColours& GetItemColours() { return colours_; }
    const ItemColours& GetItemColours() const { return colours_; }

  protected:
    void OnAwake() override;
    // Listening to touch-downs while enabled; the back key every frame.
    void OnEnable() override { tap_.Listen(touchScreen.Get()); }
    void OnDisable() override { tap_.StopListening(); }
    void OnUpdate() override {
        tap_.HandleBackKey();
        colours_.Update();
    }

  private:
    void ResetEverything();
    // The two answers as press bindings, which cannot pass a bool.
    void OnUnequipItemAYes() { OnUnequipItemA(true); }
    void OnUnequipItemANo() { OnUnequipItemA(false); }

    // Companions on the decorator's object, and the UI's root: shared by several parts.
    platform::Ref<TouchScreen> touchScreen;
    platform::Ref<platform::Camera> camera;
    platform::Ref<platform::SceneObject> canvas;

    // The parts, in the order they are built: each is given the ones it uses.
    GameStatusStore store_;
    Outfit outfit_;
    MoreGamesLinks links_;
    CameraFraming framing_;
    ItemUnlocking unlocking_;
    Panels panels_;
    TapToUnequip tap_;
    Screenshots screenshots_;
    ItemColours colours_;

  public:
    // The parts' state, read by tools and tests under the names the screen has always used;
    // changed only through the operations above.
    const std::vector<Slot>& slotsThatCantBeEmpty = outfit_.slotsThatCantBeEmpty;
    const std::array<platform::Ref<Item>, kSlotCount>& itemTemplatesForSlots =
        outfit_.itemTemplatesForSlots;
    const DisplayedItemMap& displayedItemsForTemplates = outfit_.displayedItemsForTemplates;
    const SavedProperties& savedProperties = store_.savedProperties;
    const platform::Vec3& defaultCameraPos = framing_.defaultCameraPos;
    const float& defaultCameraOrthoSize = framing_.defaultCameraOrthoSize;
    const int32_t& viewedItemGroupListIndex = panels_.viewedItemGroupListIndex;
    const std::vector<platform::Ref<ItemGroup>>& viewedItemGroups = panels_.viewedItemGroups;
    const int32_t& selectedItemGroupIndex = panels_.selectedItemGroupIndex;
    const std::vector<platform::Ref<platform::SceneObject>>& btnItemGroups = panels_.btnItemGroups;
    const std::vector<platform::Ref<Item>>& itemsInSelectedGroup = panels_.itemsInSelectedGroup;
    const std::vector<platform::Ref<platform::SceneObject>>& btnItems = panels_.btnItems;
    const platform::Ref<Item>& displayedItemToUnequip = tap_.displayedItemToUnequip;
    const platform::Ref<Velmora::UnlockPopupUI>& cachePopupUnlock = unlocking_.cachePopupUnlock;
};

}  // namespace Quarn::SlotDecorator
