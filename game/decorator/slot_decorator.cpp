/*
 * Builds the dress-up screen's parts, joins them with callbacks, lists their fields and operations
 * for the scene under one component, and runs the start-up. On waking, the saved record and the
 * chosen colours are loaded first; ResetEverything then clears the screen and puts the outfit back
 * on from them. Equipping creates displayed copies, which come back through a callback to be
 * coloured, so loading has to come before equipping.
 */
#include "game/decorator/slot_decorator.h"

#include "platform/core/log.h"

namespace Quarn::SlotDecorator {

using namespace platform;

// Members are built in the order the class declares them, whatever this list says, so a part must
// be declared after each part it is given. The callbacks are set in the body, when all parts
// exist. They capture this, which stays valid because the component cannot be copied.
SlotDecorator::SlotDecorator()
    : store_(*this),
      outfit_(*this, store_),
      framing_(*this, camera),
      unlocking_(*this, canvas),
      panels_(*this, outfit_, unlocking_, framing_),
      tap_(*this, camera, outfit_, panels_),
      screenshots_(*this, canvas),
      colours_(*this, outfit_, panels_) {
    // The item panel shows which of its items are worn.
    outfit_.onEquipStateChanged = [this] { panels_.RefreshEquipStateOfItemsPanel(); };
    // Worn items and their buttons show the colours chosen for them.
    outfit_.onDisplayedInstanceCreated = [this](const Item& t, Item& shown) {
        // Runs from CreateDisplayedInstance each time a template is put on, so a fresh copy gets
        // its colours without the outfit knowing about colours.
        colours_.ShowOnDisplayed(t, shown);
    };
    // The panels hand over the icon they would show and take back the one to use, so they need no
    // knowledge of colours either.
    panels_.iconFor = [this](const Item& item, SpritePtr icon) {
        return colours_.IconFor(item, std::move(icon));
    };
}

// The form with two member pointers reaches into a part: the first picks the part, the second the
// field inside it. The scene therefore sees one flat component, and a field can move to another
// part without its bound name changing.
void SlotDecorator::Describe(FieldTable<SlotDecorator>& t) {
    using S = SlotDecorator;
    t.Requires<Camera, TouchScreen>();
    t.PrivateField("touchScreen", &S::touchScreen).Mark<AutoLink>();
    t.PrivateField("camera", &S::camera).Mark<AutoLink>();
    t.PrivateField("itemGroupsLists", &S::outfit_, &Outfit::itemGroupsLists);
    t.PrivateField("btn_item", &S::panels_, &Panels::btn_item);
    t.PrivateField("btn_item_equipped", &S::panels_, &Panels::btn_item_equipped);
    // An empty list is valid: IsEssential then answers false for every slot, and any item can be
    // taken off without a replacement.
    t.Field("slotsThatCantBeEmpty", &S::outfit_, &Outfit::slotsThatCantBeEmpty).Mark<CanBeEmpty>();
    t.PrivateField("itemsEquippedByDefault", &S::outfit_, &Outfit::itemsEquippedByDefault)
        .Mark<CanBeEmpty>();
    t.PrivateField("developerAccountId", &S::links_, &MoreGamesLinks::developerAccountId);
    t.PrivateField("developerAccountName", &S::links_, &MoreGamesLinks::developerAccountName);
    t.Method("ResetToDefaultItems", &S::ResetToDefaultItems);

    // Panels and camera framing.
    t.PrivateField("panelItemGroups", &S::panels_, &Panels::panelItemGroups);
    t.PrivateField("btnStubItemGroup", &S::panels_, &Panels::btnStubItemGroup);
    t.PrivateField("panelItems", &S::panels_, &Panels::panelItems);
    t.PrivateField("btnStubItem", &S::panels_, &Panels::btnStubItem);
    t.PrivateField("scrollRectItemGroups", &S::panels_, &Panels::scrollRectItemGroups);
    t.PrivateField("scrollRectItems", &S::panels_, &Panels::scrollRectItems);
    t.PrivateField("btn_item_group", &S::panels_, &Panels::btn_item_group);
    t.PrivateField("btn_item_group_selected", &S::panels_, &Panels::btn_item_group_selected);
    t.PrivateField("cameraTransitionDurationSec", &S::framing_,
                   &CameraFraming::cameraTransitionDurationSec);
    // Bound to the form that takes a scene object; the form that takes an index is for callers in
    // code.
    t.Method("ViewItemGroupList", &S::ViewItemGroupListOf);
    t.Method("OnItemGroupBtnPressed", &S::OnItemGroupBtnPressed);
    t.Method("OnItemBtnPressed", &S::OnItemBtnPressed);
    t.Method("ScrollUpItemGroupsList", &S::ScrollUpItemGroupsList);
    t.Method("ScrollDownItemGroupsList", &S::ScrollDownItemGroupsList);
    t.Method("ScrollLeftItemGroupsList", &S::ScrollLeftItemGroupsList);
    t.Method("ScrollRightItemGroupsList", &S::ScrollRightItemGroupsList);
    t.Method("ScrollUpItemsList", &S::ScrollUpItemsList);
    t.Method("ScrollDownItemsList", &S::ScrollDownItemsList);
    t.Method("ScrollLeftItemsList", &S::ScrollLeftItemsList);
    t.Method("ScrollRightItemsList", &S::ScrollRightItemsList);

    // Tap to unequip and item unlocking.
    t.PrivateField("popupUnequipQ", &S::tap_, &TapToUnequip::popupUnequipQ);
    t.PrivateField("imgItemToUnequip", &S::tap_, &TapToUnequip::imgItemToUnequip);
    t.PrivateField("popupUnlockTemplate", &S::unlocking_, &ItemUnlocking::popupUnlockTemplate);
    t.Method("OnUnequipItemAYes", &S::OnUnequipItemAYes);
    t.Method("OnUnequipItemANo", &S::OnUnequipItemANo);
    t.Method("OnBtnResetPressed", &S::OnBtnResetPressed);
    t.Method("PlayUnlockFx", &S::PlayUnlockFx);
    t.Method("UnlockAllItemsWithAnimation", &S::UnlockAllItemsWithAnimation);

    // Screenshots and more games.
    t.PrivateField("popupScreenshot", &S::screenshots_, &Screenshots::popupScreenshot);
    t.PrivateField("canvas", &S::canvas);
    t.PrivateField("audioMakeScreenshot", &S::screenshots_, &Screenshots::audioMakeScreenshot);
    t.Method("MakeScreenshotToGallery", &S::MakeScreenshotToGallery);
    t.Method("CloseScreenshotStatusPopup", &S::CloseScreenshotStatusPopup);
    t.Method("HideCanvas", &S::HideCanvas);
    t.Method("ShowCanvas", &S::ShowCanvas);
    t.Method("OpenDeveloperGamesPage", &S::OpenDeveloperGamesPage);

    // Colours.
    t.PrivateField("colourStrip", &S::colours_, &ItemColours::colourStrip).Mark<CanBeNull>();
    t.Method("OnColourSwatchPressed", &S::OnColourSwatchPressed);
}

// The default framing is recorded before ResetEverything opens a page, and both loads come before
// it because it equips from what they read.
void SlotDecorator::OnAwake() {
    Log::Info("[OnAwake] SlotDecorator 초기화 시작");
    outfit_.ReportSlotsOutsideTable();
    framing_.RecordDefaultFraming();
    links_.InitializeMoreGames();
    Log::Info("[OnAwake] 저장된 데이터 로드 시작");
    store_.LoadGameStatus();
    // Must precede the equipping below: each displayed copy is coloured at the moment it is
    // created.
    colours_.Load();
    Log::Info("[OnAwake] ResetEverything() 호출");
    ResetEverything();
    Log::Info("[OnAwake] SlotDecorator 초기화 완료");
}

// Closes what may be open, empties the outfit, then fills it again from the record and the
// defaults. It expects the record to be loaded already.
void SlotDecorator::ResetEverything() {
    Log::Info("[ResetEverything] 시작");
    screenshots_.HideScreenshotStatusPopup();
    tap_.CloseQuestion();
    Log::Info("[ResetEverything] 1. UnequipAllItemsWithoutSave() 호출 - 저장 데이터 보존");
    // False keeps the record intact. With true, each item taken off would also be erased from the
    // record and saved, leaving nothing for the load step below to put back.
    outfit_.UnequipAllItems(false);
    // Without any list there is no index 0 to open; the outfit is still restored.
    if (!outfit_.itemGroupsLists.empty()) {
        Log::Info("[ResetEverything] 2. ViewItemGroupList(0) 호출");
        panels_.ViewItemGroupList(0);
    }
    Log::Info("[ResetEverything] 3. LoadEquippedItemsFromSavedData() 호출");
    // The saved outfit goes on before the two default steps. Equipping evicts whatever holds a
    // needed slot, so the order of these three calls affects which item ends up in a contested
    // slot.
    outfit_.LoadEquippedItemsFromSavedData();
    Log::Info("[ResetEverything] 4. EquipDefaultItemsForEssentialSlots() 호출");
    outfit_.EquipDefaultItemsForEssentialSlots();
    Log::Info("[ResetEverything] 5. EquipDefaultItems() 호출");
    outfit_.EquipDefaultItems(true);
    Log::Info("[ResetEverything] 완료");
}

}  // namespace Quarn::SlotDecorator
