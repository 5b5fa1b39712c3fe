#pragma once
// SlotDecorator: the dress-up screen's controller. It decides which item template holds which
// slot, keeps one displayed instance (a live copy) per equipped template, mirrors the outfit
// into the saved record and writes the save file after every saving change, and rebuilds the
// outfit at start-up. Its member functions live with their subject: the equip engine and the
// start-up in game/dressup/, the save file operations in game/persistence/, the panels, camera,
// tap, unlock and screenshot code in game/screen/.
#include <array>
#include <cstdint>
#include <functional>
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
#include "game/more_games/more_games_manager.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/audio/audio_clip.h"
#include "platform/reflect/asset.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/colliders.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/sequence.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/visual.h"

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
    /// Shows list `index` of itemGroupsLists in the group panel and selects its first group;
    /// asks for an interstitial first unless ads are removed. An index outside the lists is
    /// logged and ignored.
    void ViewItemGroupList(int32_t index);
    /// The same for the list whose ItemGroupList sits on `itemGroupList` (a press binding's
    /// argument, since a binding cannot pass a number).
    void ViewItemGroupListOf(platform::SceneObject* itemGroupList);
    /// Selects the group shown by that pooled button; any other object is ignored.
    void OnItemGroupBtnPressed(platform::SceneObject* btnItemGroup);
    /// Equips or unequips the item shown by that pooled button, or starts unlocking it when it
    /// is locked; any other object is ignored.
    void OnItemBtnPressed(platform::SceneObject* btnItem);
    /// The scroll buttons: nudge the scroll view off its ends, then add 500 units a second of
    /// velocity in that direction (Up shows the entries above, Left those on the left).
    void ScrollUpItemGroupsList();
    void ScrollDownItemGroupsList();
    void ScrollLeftItemGroupsList();
    void ScrollRightItemGroupsList();
    void ScrollUpItemsList();
    void ScrollDownItemsList();
    void ScrollLeftItemsList();
    void ScrollRightItemsList();

    // Panel state, changed only through the operations above. Button k of a list shows entry
    // k of the viewed groups (of the selected group's items) and is active while k is below
    // their count; the lists only grow.
    int32_t viewedItemGroupListIndex = 0;
    std::vector<platform::Ref<ItemGroup>> viewedItemGroups;
    int32_t selectedItemGroupIndex = -1;
    std::vector<platform::Ref<platform::SceneObject>> btnItemGroups;

    // --- tap to unequip, reset button, back key, item unlocking (game/screen/tap_to_unequip.cpp,
    // game/screen/item_unlocking.cpp) ---
    /// A touch-down on the scene (screen pixels): finds the item under it and, when it is
    /// equipped and may be taken off without a replacement, opens popupUnequipQ for it.
    void HandleOnTouchDownEvent(platform::Vec3 tapPos);
    /// The frontmost sprite renderer on an object whose collider holds the touched point.
    platform::SpriteRenderer* GetFrontmostSpriteAtTapPos(platform::Vec3 tapPos);
    /// The sprite renderer (on a collider's own object) of the highest sorting order; equal
    /// orders keep the earlier collider's. None when no collider's object has one.
    static platform::SpriteRenderer* GetFrontmostSpriteFromColliders(
        const std::vector<platform::Collider*>& colliders);
    /// The question's answer: closes it; with true takes the target off if it still may be.
    void OnUnequipItemA(bool wantsToUnequip);
    /// The reset button: the default outfit, then an interstitial unless ads are removed.
    void OnBtnResetPressed();

    /// True once the preference store holds "unlock:" + the item's name.
    bool IsUnlockedItem(const Item* item) const;
    /// Stores the item's "unlock:" key later this frame (deferred write, then a flush).
    void UnlockItem(const Item* item);
    /// Opens a copy of popupUnlockTemplate under canvas; `onComplete` runs when the rewarded ad
    /// has been watched. While a popup is open the request and its action are dropped.
    void ShowUnlockPopup(std::function<void()> onComplete);
    /// The lock mark ("UnlockIcon") of one of the item buttons grows, spins and flies off.
    void PlayUnlockFx(platform::SceneObject* btnItem);
    /// Plays the lock-mark effect on every locked item of the selected group in turn, then
    /// fills the item panel again. Unlocks nothing.
    void UnlockAllItemsWithAnimation();

    // The question's target (none once answered) and the open unlock popup (none once closed).
    platform::Ref<Item> displayedItemToUnequip;
    platform::Ref<Velmora::UnlockPopupUI> cachePopupUnlock;

  protected:
    // Listening to touch-downs while enabled; the back key every frame.
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  public:
    // --- screenshots and more games (game/screen/screenshots.cpp, game/more_games/) ---
    /// The screenshot button: hides `canvas`, saves the frame drawn next to the gallery, brings
    /// the UI back and shows the outcome in popupScreenshot (over three frames).
    void MakeScreenshotToGallery();
    /// Opens popupScreenshot showing `msg` in its first text element.
    void ShowScreenshotStatusPopup(const std::string& msg);
    /// Closes popupScreenshot, then asks for an interstitial unless ads are removed.
    void CloseScreenshotStatusPopup();
    /// Switch `canvas` off or on, if it is set.
    void HideCanvas();
    void ShowCanvas();
    /// Start-up: makes sure the more-games registry exists and hands it developerAccountId.
    void InitializeMoreGames();
    /// Opens the developer's store page by the numeric developerAccountId.
    void OpenDeveloperGamesPage();
    /// Opens the store-app page of a registered game.
    void OpenGameStore(const std::string& packageName);
    /// The registry's games: a new list sharing its entries; empty without a registry.
    Velmora::MoreGamesManager::GameList GetRegisteredGames();

    /// The gallery folder on a phone; desktops use the screenshot kit's pictures folder.
    static constexpr const char* ANDROID_PICTURES_FOLDER = "/storage/emulated/0/Pictures";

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
    void PopulateItemGroupsButtons();
    void ResetItemGroupsScrollRect();
    void CreateNewItemGroupsButtons();
    void CreateNewItemGroupButton(int32_t itemGroupIndex);
    void UpdateItemGroupBtnImage(int32_t itemGroupIndex);
    void SelectItemGroup(int32_t groupIndex);
    void RefreshSelectedStateOfItemGroupsPanel();
    void PopulateItemsButtons();
    void CreateNewItemsButtons();
    void CreateNewItemButton(int32_t itemIndex);
    void UpdateItemBtnImage(int32_t itemIndex);
    void ResetItemsScrollRect();
    void CorrectScrollPosToWorkAroundEngineBugFor(platform::UiScrollView* scrollRect);
    // Copies a template button into its panel, last among the panel's children, active.
    platform::SceneObject* CreatePooledButton(platform::SceneObject* stub,
                                              platform::SceneObject* panel, const char* operation,
                                              const char* stubField, const char* panelField);
    // Does what a scroll button asks, naming the operation and field in its error line.
    void KickScrollView(platform::UiScrollView* scrollRect, platform::Vec2 velocity,
                        const char* operation, const char* field);
    // The lock rule of an item button.
    bool ShowsLockMark(const Item* item);

    // Camera framing (game/screen/camera_framing.cpp).
    void SetCameraParamsForItemGroup(int32_t groupIndex);
    void LerpCameraToPosAndSize(platform::Vec3 reqPos, float reqSize);
    void SetCameraPosAndSize(platform::Vec3 reqPos, float reqSize);
    platform::Routine LerpCameraToPosAndSizeRoutine(platform::Vec3 reqPos, float reqSize);

    platform::Ref<platform::SceneObject> panelItemGroups;
    platform::Ref<platform::SceneObject> btnStubItemGroup;
    platform::Ref<platform::SceneObject> panelItems;
    platform::Ref<platform::SceneObject> btnStubItem;
    platform::Ref<platform::UiScrollView> scrollRectItemGroups;
    platform::Ref<platform::UiScrollView> scrollRectItems;
    platform::SpritePtr btn_item_group;
    platform::SpritePtr btn_item_group_selected;
    float cameraTransitionDurationSec = 0;  // zero: the camera jumps to a group's framing
    // The --check inspection reads the panel fields of a scene that was not started.
    friend std::vector<std::string> CheckPanels(const platform::Engine& engine);

    // --- private state: tap to unequip and item unlocking ---
    platform::Routine UnlockAllItemsRoutine();
    // The two answers as press bindings, which cannot pass a bool.
    void OnUnequipItemAYes() { OnUnequipItemA(true); }
    void OnUnequipItemANo() { OnUnequipItemA(false); }
    // An equipped item (template or displayed instance) none of whose slots is essential.
    bool CanOfferToUnequip(const Item* item) const;
    // Puts every lock mark whose effect still plays back where the effect began and stops it,
    // so a refill's placement is not overwritten a moment later.
    void SettleUnlockFx();

    platform::Ref<platform::SceneObject> popupUnequipQ;
    platform::Ref<platform::UiImage> imgItemToUnequip;
    platform::Ref<Velmora::UnlockPopupUI> popupUnlockTemplate;
    // The gesture source listened to while enabled, and the subscription's id.
    platform::Ref<TouchScreen> touchDownSource_;
    int touchDownSubscription_ = 0;
    // Lock-mark effects that may still play; every refill of the item panel settles them first.
    std::vector<std::weak_ptr<platform::TweenSequence>> unlockFxSequences_;
    // The --check inspection reads these fields of a scene that was not started.
    friend std::vector<std::string> CheckTapAndUnlock(const platform::Engine& engine);

    // --- private state: screenshots ---
    platform::Routine MakeScreenshotToGalleryRoutine();
    // Start-up: the status popup starts closed.
    void HideScreenshotStatusPopup();
    // The gallery picture's full path for this moment; empty when there is no pictures folder.
    std::string NewGalleryPicturePath();

    platform::Ref<platform::SceneObject> popupScreenshot;
    platform::Ref<platform::SceneObject> canvas;
    platform::AssetRef<platform::AudioClip> audioMakeScreenshot;
    // The --check inspection reads these fields of a scene that was not started.
    friend std::vector<std::string> CheckScreenshotsAndExitButton(const platform::Engine& engine);
};

}  // namespace Quarn::SlotDecorator
